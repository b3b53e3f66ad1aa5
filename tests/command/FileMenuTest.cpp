#include "command/FileMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ScopedHooks.h"
#include "plugin/OutputFakes.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHooks.h"

namespace {

// The output entries follow each writer's "order", ties in registration order.
TEST(FileMenuTest, OutputEntriesFollowTheWritersOrder)
{
    System::ScopedHooks<Plugin::PluginHooks> hooks(Plugin::pluginHooks());
    Plugin::OutputService service(false);
    const std::vector<std::int32_t> orders{5, 0, 5, -1};
    std::vector<std::shared_ptr<OutputFakes::FakeOutputPlugin>> writers;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        auto writer = std::make_shared<OutputFakes::FakeOutputPlugin>((L"W" + std::to_wstring(i)).c_str());
        service.registerPlugin("FakeOutputPlugin", [&] { return writer; });
        writer->order = orders[i];
        writers.push_back(writer);
    }
    EXPECT_EQ(Menu::FileMenu::getOutputMenuOrder(service), (std::vector<std::int32_t>{3, 1, 0, 2}));
    for (auto& writer : writers) {
        writer->order = 0;
    }
    EXPECT_EQ(Menu::FileMenu::getOutputMenuOrder(service), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

}  // namespace
