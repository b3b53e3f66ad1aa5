#pragma once

#include <cstdint>
#include <vector>

#include "command/MenuBase.h"

namespace Plugin {
class OutputService;
}

namespace Menu {

// The file menu of the bar. Only its file output entries exist so far.
class FileMenu final : public MenuBase {
public:
    FileMenu();
    ~FileMenu() override;

    // "ファイル出力": one entry per writer, sorted by "order", each also a shortcut command.
    void createMenu() override;

    // Registration indexes of the writers in menu order.
    static std::vector<std::int32_t> getOutputMenuOrder(const Plugin::OutputService& service);
};

}  // namespace Menu
