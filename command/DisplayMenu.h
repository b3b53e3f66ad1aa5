#pragma once

#include "command/MenuBase.h"

namespace Menu {

// The display menu of the bar; so far only its playback sub-menu.
class DisplayMenu final : public MenuBase {
public:
    DisplayMenu();
    ~DisplayMenu() override;

    void createMenu() override;

    // Starts the edit preview's playback, or stops whatever plays; nothing
    // while the edit preview is hidden.
    static void togglePlayback(bool returnToStart, bool bufferedLoop);
};

}  // namespace Menu
