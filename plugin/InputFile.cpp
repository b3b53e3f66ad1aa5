/*
 * Gives input files their defaults: reads that throw until a reader overrides them, the step from
 * time to frame number, and the size limits for a picture.
 */
#include "plugin/InputFile.h"

#include <algorithm>

#include "core/Exception.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "platform/image/ImageFile.h"

namespace Plugin {

InputFile::~InputFile() = default;

std::shared_ptr<Media::ImageBuffer> InputFile::readVideo(std::int32_t)
{
    throw System::makeException("Plugin::InputFile::readVideo", "not implement.");
}

std::shared_ptr<Media::AudioBlockBuffer> InputFile::readAudio(std::int32_t)
{
    throw System::makeException("Plugin::InputFile::readAudio", "not implement.");
}

std::int32_t InputFile::timeToFrame(double seconds)
{
    if (scale == 0 || frameCount <= 0) {
        return 0;
    }
    // The small addition keeps a time computed from a frame on that frame.
    const double frame = double(rate) * seconds / double(scale) + 0.000000001;
    // Written as a negated test so that NaN also ends at frame 0.
    if (!(frame > 0.0)) {
        return 0;
    }
    // Tested before the cast, which a huge time would overflow. At rate 30, scale 1 and 60 frames,
    // 2.5 seconds gives 75 and is held to 59.
    if (frame >= double(frameCount - 1)) {
        return frameCount - 1;
    }
    return static_cast<std::int32_t>(frame);
}

bool InputFile::sidesAllowed(std::int64_t width, std::int64_t height)
{
    // The sign tests come first, since a negative side would turn into a huge unsigned number in
    // the product.
    return width > 0 && height > 0 && width <= Platform::Image::kMaxSide && height <= Platform::Image::kMaxSide
           && std::uint64_t(width) * std::uint64_t(height) <= Platform::Image::kMaxPixels;
}

bool InputFile::pictureAllowed(std::int32_t pixelFormat, std::uint32_t width, std::uint32_t height)
{
    return pixelFormat != 0
           && Media::ImageBuffer::getImageSize(std::uint32_t(pixelFormat), width, height, 0)
                  <= Platform::Image::kMaxFrameBytes;
}

}  // namespace Plugin
