#pragma once

// What a list of rows shows on the screen, as painted so far: a panel that repaints only its
// list must leave no trace of rows that went.
#include <cstdint>
#include <vector>

#include "media/RenderTargetWindow.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/WindowTarget.h"
#include "window/widget/ListItemControl.h"

namespace TestSupport {

// The colours at the left end of the list's first count row places of rowHeight, where no text
// is drawn, on the host's window as it was last painted (the caller lets the toolkit run first).
inline std::vector<std::uint32_t> shownRowColours(Media::RenderTargetWindow& host, const Control::ListItemControl& list,
                                                  std::int32_t rowHeight, std::size_t count)
{
    const auto picture = host.getWindowTarget()->grabWidget();
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < count; ++i) {
        const auto y = list.fullRect.y + static_cast<std::int32_t>(i) * rowHeight + 2;
        colours.push_back(picture->getPixel(list.fullRect.x + 2, y) & 0xffffffu);
    }
    return colours;
}

}  // namespace TestSupport
