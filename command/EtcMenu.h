#pragma once

#include "command/MenuBase.h"

namespace Menu {

// The "その他" menu of the bar: "パッケージ情報".
class EtcMenu final : public MenuBase {
public:
    EtcMenu();
    ~EtcMenu() override;

    void createMenu() override;
};

}  // namespace Menu
