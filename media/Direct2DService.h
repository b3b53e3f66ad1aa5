#pragma once

#include "media/FontManager.h"

namespace Media {

// Owns the font registry. The drawing and text layers need no factory objects:
// their surfaces, formats and layouts are made directly.
class Direct2DService {
public:
    Direct2DService();
    ~Direct2DService();
    Direct2DService(const Direct2DService&) = delete;
    Direct2DService& operator=(const Direct2DService&) = delete;

    FontManager fontManager;
};

}  // namespace Media
