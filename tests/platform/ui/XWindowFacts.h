#pragma once

// What the X server holds of a window, asked on a connection of the test's own; apart from
// the toolkit's headers, which the X headers' macros would break.
namespace TestSupport {

struct XWindowFacts {
    bool shown = false;
    // Rectangles of the window's input region; -1 when the server could not say.
    int inputRectangles = -1;
};

XWindowFacts xWindowFacts(unsigned long window);

}  // namespace TestSupport
