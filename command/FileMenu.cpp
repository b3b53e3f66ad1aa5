#include "command/FileMenu.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "plugin/OutputService.h"
#include "window/WindowMenuManager.h"

namespace Menu {

FileMenu::FileMenu() : MenuBase(0) {}
FileMenu::~FileMenu() = default;

std::vector<std::int32_t> FileMenu::getOutputMenuOrder(const Plugin::OutputService& service)
{
    const auto& plugins = service.getPluginList();
    std::vector<std::int32_t> order(plugins.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::int32_t>(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return plugins[static_cast<std::size_t>(a)]->order < plugins[static_cast<std::size_t>(b)]->order;
    });
    return order;
}

void FileMenu::createMenu()
{
    Window::WindowMenu* top = getMenu();
    if (top == nullptr) {
        return;
    }
    Window::WindowMenu output = top->createSubMenu(L"ファイル出力");
    auto* service = System::Singleton<Plugin::OutputService>::getInstance();
    if (service == nullptr) {
        return;
    }
    // Writers register only at start-up: the list is the same at every build.
    const auto order = std::make_shared<std::vector<std::int32_t>>(getOutputMenuOrder(*service));
    auto* list = output.addItemList(
        std::max<int>(static_cast<int>(order->size()), 1),
        [order](int entry) {
            if (auto* outputs = System::Singleton<Plugin::OutputService>::getInstance()) {
                outputs->outputFile(order->at(static_cast<std::size_t>(entry)));
            }
        },
        [order] {
            std::vector<std::wstring> names;
            if (auto* outputs = System::Singleton<Plugin::OutputService>::getInstance()) {
                for (const std::int32_t index : *order) {
                    names.push_back(outputs->getPluginList().at(static_cast<std::size_t>(index))->name);
                }
            }
            return names;
        });
    list->registerShortcuts(*top);
}

}  // namespace Menu
