#pragma once

#include <cstdint>
#include <memory>

namespace Platform::Ui {

class Window;

// A window of another program (a plug-in's X11 window) shown inside one of ours: it is
// re-parented into a container on the host window's client area and moved and shown with it.
// On a platform that cannot wrap foreign windows (offscreen) it holds nothing and does nothing.
class ForeignWindow {
public:
    // Takes the window over as a hidden child of the host; id 0 takes nothing.
    ForeignWindow(std::uint64_t id, Window& host);
    // Gives the window back as a top-level window; it is never destroyed.
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // A rectangle of the host's client area, in device pixels.
    void place(int x, int y, int width, int height);
    void show();
    void hide();
    // Clears the window's parent: it becomes a top-level window, shown or hidden as it was;
    // this object holds nothing afterwards.
    void detach();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Ui
