#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/RenderTarget.h"
#include "media/resource/ResourceService.h"
#include "window/WindowControlRenderTarget.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/LayoutControl.h"

namespace Window {
class PopupMenu;
class WindowClient;
}  // namespace Window

namespace Control {

// The strip across the top of a tool panel without a title bar of its own: a menu button, the
// title, the panel's own icon buttons and a close button. A panel that floats shows its title
// in its window's caption instead and has no header, unless the panel keeps it: there the menu
// button opens the floating window's own menu, which nothing else may reach (a foreign window
// filling the panel takes every click).
class TitleHeaderControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    using MenuHook = std::function<void(Window::PopupMenu& menu)>;

    TitleHeaderControl(Window::WindowControlList* list, Window::WindowClient& panel, std::wstring title,
                       bool keepWhenFloating = false);
    ~TitleHeaderControl() override;

    // A button in the row left of the close button; the panel sets its click and tooltip.
    IconButtonControl* addIconButton(const Media::Icon* icon);
    void procPaint() override;

    // The panel menu at the pointer: the detach and group items, then what the hook adds.
    static void showPanelMenu(Window::WindowClient& panel, const MenuHook& hook);
    // The height of a header: the style's "TitleHeaderHeight" and 2 pixels below it.
    static std::int32_t getHeight();

    Window::WindowClient& panel;
    // Untranslated; shown through the language table.
    std::wstring title;
    std::wstring subText;
    MenuHook menuHook;
    IconButtonControl menuButton;
    IconButtonControl closeButton;
    LayoutControl buttonRow;
    std::vector<std::unique_ptr<IconButtonControl>> buttons;
    std::int32_t buttonCount = 0;
};

}  // namespace Control
