#pragma once

namespace Menu {

// Stand-in: the other menu has no items yet. Start-up creates and releases it in its place.
class EtcMenu {
public:
    EtcMenu();
    ~EtcMenu();
    EtcMenu(const EtcMenu&) = delete;
    EtcMenu& operator=(const EtcMenu&) = delete;

    // Stand-in: builds no items yet.
    void createMenu();
};

}  // namespace Menu
