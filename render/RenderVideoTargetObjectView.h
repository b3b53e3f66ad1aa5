#pragma once

namespace Render {

// Least form of the placement record that output and control effects fill;
// the render pipeline gives it its fields.
struct RenderVideoTargetObjectView {
};

}  // namespace Render
