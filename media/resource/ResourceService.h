#pragma once

#include "media/resource/FontList.h"
#include "media/resource/GdiFontList.h"
#include "media/resource/NoiseTexture.h"
#include "media/resource/StrokeStyleList.h"

namespace Resource {

// The drawing resources the whole editor shares.
class ResourceService {
public:
    ResourceService();
    ~ResourceService();
    ResourceService(const ResourceService&) = delete;
    ResourceService& operator=(const ResourceService&) = delete;

    StrokeStyleList strokeStyles;
    FontList fonts;
    GdiFontList gdiFonts;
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

}  // namespace Resource
