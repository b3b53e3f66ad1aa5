#pragma once

#include "core/ColorF.h"
#include "media/ComResource.h"
#include "platform/draw/Brush.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Resource {

using BrushSlot = std::shared_ptr<Platform::Draw::Brush>*;

// Solid brushes; the drawing layer needs no target to make them.
struct ColorBrush {
    static std::shared_ptr<Platform::Draw::SolidColorBrush> create(const Media::ColorF& color);
    // The key's colour in the "Color" section of the style settings.
    static void createFromStyle(const char* key, BrushSlot slot);
    // The colour at the index of the key's comma-separated list (the last one beyond it).
    static void createFromStyleList(const char* key, std::size_t index, BrushSlot slot);
};

// Two-stop linear gradients; their points are set where they are drawn.
struct GradientBrush {
    static std::shared_ptr<Platform::Draw::LinearGradientBrush> create(const Media::ColorF& color0,
                                                                       const Media::ColorF& color1);
    // From the first to the last colour of the key's list.
    static void createFromStyle(const char* key, BrushSlot slot);
    // From the last colour with its alpha times the factor to that colour.
    static void createFadeFromStyle(const char* key, float factor, BrushSlot slot);
};

// The window's style brushes by "Color" key.
using StyleBrushList = std::unordered_map<std::string, Media::ComResource<Platform::Draw::Brush>>;

// Timeline object bars: the body (gradient) and selected (solid) brush of an
// object kind (1 to 10) and its control flag.
Media::ComResource<Platform::Draw::Brush>& getObjectGradientBrush(StyleBrushList& list, std::int32_t objectType,
                                                                   bool isControlObject);
Media::ComResource<Platform::Draw::Brush>& getObjectColorBrush(StyleBrushList& list, std::int32_t objectType,
                                                                bool isControlObject);

// Every "Color" key of the style settings with its brush generator: gradients for the keys that
// hold gradients, solid brushes for the others.
StyleBrushList createStyleBrushList();

}  // namespace Resource
