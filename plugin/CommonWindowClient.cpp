/*
 * Keeps a window that belongs to a plug-in inside a dockable panel and in step with it. Layout
 * runs from the panel's move handler through the control list to a placeholder control, whose
 * rectangle the foreign window is then given. The first visible paint places and shows the window
 * and sets shown_. A move while hidden clears it again, so later layouts leave the window alone
 * until the next visible paint.
 */
#include "plugin/CommonWindowClient.h"

#include <exception>

#include "core/Log.h"
#include "platform/ui/ForeignWindow.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "window/BaseMenu.h"
#include "window/PopupMenu.h"
#include "window/WindowFloating.h"
#include "window/widget/TitleHeaderControl.h"

namespace Plugin {

namespace {

constexpr const wchar_t* kConfigCaption = L"設定";

// The menu items built here all end in this call. A missing service, plug-in or entry makes it do
// nothing, and a standard exception is logged rather than passed on to the menu code that ran the
// item.
void callConfig(CommonPlugin* plugin)
{
    auto* service = CommonPluginService::active();
    if (service == nullptr || plugin == nullptr || plugin->configEntry == nullptr) {
        return;
    }
    try {
        service->callConfigMenu(*plugin->configEntry);
    } catch (const std::exception& e) {
        System::Log::error("Plugin::CommonWindowClient", "%s", e.what());
    }
}

}  // namespace

CommonWindowClient::Control::Control(Window::WindowControlList* list, CommonWindowClient& client, std::int32_t top)
    : WindowControl(list, 0, top, 0, 0), owner(client)
{
}

void CommonWindowClient::Control::procMove()
{
    // Until procPaint has shown the window there is nothing to follow; that first paint places it
    // from this same rectangle.
    if (owner.shown_) {
        owner.placeWindow();
    }
}

CommonWindowClient::CommonWindowClient(CommonPlugin* plugin, const std::wstring& name, const std::string& sectionName,
                                       std::uint64_t window)
    : Window::WindowClientRenderTarget(name, sectionName,
                                       Window::PlacementRecord{0.8f, 0.0f, 1.0f, 0.3f, Window::AreaRight, false}, 1),
      plugin_(plugin),
      windowHandle_(window),
      controls_(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    if (getHostTarget() != nullptr) {
        // Kept when floating: the window covers the rest of the panel, so the header's menu is
        // the only way to its floating window's own menu (docking again, "設定").
        header_ = std::make_unique<::Control::TitleHeaderControl>(&controls_, *this, L"", true);
        header_->menuHook = [this](Window::PopupMenu& menu) { appendConfigItem(menu); };
    }
    const std::int32_t top = header_ != nullptr ? ::Control::TitleHeaderControl::getHeight() : 0;
    control_ = std::make_unique<Control>(&controls_, *this, top);
    if (this->window != nullptr) {
        foreign_ = std::make_unique<Platform::Ui::ForeignWindow>(window, *this->window);
    }
    if (plugin_ != nullptr && plugin_->configEntry != nullptr) {
        if (Window::WindowFloating* floating = getFloatingWindow()) {
            floating->getSystemMenu().insertSeparator();
            // The item captures the plug-in pointer by value and not this panel, so running it
            // touches no panel member.
            floating->insertSystemMenuItem(kConfigCaption, [owner = plugin_] { callConfig(owner); }, -1);
        }
    }
    controls_.updateRect();
}

CommonWindowClient::~CommonWindowClient()
{
    // The hosted window goes first, then the controls laid out in controls_, which is itself
    // destroyed only after this body.
    foreign_.reset();
    control_.reset();
    header_.reset();
}

void CommonWindowClient::placeWindow()
{
    if (foreign_ != nullptr) {
        const Window::WindowRect& r = control_->fullRect;
        foreign_->place(r.x, r.y, r.width, r.height);
    }
}

void CommonWindowClient::createWindowMenu(Window::BaseMenu& menu)
{
    WindowClientRenderTarget::createWindowMenu(menu);
    appendConfigItem(menu);
}

void CommonWindowClient::appendConfigItem(Window::BaseMenu& menu)
{
    if (plugin_ != nullptr && plugin_->configEntry != nullptr) {
        menu.insertSeparator();
        menu.insertItem(kConfigCaption, [owner = plugin_] { callConfig(owner); });
    }
}

void CommonWindowClient::procPaint()
{
    if (isHidden()) {
        return;
    }
    // A panel without area leaves shown_ false, so the next paint tries again. Placing comes
    // before showing, or the window would appear for a moment at its previous position.
    if (!shown_ && foreign_ != nullptr && rectangle.width > 0 && rectangle.height > 0) {
        placeWindow();
        foreign_->show();
        shown_ = true;
    }
    paintBackground();
    if (header_ != nullptr) {
        header_->procPaint();
    }
}

void CommonWindowClient::procMove()
{
    controls_.updateRect();
    // Hiding moves the panel off its place, whether through setVisible or its group's tab.
    if (isHidden() && shown_) {
        shown_ = false;
        // shown_ becomes true only where foreign_ exists, so no null check is needed here.
        foreign_->hide();
    }
}

void CommonWindowClient::recreateClient(bool visible)
{
    setVisible(false);
    if (foreign_ != nullptr) {
        // The window has to be free of the old host before the service builds another panel around
        // it.
        foreign_->detach();
    }
    // This panel is destroyed on the way: nothing of it is used afterwards.
    const std::wstring clientName = name;
    if (auto* service = CommonPluginService::active()) {
        if (CommonWindowClient* rebuilt = service->recreateWindowClient(clientName)) {
            rebuilt->setVisible(visible);
        }
    }
}

}  // namespace Plugin
