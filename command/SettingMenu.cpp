#include "command/SettingMenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/ui/Menu.h"
#include "plugin/InputService.h"
#include "plugin/PluginHooks.h"
#include "window/WindowMenuManager.h"

namespace Menu {

SettingMenu::SettingMenu() : MenuBase(3) {}
SettingMenu::~SettingMenu() = default;

void SettingMenu::createMenu()
{
    Window::WindowMenu* top = getMenu();
    if (top == nullptr) {
        return;
    }
    // Readers register only during start-up: every build lists the same entries.
    auto readers = std::make_shared<std::vector<std::shared_ptr<Plugin::InputPlugin>>>();
    if (auto* input = System::Singleton<Plugin::InputService>::getInstance()) {
        for (const auto& reader : input->getPluginList()) {
            if ((reader->flags & Plugin::InputPlugin::HasSetting) != 0) {
                readers->push_back(reader);
            }
        }
    }
    Window::WindowMenu plugins = top->createSubMenu(L"プラグイン設定");
    if (readers->empty()) {
        // Nothing to set: the entry shows, greyed.
        Platform::Ui::setPositionEnabled(top->menu, top->getSubMenuPosition(plugins), false);
        return;
    }
    plugins.addItemList(
        static_cast<int>(readers->size()),
        [readers](int index) {
            const auto& owner = Plugin::pluginHooks().getOwnerWindowId;
            const std::uint64_t window = owner ? owner() : 0;
            readers->at(static_cast<std::size_t>(index))->showSetting(reinterpret_cast<void*>(std::uintptr_t(window)));
        },
        [readers] {
            std::vector<std::wstring> names;
            for (const auto& reader : *readers) {
                names.push_back(reader->name);
            }
            return names;
        });
}

}  // namespace Menu
