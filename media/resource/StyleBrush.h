#pragma once

#include "core/ColorF.h"
#include "platform/draw/Brush.h"

#include <cstddef>
#include <memory>

namespace Resource {

// Solid brushes; the drawing layer needs no target to make them. The style forms read the
// key of the "Color" section of the style settings when they run; a missing or bad value
// raises the ini reader's colour format error.
struct ColorBrush {
    static std::shared_ptr<Platform::Draw::SolidColorBrush> create(const Media::ColorF& color);
    // The key's colour (the first one of a list).
    static std::shared_ptr<Platform::Draw::SolidColorBrush> createFromStyle(const char* key);
    // The colour at the index of the key's comma-separated list (the last one beyond it).
    static std::shared_ptr<Platform::Draw::SolidColorBrush> createFromStyleList(const char* key, std::size_t index);
};

// Two-stop linear gradients; their points are set where they are drawn.
struct GradientBrush {
    static std::shared_ptr<Platform::Draw::LinearGradientBrush> create(const Media::ColorF& color0,
                                                                       const Media::ColorF& color1);
    // From the first to the last colour of the key's list.
    static std::shared_ptr<Platform::Draw::LinearGradientBrush> createFromStyle(const char* key);
    // From the last colour of the key's list to that colour with its alpha times the factor.
    static std::shared_ptr<Platform::Draw::LinearGradientBrush> createFadeFromStyle(const char* key, float factor);
};

}  // namespace Resource
