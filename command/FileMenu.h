#pragma once

#include "command/MenuBase.h"

namespace Menu {

// Stand-in: the file menu of the bar has no items yet.
class FileMenu final : public MenuBase {
public:
    FileMenu();
    ~FileMenu() override;

    // Stand-in: builds no items yet.
    void createMenu() override;
};

}  // namespace Menu
