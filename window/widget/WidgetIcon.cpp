/*
 * Builds the shared icon figures from coordinates between 0 and 1, each on its first call, and
 * returns the same object every time.
 */
#include "window/widget/WidgetIcon.h"

#include <vector>

namespace Control {

const Media::Icon& getCloseIcon()
{
    static const std::vector<Media::IconLine> lines = {{0.3f, 0.3f, 0.7f, 0.7f, 0.08f},
                                                       {0.7f, 0.3f, 0.3f, 0.7f, 0.08f}};
    // The icon holds only a pointer to the list, so the list must be static as well.
    static const Media::Icon icon{nullptr, nullptr, &lines};
    return icon;
}

const Media::Icon& getMenuIcon()
{
    // The bars and the gaps between them are all 0.08 high.
    static const std::vector<Platform::Draw::RectF> bars = {
        {0.25f, 0.3f, 0.75f, 0.38f}, {0.25f, 0.46f, 0.75f, 0.54f}, {0.25f, 0.62f, 0.75f, 0.7f}};
    static const Media::Icon icon{nullptr, &bars, nullptr};
    return icon;
}

}  // namespace Control
