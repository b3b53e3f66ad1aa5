/*
 * Keeps brush colours exactly as given; they are limited to 0.0 to 1.0 only in toQColor.
 */
#include "platform/draw/Brush.h"

namespace Platform::Draw {

Brush::~Brush() = default;

SolidColorBrush::SolidColorBrush(const Color& color) : color_(color) {}

LinearGradientBrush::LinearGradientBrush(const Color& color0, const Color& color1) : color0_(color0), color1_(color1) {}

}  // namespace Platform::Draw
