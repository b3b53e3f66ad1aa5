#include "command/SettingMenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/ui/Menu.h"
#include "plugin/CommonPluginService.h"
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
    appendDialogMenus(*top);
    // Readers register only during start-up: every build lists the same entries.
    auto readers = std::make_shared<std::vector<std::shared_ptr<Plugin::InputPlugin>>>();
    if (auto* input = System::Singleton<Plugin::InputService>::getInstance()) {
        for (const auto& reader : input->getPluginList()) {
            if ((reader->flags & Plugin::InputPlugin::HasSetting) != 0) {
                readers->push_back(reader);
            }
        }
    }
    // The general plug-ins' configuration entries go first.
    auto* common = System::Singleton<Plugin::CommonPluginService>::getInstance();
    const std::size_t configCount = common != nullptr ? common->getConfigMenus().size() : 0;
    Window::WindowMenu plugins = top->createSubMenu(L"プラグイン設定");
    if (readers->empty() && configCount == 0) {
        // Nothing to set: the entry shows, greyed.
        Platform::Ui::setPositionEnabled(top->menu, top->getSubMenuPosition(plugins), false);
        return;
    }
    plugins.addItemList(
        static_cast<int>(configCount + readers->size()),
        [readers, configCount](int index) {
            if (std::size_t(index) < configCount) {
                if (auto* service = System::Singleton<Plugin::CommonPluginService>::getInstance()) {
                    service->callConfigMenu(service->getConfigMenus().at(std::size_t(index)));
                }
                return;
            }
            const auto& owner = Plugin::pluginHooks().getOwnerWindowId;
            const std::uint64_t window = owner ? owner() : 0;
            readers->at(std::size_t(index) - configCount)
                ->showSetting(reinterpret_cast<void*>(std::uintptr_t(window)));
        },
        [readers, configCount] {
            std::vector<std::wstring> names;
            if (auto* service = System::Singleton<Plugin::CommonPluginService>::getInstance()) {
                for (std::size_t i = 0; i < configCount && i < service->getConfigMenus().size(); ++i) {
                    names.push_back(service->getConfigMenus()[i].name);
                }
            }
            for (const auto& reader : *readers) {
                names.push_back(reader->name);
            }
            return names;
        });
}

}  // namespace Menu
