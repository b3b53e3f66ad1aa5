/*
 * Runs a panel's title strip: an icon with a menu, a title text and a row of added buttons, all
 * kept in the strip's own child list. Moving the strip updates that list, and painting it fills
 * the background, hands the same brush to the buttons and then paints the children. Titles pass
 * through showTitle, which also sets the caption of a floating window. A press on the strip of a
 * floating panel first offers a window move, and only a press that moved nothing goes on to
 * clickAction.
 */
#include "window/widget/WindowTitleControl.h"

#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "platform/ui/MoveLoop.h"
#include "platform/ui/Window.h"
#include "window/BaseMenu.h"
#include "window/WindowClient.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"
#include "window/widget/TitleHeaderControl.h"
#include "window/widget/WidgetIcon.h"

namespace Component {

WindowTitleControl::WindowTitleControl(Window::WindowControlList* list, Window::WindowClient& owner,
                                       std::int32_t height, std::wstring text,
                                       const Platform::Draw::Bitmap* bitmap, bool keepWhenFloating)
    : WindowControlRenderTarget(list, 0, 0, 0, height),
      panel(owner),
      title(std::move(text)),
      iconBitmap(bitmap),
      children(list->host, &fullRect, &clippedRect, depth + 1),
      iconButton(&children, 2, 2, height - 4, height - 4),
      titleText(&children, height + 2, 0, 0, 0, L"", 0),
      buttonRow(&children, -1, 2, 0, -2)
{
    iconButton.bitmap = iconBitmap;
    // Decided once, at construction: a floating panel that does not keep the strip takes it, the
    // icon and the text out of the layout.
    if (panel.isFloating() && !keepWhenFloating) {
        hideFromLayout();
        iconButton.hideFromLayout();
        titleText.hideFromLayout();
        children.updateRect();
    }
    iconButton.clickCallback = [this](Control::ButtonControl&) { openIconMenu(); };
    // The title starts in the disabled text colour and changes to the normal one with the first
    // setTitle.
    updateTitle();
}

WindowTitleControl::~WindowTitleControl()
{
    // The added buttons go while buttonRow, their parent, is still whole.
    checkButtons.clear();
    iconButtons.clear();
    bitmapButtons.clear();
}

void WindowTitleControl::openIconMenu()
{
    Window::WindowFloating* floating = panel.getFloatingWindow();
    if (floating == nullptr) {
        // A docked panel has no system menu, so it gets the panel menu without extra items.
        Control::TitleHeaderControl::showPanelMenu(panel, nullptr);
        return;
    }
    floating->openSystemMenu(fullRect.x, fullRect.y + fullRect.height);
}

// Shows the translated text in the strip and, while the panel floats, in its window's caption. The
// title member is left alone, so updateTitle can bring the first title back. Only the brush's
// address is kept, so the brush must outlive its use here.
void WindowTitleControl::showTitle(const std::wstring& text, Control::TextControl::Brush& brush)
{
    const std::wstring shown = Window::translateMenuCaption(text);
    if (Window::WindowFloating* floating = panel.getFloatingWindow()) {
        floating->getWindow().setTitle(shown);
    }
    titleText.text = shown;
    titleText.textBrush = &brush;
    procPaint();
}

void WindowTitleControl::updateTitle()
{
    showTitle(title, brushes->textDisable);
}

void WindowTitleControl::setTitle(const std::wstring& text)
{
    showTitle(text, brushes->text);
}

// Widens the row by one slot to the left and returns the new button's x in it. With a height of 30
// the first call returns 0 and the second 30, with the row then starting 60 from the right edge:
// the newest button is the rightmost, and earlier ones move left.
std::int32_t WindowTitleControl::nextSlot()
{
    const std::int32_t a = layoutHeight;
    ++buttonCount;
    buttonRow.layoutX = -buttonCount * a;
    buttonRow.layoutY = 2;
    buttonRow.layoutWidth = 0;
    buttonRow.layoutHeight = -2;
    buttonRow.updateRect();
    return (buttonCount - 1) * a;
}

Control::BitmapButtonControl* WindowTitleControl::addBitmapButton(const Platform::Draw::Bitmap* bitmap)
{
    // The slot is taken first, so the row already has its new width when the button is made in it.
    // The three kinds of button share one count and stand in the order they were added.
    const std::int32_t x = nextSlot();
    auto button = std::make_unique<Control::BitmapButtonControl>(&buttonRow, x, 0, layoutHeight - 4, 0);
    button->bitmap = bitmap;
    button->backgroundBrush = &brushes->background;
    bitmapButtons.push_back(std::move(button));
    children.updateRect();
    return bitmapButtons.back().get();
}

Control::IconButtonControl* WindowTitleControl::addIconButton(const Media::Icon* icon)
{
    const std::int32_t x = nextSlot();
    auto button = std::make_unique<Control::IconButtonControl>(&buttonRow, x, 0, layoutHeight - 4, 0);
    button->icon = icon;
    button->iconBrush = &brushes->text;
    iconButtons.push_back(std::move(button));
    children.updateRect();
    return iconButtons.back().get();
}

Control::CheckBitmapButtonControl* WindowTitleControl::addCheckBitmapButton(const Platform::Draw::Bitmap* onBitmap,
                                                                           const Platform::Draw::Bitmap* offBitmap)
{
    const std::int32_t x = nextSlot();
    auto button = std::make_unique<Control::CheckBitmapButtonControl>(&buttonRow, x, 0, layoutHeight - 4, 0, false);
    button->onBitmap = onBitmap;
    button->offBitmap = offBitmap;
    Control::CheckBitmapButtonControl* added = button.get();
    checkButtons.push_back(std::move(button));
    children.updateRect();
    return added;
}

void WindowTitleControl::addCloseButton(Window::WindowClient& owner)
{
    Control::IconButtonControl* button = addIconButton(&Control::getCloseIcon());
    // Captures the panel's address, so the panel must outlive the button.
    button->clickCallback = [client = &owner](Control::ButtonControl&) {
        auto* service = System::Singleton<Window::WindowService>::getInstance();
        // The call is a toggle, so a panel that is already hidden is left alone.
        if (service != nullptr && !client->isHidden()) {
            service->toggleClientVisible(client);
        }
    };
}

void WindowTitleControl::onLButtonDown(std::int32_t, std::int32_t)
{
    if (Window::WindowFloating* floating = panel.getFloatingWindow()) {
        Platform::Ui::Window& host = floating->getWindow();
        // The capture is given up first so that the window move can take over the mouse.
        host.releaseCapture();
        const Platform::Ui::Window::Geometry before = host.geometry();
        Platform::Ui::Message move;
        move.type = Platform::Ui::MessageType::SysCommand;
        move.key = Platform::Ui::kSystemCommandCaptionMove;
        host.sendMessage(move);
        const Platform::Ui::Window::Geometry after = host.geometry();
        // The comparison relies on sendMessage returning only when the move is over. A changed
        // position or size means the press was a drag, so the click action is skipped.
        if (after.x != before.x || after.y != before.y || after.width != before.width ||
            after.height != before.height) {
            return;
        }
    }
    if (clickAction) {
        // A copy, so the action can replace clickAction or destroy this control while it runs.
        const auto action = clickAction;
        action(*this);
    }
}

void WindowTitleControl::onMouseEnter()
{
    // Without a click action the background does not depend on hovering, so there is nothing to
    // repaint.
    if (clickAction) {
        procPaint();
    }
}

void WindowTitleControl::onMouseLeave()
{
    if (clickAction) {
        procPaint();
    }
}

void WindowTitleControl::onPickColor(const Window::PickedColor* color)
{
    if (pickColorAction) {
        pickColorAction(color);
    }
}

void WindowTitleControl::procMove()
{
    children.updateRect();
}

void WindowTitleControl::procPaint()
{
    if (!canPaint()) {
        return;
    }
    const PaintScope paint(*this);
    // The highlight shows only when a click would do something.
    Control::ButtonControl::Brush& background =
        hovered && clickAction ? brushes->groupingSelect : brushes->grouping;
    fillRectangle(0.0f, 0.0f, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                  background.createResource());
    // The buttons fill their own background, so they get the strip's current brush before they are
    // painted, or they would stand out when the highlight changes.
    for (auto& button : bitmapButtons) {
        button->backgroundBrush = &background;
    }
    for (auto& button : iconButtons) {
        button->backgroundBrush = &background;
    }
    for (auto& button : checkButtons) {
        button->backgroundBrush = &background;
    }
    iconButton.backgroundBrush = &background;
    // The children come after the fill, which would otherwise cover them.
    for (Window::WindowControl* control : children.controls) {
        control->procPaint();
    }
}

}  // namespace Component
