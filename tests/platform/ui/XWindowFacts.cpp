/*
 * Asks the X server, over a connection opened and closed within the call, whether a window is
 * viewable and how its input region is cut; without a display or the shape extension the defaults
 * stay.
 */
#include "XWindowFacts.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace TestSupport {

XWindowFacts xWindowFacts(unsigned long window)
{
    XWindowFacts facts;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return facts;
    }
    int eventBase = 0;
    int errorBase = 0;
    XWindowAttributes attributes;
    if (XShapeQueryExtension(display, &eventBase, &errorBase) && XGetWindowAttributes(display, window, &attributes)) {
        // A mapped window under an unmapped ancestor is not viewable, so it counts as not shown.
        facts.shown = attributes.map_state == IsViewable;
        int count = -1;
        int ordering = 0;
        XRectangle* rectangles = XShapeGetRectangles(display, window, ShapeInput, &count, &ordering);
        facts.inputRectangles = count;
        if (rectangles != nullptr) {
            XFree(rectangles);
        }
    }
    XCloseDisplay(display);
    return facts;
}

}  // namespace TestSupport
