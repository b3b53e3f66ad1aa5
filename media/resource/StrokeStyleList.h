#pragma once

#include "media/ComResource.h"
#include "platform/draw/StrokeStyle.h"

namespace Resource {

// The four stroke styles every drawing shares, made on first use.
class StrokeStyleList {
public:
    StrokeStyleList();

    Media::ComResource<Platform::Draw::StrokeStyle> dotStyle;
    Media::ComResource<Platform::Draw::StrokeStyle> dashStyle;
    Media::ComResource<Platform::Draw::StrokeStyle> roundStyle;
    Media::ComResource<Platform::Draw::StrokeStyle> bevelStyle;
};

}  // namespace Resource
