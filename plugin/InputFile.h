#pragma once

#include <cstdint>
#include <memory>

namespace Media {
class ImageBuffer;
class AudioBlockBuffer;
}  // namespace Media

namespace Plugin {

class InputPlugin;

// An opened media file. Readers derive from it, fill the fields in their open
// and guard their own reads (the input service does not).
class InputFile {
public:
    // File flags.
    static constexpr std::uint32_t HasVideo = 1;
    static constexpr std::uint32_t HasAudio = 2;
    static constexpr std::uint32_t MultiTrack = 4;
    static constexpr std::uint32_t OwnTimeToFrame = 8;

    InputFile() = default;
    virtual ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // One frame in the file's pixel format.
    virtual std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame);
    // One second of audio (sample-rate samples) starting at block x sample rate.
    virtual std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::int32_t block);
    virtual std::int32_t timeToFrame(double seconds);

    // The budget of every reader: each side, the pixels and the bytes of one frame.
    static bool sidesAllowed(std::int64_t width, std::int64_t height);
    static bool pictureAllowed(std::int32_t pixelFormat, std::uint32_t width, std::uint32_t height);

    // The reader that opened the file, set by the input service.
    InputPlugin* plugin = nullptr;
    std::uint32_t flags = 0;
    std::int32_t frameCount = 0;
    // DXGI numbers: 87 BGRA, 88 BGRX, 28 RGBA, 107 YUY2, 10 WV64, 11 KT64, 13 ZR48.
    std::int32_t pixelFormat = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rate = 0;
    std::int32_t scale = 0;
    std::int32_t videoTrackCount = 0;
    std::int64_t audioSampleCount = 0;
    // 1 integer PCM, 3 IEEE float (after decompression).
    std::int32_t audioFormatTag = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t channelCount = 0;
    std::int32_t sampleRate = 0;
    std::int32_t audioTrackCount = 0;
};

}  // namespace Plugin
