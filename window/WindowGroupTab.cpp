/*
 * Draws and runs the tabs above the shown panel of a group. Holder::layout stores the area and
 * height, and the list's update then has the control place itself over its owner. Members are not
 * cached: painting, hit-testing and dragging each call members(), which collects them from the
 * dock and renumbers them. The mouse handlers and procPaint share hoveredMember, and tabDragging_
 * marks the time from a press on the owner's tab to the end of the capture.
 */
#include "window/WindowGroupTab.h"

#include <algorithm>
#include <cmath>

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/GuiApplication.h"
#include "window/MouseCursor.h"
#include "window/WindowClient.h"
#include "window/WindowService.h"

namespace Window::WindowGroupTab {

// The list keeps pointers to area_ as both source and clip, so area_ must stay declared before
// list_: it is then constructed earlier and destroyed later.
Holder::Holder(WindowClient& owner) : list_(owner.getHostTarget(), &area_, &area_, 200)
{
    control_ = std::make_unique<Control>(&list_, owner);
}

Holder::~Holder()
{
    // The control leaves the list before the list goes.
    control_.reset();
}

void Holder::layout(const WindowRect& area, std::int32_t height)
{
    // The area and the strip height must both be stored before updateRect, which reads them.
    area_ = area;
    control_->stripHeight = height;
    list_.updateRect();
}

Control::Control(WindowControlList* list, WindowClient& client)
    : WindowControlRenderTarget(list, 0, 0, 0, 0), owner(client)
{
    acceptContextMenu = 1;
}

void Control::updateRect()
{
    const WindowRect& panel = owner.rectangle;
    // The bottom edge is the panel's top: with the panel at y 100 and a strip height of 20, the
    // strip covers 80 to 100.
    setRect(panel.x, panel.y - stripHeight, panel.x + panel.width, panel.y);
}

std::vector<WindowClient*> Control::members()
{
    std::vector<WindowClient*> result;
    auto* service = System::Singleton<WindowService>::getInstance();
    if (service == nullptr) {
        return result;
    }
    for (WindowClient* c : service->dock.docked) {
        if (c->area == owner.area && c->isGrouped() && !c->isFloating()) {
            result.push_back(c);
        }
    }
    std::sort(result.begin(), result.end(), [](const WindowClient* a, const WindowClient* b) { return a->group < b->group; });
    // Gaps and duplicates are closed here and written back to the panels: numbers 2, 5, 5 become
    // 1, 2, 3. Even a paint therefore changes the stored numbers.
    std::int32_t number = 1;
    for (WindowClient* c : result) {
        c->group = number++;
    }
    return result;
}

WindowClient* Control::memberAt(std::int32_t x)
{
    const std::vector<WindowClient*> list = members();
    if (list.empty() || fullRect.width <= 0) {
        return nullptr;
    }
    const auto n = static_cast<std::int32_t>(list.size());
    // With 3 tabs on a width of 300, x 150 gives 450 / 300 = 1, the middle tab. The clamp sends x
    // 300 to the last tab and a negative x to the first.
    const std::int32_t index = std::clamp(n * x / fullRect.width, 0, n - 1);
    return list[static_cast<std::size_t>(index)];
}

void Control::procPaint()
{
    if (fullRect.width <= 0 || fullRect.height <= 0) {
        return;
    }
    Media::RenderTargetWindow* host = owner.getHostTarget();
    if (host == nullptr || host->target == nullptr) {
        return;
    }
    placeOn(*host);
    const Media::RenderTarget::DrawScope draw(*host);
    auto& brushes = host->brushes;
    const std::int32_t x0 = fullRect.x;
    const std::int32_t y0 = fullRect.y;
    const std::int32_t y1 = y0 + fullRect.height;
    host->fillRectangle(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x0 + fullRect.width),
                        static_cast<float>(y1), brushes.grouping.createResource());
    const std::vector<WindowClient*> list = members();
    const auto n = static_cast<std::int32_t>(list.size());
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    for (std::int32_t i = 0; i < n; ++i) {
        WindowClient* member = list[static_cast<std::size_t>(i)];
        // Each edge is computed from the whole width, so neighbours share it and no gap is left: 3
        // tabs on a width of 100 meet at 33 and 66, and the last one ends at 100.
        const std::int32_t left = std::clamp(x0 + i * fullRect.width / n, x0, x0 + fullRect.width);
        const std::int32_t right = std::clamp(x0 + (i + 1) * fullRect.width / n, x0, x0 + fullRect.width);
        const bool shown = member == &owner;
        if (shown) {
            host->fillRectangle(static_cast<float>(left), static_cast<float>(y0), static_cast<float>(right),
                                static_cast<float>(y1), brushes.groupingSelect.createResource());
        } else if (member == hoveredMember) {
            host->fillRectangle(static_cast<float>(left), static_cast<float>(y0), static_cast<float>(right),
                                static_cast<float>(y1), brushes.groupingHover.createResource());
        }
        if (resources != nullptr) {
            const std::wstring caption = member->getTabTitle();
            Resource::TextFormat& format = resources->fonts[0];
            Resource::TextLayout layout([&format, &caption](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
                *made = Resource::TextLayout::create(format, caption.c_str(), 0);
            });
            const Resource::TextLayout::Size size = layout.getSize();
            const std::int32_t centred = (right - left - static_cast<std::int32_t>(std::ceil(size.width))) / 2;
            // A caption of 60 in a tab of 100 starts at 20. One that is too wide gives a negative
            // value and starts at 2, so its beginning stays visible and the clip cuts its end.
            const std::int32_t offset = centred < 3 ? 2 : centred;
            const std::int32_t textTop = y0 + (fullRect.height - static_cast<std::int32_t>(std::ceil(size.height))) / 2;
            const Media::RenderTarget::ClipScope clip(*host, left, y0, right, y1, true);
            // Inside the clip scope the text position counts from the tab's corner, so y0 is
            // subtracted; the fills above lie outside the scope and use host coordinates.
            host->drawText(caption.c_str(), format.get(),
                           shown ? brushes.text.createResource() : brushes.textDisable.createResource(),
                           offset, textTop - y0, right - left - offset, 0);
        }
        if (tabDragging_ && member == hoveredMember) {
            host->drawRectangle(left, y0, right, y1, brushes.borderFocus.createResource(), 2, nullptr);
        } else {
            host->drawRectangle(left, y0, right, y1, brushes.windowBorder.createResource(), 1, nullptr);
        }
    }
}

