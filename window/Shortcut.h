#pragma once

namespace Window {

// Stand-in: no keyboard shortcut table is loaded yet. Start-up creates and releases it in its place.
class Shortcut {
public:
    Shortcut();
    ~Shortcut();
    Shortcut(const Shortcut&) = delete;
    Shortcut& operator=(const Shortcut&) = delete;

    // Runs the command of the key with the held modifiers; stand-in: there is none, so false.
    bool execute(int virtualKey);
};

}  // namespace Window
