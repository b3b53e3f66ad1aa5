/*
 * Describes the shared stroke styles as generators, without creating any of them in the
 * constructor. Each style's settings are captured when the list is built, and the StrokeStyle
 * object is made from them when its generator runs.
 */
#include "media/resource/StrokeStyleList.h"

namespace Resource {

namespace {

using Platform::Draw::CapStyle;
using Platform::Draw::DashStyle;
using Platform::Draw::LineJoin;
using Platform::Draw::StrokeStyle;
using Platform::Draw::StrokeStyleProperties;

// The lambda holds copies of both arguments, as the temporaries passed in are gone by the time it
// runs.
Media::ComResource<StrokeStyle>::Generator generator(StrokeStyleProperties properties, std::vector<float> dashes)
{
    return [properties, dashes](std::shared_ptr<StrokeStyle>* slot) {
        *slot = std::make_shared<StrokeStyle>(properties, dashes);
    };
}

// One cap serves the start, the end and the dashes.
StrokeStyleProperties properties(CapStyle cap, LineJoin join, float miterLimit, DashStyle dash)
{
    StrokeStyleProperties result;
    result.startCap = cap;
    result.endCap = cap;
    result.dashCap = cap;
    result.lineJoin = join;
    result.miterLimit = miterLimit;
    result.dashStyle = dash;
    result.dashOffset = 0.0f;
    return result;
}

}  // namespace

// Only the dot style supplies dash lengths, which go with DashStyle::Custom; the others pass an
// empty list.
StrokeStyleList::StrokeStyleList()
    : dotStyle(generator(properties(CapStyle::Flat, LineJoin::Miter, 10.0f, DashStyle::Custom), {3.0f, 3.0f})),
      dashStyle(generator(properties(CapStyle::Flat, LineJoin::Miter, 10.0f, DashStyle::Dash), {})),
      roundStyle(generator(properties(CapStyle::Round, LineJoin::Round, 1.0f, DashStyle::Solid), {})),
      bevelStyle(generator(properties(CapStyle::Flat, LineJoin::Bevel, 1.0f, DashStyle::Solid), {}))
{
}

}  // namespace Resource