void Control::onMouseMove(std::int32_t x, std::int32_t)
{
    // Kept for the press and context menu handlers, which fall back on it when no tab is hovered.
    lastX_ = x;
    WindowClient* member = memberAt(x);
    if (member != hoveredMember) {
        hoveredMember = member;
        procPaint();
    }
}

void Control::onMouseLeave()
{
    hoveredMember = nullptr;
    procPaint();
}

void Control::onLButtonDown(std::int32_t x, std::int32_t y)
{
    if (hoveredMember == nullptr) {
        hoveredMember = memberAt(lastX_);
    }
    lastX_ = x;
    if (hoveredMember == nullptr) {
        return;
    }
    // The owner's tab is already shown, so pressing it starts a reorder instead of a switch.
    if (hoveredMember == &owner) {
        tabDragging_ = true;
        if (mouseCursor != nullptr) {
            mouseCursor->beginCapture(x, y, CursorShape::ReaderHorizontal);
        }
        procPaint();
        return;
    }
    // Showing a member hides the owner and frees this strip, so it happens after this press.
    Platform::Ui::postTask([name = hoveredMember->name] {
        auto* service = System::Singleton<WindowService>::getInstance();
        if (WindowClient* member = service != nullptr ? service->dock.findClient(name) : nullptr) {
            // The toggle would hide a member that has been shown since the press, so only a hidden
            // one is toggled.
            if (member->isHidden()) {
                service->toggleClientVisible(member);
            }
        }
    });
}

void Control::onMouseDrag(std::int32_t dx, std::int32_t)
{
    std::vector<WindowClient*> list = members();
    if (list.empty() || fullRect.width <= 0) {
        return;
    }
    const auto n = static_cast<std::int32_t>(list.size());
    const std::int32_t index = std::clamp(dx * n / fullRect.width, 0, n - 1);
    WindowClient* other = list[static_cast<std::size_t>(index)];
    if (other != &owner) {
        // The two numbers are exchanged, not shifted along: with tabs A, B, C, moving the owner A
        // onto C gives C, B, A.
        std::swap(other->group, owner.group);
        (void)members();
        hoveredMember = &owner;
        procPaint();
    }
}

void Control::onCaptureEnd()
{
    if (tabDragging_) {
        tabDragging_ = false;
        onCaptureCancel();
    }
    if (mouseCursor != nullptr) {
        mouseCursor->setCursor(CursorShape::Arrow);
    }
    // Painted after tabDragging_ is cleared, so the thick focus frame gives way to the normal
    // border.
    procPaint();
}

void Control::onContextMenu(std::int32_t, std::int32_t)
{
    if (hoveredMember == nullptr) {
        hoveredMember = memberAt(lastX_);
    }
    if (hoveredMember == nullptr || window == nullptr) {
        return;
    }
    // The menu's command may hide the owner and free this strip: nothing of it is used after.
    hoveredMember->runWindowMenu();
}

}  // namespace Window::WindowGroupTab
