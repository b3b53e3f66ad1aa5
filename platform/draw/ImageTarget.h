#pragma once

#include "platform/draw/Surface.h"

#include <cstdint>
#include <memory>

namespace Platform::Draw {

// Draws into a premultiplied CPU image laid out as a GPU texture format, from which a new
// texture is made in one upload: drawings that fill a texture of their own need no read-back
// and no second copy.
class ImageTarget final : public Surface {
public:
    // Formats 10, 11, 28, 87 and 65; others give kInvalidArgument.
    static Os::HResult create(std::uint32_t format, int width, int height, std::unique_ptr<ImageTarget>& target);
    ~ImageTarget() override;

    // The next opening starts from this premultiplied colour (transparent until set).
    void setCleared(const float color[4]);
    // The rows as the texture format lays them out, valid until the next drawing.
    const void* getBits() const;
    std::uint32_t getPitch() const;
    std::uint32_t getByteSize() const;

private:
    // imageFormat: the painter's own format number.
    ImageTarget(int imageFormat, int width, int height);
    void prepareImage() override;

    struct Image;
    std::unique_ptr<Image> image_;
    float clearColor_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Platform::Draw
