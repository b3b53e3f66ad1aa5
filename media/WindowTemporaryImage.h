#pragma once

#include "media/ComResource.h"
#include "platform/draw/Bitmap.h"

#include <cstdint>

namespace Media {

class RenderTarget;

// A saved vertical strip of a window under a moving mark, put back when the mark moves on.
class WindowTemporaryImage {
public:
    // position: the control's left and top in the window, read again at every push and pop.
    void pushImage(const std::int32_t* position, RenderTarget* target, std::int32_t x, std::int32_t width,
                   std::int32_t height);
    // Draws the strip back where it was saved; nothing before the first push.
    void popImage();

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    const std::int32_t* origin = nullptr;
    RenderTarget* target = nullptr;
    ComResource<Platform::Draw::Bitmap> bitmap;
};

}  // namespace Media
