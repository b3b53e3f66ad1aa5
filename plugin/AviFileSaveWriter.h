#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AlignedBuffer.h"
#include "core/File.h"

namespace Media {
class ImageBuffer;
struct RawAudioBuffer;
}  // namespace Media

namespace Plugin {

// What one AVI file holds: the picture layout and, with sound, the sample layout.
struct AviFileSaveFormat {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rate = 0;
    std::uint32_t scale = 0;
    // Internal pixel format: 88, 87, 107, 11 or 10.
    std::uint32_t pixelFormat = 88;
    bool sound = false;
    // 1 PCM 16-bit, 3 float 32-bit; always stereo.
    std::uint32_t formatTag = 1;
    std::uint32_t bitsPerSample = 16;
    std::uint32_t audioRate = 0;
    // Frames expected, so that the index never grows while writing.
    std::int32_t frameCount = 0;
};

// What writing a range of frames asks of the output job.
struct AviFileSaveSource {
    // Empty when the frame cannot be rendered.
    std::function<std::shared_ptr<Media::ImageBuffer>(std::int32_t frame)> video;
    // Empty when the frame has no sound.
    std::function<std::shared_ptr<Media::RawAudioBuffer>(std::int32_t frame)> audio;
    std::function<bool()> aborted;
    std::function<void(std::int32_t done, std::int32_t total)> progress;
    std::int32_t start = 0;
    std::int32_t count = 0;
};

// The byte layout of an uncompressed AVI: AVI 1.0 with "idx1" while the first RIFF
// stays below the limit, then "AVIX" parts with OpenDML standard and super indexes.
// The file is written atomically: until finish() an older file of that name stays whole.
class AviFileSaveWriter {
public:
    static constexpr std::uint64_t kRiffLimit = 0x7E000000;
    static constexpr int kMaxRiffCount = 100;

    explicit AviFileSaveWriter(const AviFileSaveFormat& format, std::uint64_t riffLimit = kRiffLimit);
    ~AviFileSaveWriter();
    AviFileSaveWriter(const AviFileSaveWriter&) = delete;
    AviFileSaveWriter& operator=(const AviFileSaveWriter&) = delete;

    // "VideoType" and "AudioType" names; unknown names take the first row of each table.
    static std::uint32_t pixelFormatOf(const std::string& videoType);
    static void audioFormatOf(const std::string& audioType, std::uint32_t& formatTag, std::uint32_t& bitsPerSample);

    // Creates the file and writes the headers.
    void open(const std::wstring& path);
    // One "00db" chunk of the picture as DIB rows; the picture has the output size.
    void writeVideo(const Media::ImageBuffer& image);
    // One "01wb" chunk of the block's sample frames.
    void writeAudio(const Media::RawAudioBuffer& block);
    // After each frame: starts the next RIFF once the current one passed the limit.
    // At the 100th part the file is finished and "exceeded super index entry max." raised.
    void endFrame();
    // Finishes the last RIFF and makes the file replace any older one.
    void finish();
    // Every frame of the range with its sound, then finish(). An abort stops before the
    // next frame. A frame that cannot be rendered ends the file before it, so that
    // picture and sound stay together, and then raises "failed to render frame.".
    void writeRange(const AviFileSaveSource& source);

private:
    struct IndexEntry {
        std::uint64_t position = 0;
        std::uint32_t size = 0;
        std::uint16_t stream = 0;
        std::uint8_t notKeyFrame = 0;
    };
    struct Block {
        std::uint64_t position = 0;
        std::vector<std::uint8_t> bytes;
    };

    void writeBytes(const void* data, std::uint32_t count);
    void writeAt(std::uint64_t where, const void* data, std::uint32_t count);
    std::uint64_t beginList(std::uint32_t list, std::uint32_t type);
    std::uint64_t beginChunk(std::uint32_t id);
    void endChunk(std::uint64_t start);
    void writeChunk(std::uint32_t id, const void* data, std::uint32_t count);
    Block writeHeldChunk(std::uint32_t id, std::vector<std::uint8_t> bytes);
    void renameChunk(std::uint64_t dataStart, std::uint32_t id);
    void rewriteBlock(const Block& block);
    void writeFiller();
    void writeHeaders();
    void writeStandardIndex(std::uint16_t stream, Block& superIndex, std::uint32_t duration, std::uint32_t count);
    void finishRiff();
    void changeRiffChunk();

    AviFileSaveFormat format;
    std::uint64_t riffLimit;
    std::uint32_t blockAlign = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t compression = 0;

    System::File file;
    std::uint64_t position = 0;
    std::uint64_t riffPosition = 0;
    std::uint64_t moviPosition = 0;
    Block avih;
    Block videoStrh;
    Block audioStrh;
    Block odml;
    Block videoSuperIndex;
    Block audioSuperIndex;
    std::uint64_t riffStart = 0;
    int riffCount = 0;
    std::int32_t framesAtRiffStart = 0;
    std::int64_t samplesAtRiffStart = 0;
    bool extended = false;
    std::int32_t framesWritten = 0;
    std::int64_t samplesWritten = 0;
    std::uint32_t largestVideoChunk = 0;
    std::uint32_t largestAudioChunk = 0;
    std::vector<IndexEntry> indexEntries;
    // Chunk header, DIB rows and the pad byte, sent in one write.
    System::AlignedBuffer frameBuffer;
};

}  // namespace Plugin
