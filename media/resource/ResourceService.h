#pragma once

#include "media/resource/FigureList.h"
#include "media/resource/FontList.h"
#include "media/resource/GdiFontList.h"
#include "media/resource/NoiseTexture.h"
#include "media/resource/PathData.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/StrokeStyleList.h"
#include "media/resource/TransitionList.h"

#include <array>
#include <memory>

namespace Resource {

// The drawing resources the whole editor shares.
class ResourceService {
public:
    ResourceService();
    ~ResourceService();
    ResourceService(const ResourceService&) = delete;
    ResourceService& operator=(const ResourceService&) = delete;

    // Sampler, blend and rasterizer lists, then the built-in shader set.
    std::unique_ptr<ShaderResources> shaderResources;

    StrokeStyleList strokeStyles;
    FontList fonts;
    // circle, square, triangle, pentagon, hexagon, star, heart, diamond
    std::array<PathData, 8> figureOutlines;
    GdiFontList gdiFonts;
    FigureList figures;
    TransitionList transitions;
    // Taken by scene changes and script targets, and by the raster filter.
    NoiseTexture shuffledRampTexture;
    NoiseTexture smoothNoiseTexture;
};

// Plain pointers into the service for the classes that draw.
class StrokeStyleResource {
public:
    StrokeStyleResource();
    ResourceService* StrokeStyle;
};

class FontResource {
public:
    FontResource();
    FontList* Font;
};

class FigureResource {
public:
    FigureResource();
    FigureList* Figure;
};

class TransitionResource {
public:
    TransitionResource();
    TransitionList* Transition;
};

}  // namespace Resource
