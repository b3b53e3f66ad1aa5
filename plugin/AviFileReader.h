#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/File.h"
#include "media/AudioDecompressor.h"
#include "media/ImageBuffer.h"
#include "media/VideoDecompressor.h"
#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"

namespace Plugin {

// The built-in reader of RIFF AVI files, OpenDML files included.
class AviFileReader : public InputPlugin {
public:
    AviFileReader();
    std::shared_ptr<InputFile> createInputFile(const std::wstring& path, std::int32_t track) override;
};

// An opened AVI file: its frame and audio-chunk indexes and the decoders of its
// two streams. Reads share the input work buffers and run under their mutexes.
class AviFileInput : public InputFile {
public:
    struct VideoEntry {
        std::uint64_t offset = 0;
        std::uint32_t size = 0;
        std::uint8_t delta = 0;
    };
    struct AudioEntry {
        std::uint64_t streamPosition = 0;
        std::uint64_t offset = 0;
        std::uint32_t size = 0;
    };
    class FileParse;

    AviFileInput();
    ~AviFileInput() override;

    // Parses the file and sets up the decoders; true when video or audio is usable.
    bool open(const std::wstring& path);
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::int32_t block) override;

    System::File videoHandle;
    System::File audioHandle;
    std::vector<VideoEntry> videoIndex;
    std::vector<AudioEntry> audioIndex;
    Media::VideoDecompressor videoDecompressor;
    Media::AudioDecompressor audioDecompressor;
    // The layout of the frames handed to the conversion: the decoder's output or the file's own.
    Media::BitmapInfoHeader outputFormat;
    std::uint32_t videoHandler = 0;
    std::int32_t lastFrame = -256;
    std::int32_t blockAlign = 0;
    std::int32_t indexBlocks = 0;
    std::uint32_t audioRate = 0;
    std::uint32_t audioScale = 0;
    std::uint32_t audioLength = 0;
    std::size_t audioChunkCursor = 0;
    std::int32_t lastBlock = -256;
    bool audioDecoded = false;
    bool topDown = false;
    bool usesCodec = false;

private:
    bool openVideo(System::File& file);
    bool openAudio();
    void fillBlack(std::uint8_t* bytes, std::uint32_t size) const;
};

}  // namespace Plugin
