/*
 * Derives both dialog fonts from the "Control" style font; they differ only in weight.
 */
#include "media/resource/GdiFontList.h"

#include "media/resource/FontList.h"

namespace Resource {

GdiFontList::GdiFontList()
{
    const StyleFont font = readStyleFont("Control");
    normalFont.family = font.family;
    // The cast drops the fraction: 13.8 becomes 13.
    normalFont.pixelHeight = static_cast<std::int32_t>(font.size);
    normalFont.weight = 400;
    boldFont = normalFont;
    boldFont.weight = 700;
}

}  // namespace Resource
