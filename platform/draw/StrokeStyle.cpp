/*
 * Settles the dash lengths once, at construction, so toQPen need not look at dashStyle; lengths
 * passed with Solid or Dash are ignored.
 */
#include "platform/draw/StrokeStyle.h"

namespace Platform::Draw {

StrokeStyle::StrokeStyle(const StrokeStyleProperties& properties, std::vector<float> dashes) : properties_(properties)
{
    switch (properties.dashStyle) {
    case DashStyle::Solid:
        break;
    case DashStyle::Dash:
        dashes_ = {2.0f, 2.0f};
        break;
    case DashStyle::Custom:
        dashes_ = std::move(dashes);
        break;
    }
}

}  // namespace Platform::Draw
