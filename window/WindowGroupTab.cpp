#include "window/WindowGroupTab.h"

#include <algorithm>

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/GuiApplication.h"
#include "window/MouseCursor.h"
#include "window/WindowClient.h"
#include "window/WindowService.h"

namespace Window::WindowGroupTab {

Holder::Holder(WindowClient& client) : WindowMouse(client.window, &stripRect, 200), owner(client)
{
    acceptContextMenu = 1;
}

Holder::~Holder() = default;

void Holder::updateRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    stripRect = WindowRect{x, y, width, height};
    window = owner.window;
}

std::vector<WindowClient*> Holder::members()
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
    std::int32_t number = 1;
    for (WindowClient* c : result) {
        c->group = number++;
    }
    return result;
}

WindowClient* Holder::memberAt(std::int32_t x)
{
    const std::vector<WindowClient*> list = members();
    if (list.empty() || stripRect.width <= 0) {
        return nullptr;
    }
    const auto n = static_cast<std::int32_t>(list.size());
    const std::int32_t index = std::clamp(n * x / stripRect.width, 0, n - 1);
    return list[static_cast<std::size_t>(index)];
}

void Holder::procPaint()
{
    if (stripRect.width <= 0 || stripRect.height <= 0) {
        return;
    }
    Media::RenderTargetWindow* host = owner.getHostTarget();
    if (host == nullptr || host->target == nullptr) {
        return;
    }
    const Media::RenderTarget::DrawScope draw(*host);
    auto& brushes = host->brushes;
    const std::int32_t x0 = stripRect.x;
    const std::int32_t y0 = stripRect.y;
    const std::int32_t y1 = y0 + stripRect.height;
    host->fillRectangle(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x0 + stripRect.width),
                        static_cast<float>(y1), brushes.grouping.createResource());
    const std::vector<WindowClient*> list = members();
    const auto n = static_cast<std::int32_t>(list.size());
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    for (std::int32_t i = 0; i < n; ++i) {
        WindowClient* member = list[static_cast<std::size_t>(i)];
        const std::int32_t left = std::clamp(x0 + i * stripRect.width / n, x0, x0 + stripRect.width);
        const std::int32_t right = std::clamp(x0 + (i + 1) * stripRect.width / n, x0, x0 + stripRect.width);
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
            host->drawText(caption.c_str(), resources->fonts[0].get(),
                           shown ? brushes.text.createResource() : brushes.textDisable.createResource(), left + 2, y0,
                           right - left - 2, stripRect.height);
        }
        if (tabDragging_ && member == hoveredMember) {
            host->drawRectangle(left, y0, right, y1, brushes.borderFocus.createResource(), 2, nullptr);
        } else {
            host->drawRectangle(left, y0, right, y1, brushes.windowBorder.createResource(), 1, nullptr);
        }
    }
}

void Holder::onMouseMove(std::int32_t x, std::int32_t)
{
    lastX_ = x;
    WindowClient* member = memberAt(x);
    if (member != hoveredMember) {
        hoveredMember = member;
        procPaint();
    }
}

void Holder::onMouseLeave()
{
    hoveredMember = nullptr;
    procPaint();
}

void Holder::onLButtonDown(std::int32_t x, std::int32_t y)
{
    if (hoveredMember == nullptr) {
        hoveredMember = memberAt(lastX_);
    }
    lastX_ = x;
    if (hoveredMember == nullptr) {
        return;
    }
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
            if (member->isHidden()) {
                service->toggleClientVisible(member);
            }
        }
    });
}

void Holder::onMouseDrag(std::int32_t dx, std::int32_t)
{
    std::vector<WindowClient*> list = members();
    if (list.empty() || stripRect.width <= 0) {
        return;
    }
    const auto n = static_cast<std::int32_t>(list.size());
    const std::int32_t index = std::clamp(dx * n / stripRect.width, 0, n - 1);
    WindowClient* other = list[static_cast<std::size_t>(index)];
    if (other != &owner) {
        std::swap(other->group, owner.group);
        (void)members();
        hoveredMember = &owner;
        procPaint();
    }
}

void Holder::onCaptureEnd()
{
    if (tabDragging_) {
        tabDragging_ = false;
        onCaptureCancel();
    }
    if (mouseCursor != nullptr) {
        mouseCursor->setCursor(CursorShape::Arrow);
    }
    procPaint();
}

void Holder::onContextMenu(std::int32_t, std::int32_t)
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
