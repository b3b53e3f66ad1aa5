/*
 * Builds and paints a panel's header strip and wires its menu and close buttons. The constructor
 * decides once whether the header shows: in a floating panel that does not keep it, the strip and
 * both buttons leave the layout and get no callbacks. Buttons added later sit in buttonRow, which
 * grows to the left by one slot per button while the close button's slot stays free. The menu
 * button asks at each click whether the panel floats, and opens either the floating window's menu
 * or the panel menu.
 */
#include "window/widget/TitleHeaderControl.h"

#include <cmath>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/resource/TextLayout.h"
#include "window/BaseMenu.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/WindowClient.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"
#include "window/widget/WidgetIcon.h"

namespace Control {

namespace {

// The title and the sub text share font entry 1. The format is held by reference, so the font list
// must outlive the layout.
Resource::TextLayout makeLayout(Resource::FontList& fonts, const std::wstring& text)
{
    Resource::TextFormat& format = fonts[1];
    // The layout is made when first drawn, after the caller's text may be gone.
    return Resource::TextLayout([&format, text](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, text.c_str(), 0);
    });
}

}  // namespace

std::int32_t TitleHeaderControl::getHeight()
{
    return Setting::Metric::titleHeaderHeight + 2;
}

// A negative x is measured from the right edge, which puts the close button in the last slot.
TitleHeaderControl::TitleHeaderControl(Window::WindowControlList* list, Window::WindowClient& owner,
                                       std::wstring text, bool keepWhenFloating)
    : WindowControlRenderTarget(list, 0, 0, 0, getHeight()),
      panel(owner),
      title(std::move(text)),
      menuButton(this, 2, 2, getHeight() - 4, getHeight() - 4),
      closeButton(this, -getHeight(), 2, getHeight() - 4, getHeight() - 4),
      buttonRow(this, -1, 2, 0, -2)
{
    menuButton.icon = &getMenuIcon();
    closeButton.icon = &getCloseIcon();
    if (panel.isFloating() && !keepWhenFloating) {
        hideFromLayout();
        menuButton.hideFromLayout();
        closeButton.hideFromLayout();
    } else {
        for (IconButtonControl* button : {&menuButton, &closeButton}) {
            button->backgroundBrush = &brushes->titleHeader;
            button->iconBrush = &brushes->text;
        }
        menuButton.clickCallback = [this](ButtonControl&) {
            // Looked up at the click rather than stored, since the panel may have been docked or
            // detached since the header was made.
            if (Window::WindowFloating* floating = panel.getFloatingWindow()) {
                floating->openSystemMenu(menuButton.fullRect.x, fullRect.y + fullRect.height);
            } else {
                showPanelMenu(panel, menuHook);
            }
        };
        closeButton.clickCallback = [this](ButtonControl&) {
            auto* service = System::Singleton<Window::WindowService>::getInstance();
            // The call is a toggle, so it is made only while the panel is showing.
            if (service != nullptr && !panel.isHidden()) {
                service->toggleClientVisible(&panel);
            }
        };
    }
    if (mouseCursor != nullptr) {
        // The strip itself takes no mouse input; its buttons are targets of their own.
        mouseCursor->removeMouse(this);
    }
}

TitleHeaderControl::~TitleHeaderControl()
{
    // The added buttons go while buttonRow, their parent, is still whole.
    buttons.clear();
}

void TitleHeaderControl::showPanelMenu(Window::WindowClient& panel, const MenuHook& hook)
{
    Window::PopupMenu menu;
    panel.insertFloatGroupItems(menu);
    // The hook may be empty; it runs before the menu opens, so its items come after the panel's
    // own.
    if (hook) {
        hook(menu);
    }
    menu.show();
}

IconButtonControl* TitleHeaderControl::addIconButton(const Media::Icon* icon)
{
    const std::int32_t a = layoutHeight;
    // The row is widened before the button is made in it. With a header height of 32 the second
    // button gives a row from 96 to 32 pixels left of the right edge.
    ++buttonCount;
    // The row ends one slot short of the right edge, leaving the close button's slot.
    buttonRow.layoutX = -(buttonCount + 1) * a;
    buttonRow.layoutY = 2;
    buttonRow.layoutWidth = -a;
    buttonRow.layoutHeight = -2;
    buttonRow.updateRect();
    auto button = std::make_unique<IconButtonControl>(&buttonRow, 0, 0, a - 4, 0);
    button->icon = icon;
    button->backgroundBrush = &brushes->titleHeader;
    button->iconBrush = &brushes->text;
    buttons.push_back(std::move(button));
    // Counted from the close button: the first added stays next to it.
    for (std::int32_t i = 0; i < buttonCount; ++i) {
        IconButtonControl& placed = *buttons[static_cast<std::size_t>(i)];
        // With three buttons and a slot of 32 the first gets x 64, the second 32 and the third 0,
        // so every earlier button moves right when one is added.
        placed.layoutX = (buttonCount - 1 - i) * a;
        placed.updateRect();
    }
    // The header owns the button. The pointer stays good when the vector grows, because only the
    // unique_ptr moves.
    return buttons.back().get();
}

void TitleHeaderControl::procPaint()
{
    if (!canPaint() || Font == nullptr) {
        return;
    }
    const PaintScope paint(*this);
    const std::int32_t header = Setting::Metric::titleHeaderHeight;
    const std::int32_t h = fullRect.height;
    const auto width = static_cast<float>(fullRect.width);
    Resource::TextLayout layout = makeLayout(*Font, Window::translateMenuCaption(title));
    const Resource::TextLayout::Size size = layout.getSize();
    const auto w = static_cast<std::int32_t>(std::ceil(size.width));
    const auto t = static_cast<std::int32_t>(std::ceil(size.height));
    fillRectangle(0.0f, 0.0f, width, static_cast<float>(header), brushes->titleHeader.createResource());
    // Fills the 2 pixels that getHeight adds below the header in the panel's background colour.
    fillRectangle(0.0f, static_cast<float>(header), width, static_cast<float>(h), brushes->background.createResource());
    Platform::Draw::Brush* text = brushes->text.createResource();
    // The menu button ends at h - 2, so the title starts 4 pixels after it. The height is centred
    // and moved down by 1: a header of 24 and a text of 15 give y 5.
    drawTextLayout(*layout.createResource(), static_cast<float>(h + 2), static_cast<float>((header - t) / 2 + 1), text);
    if (!subText.empty()) {
        Resource::TextLayout second = makeLayout(*Font, subText);
        const auto t2 = static_cast<std::int32_t>(std::ceil(second.getSize().height));
        // The sub text follows 9 pixels after the rounded-up end of the title.
        drawTextLayout(*second.createResource(), static_cast<float>(h + 2 + w + 9),
                       static_cast<float>((header - t2) / 2 + 1), text);
    }
}

}  // namespace Control
