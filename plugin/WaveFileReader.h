#pragma once

#include <cstdint>
#include <vector>

#include "core/File.h"
#include "media/AudioDecompressor.h"
#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"

namespace Plugin {

// RIFF WAVE files: integer PCM and float read directly, other formats decoded to 16-bit PCM.
class WaveFileReader : public InputPlugin {
public:
    WaveFileReader();
    std::shared_ptr<InputFile> createInputFile(const std::wstring& path, std::int32_t track) override;

    class WavFileInput : public InputFile {
    public:
        WavFileInput();
        ~WavFileInput() override;
        // True when usable audio remains.
        bool open(const std::wstring& path);
        std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::int32_t block) override;

        System::File audioHandle;
        // The "fmt " chunk as stored; the tag of an extensible PCM or float sub-format is taken as 1 or 3.
        std::vector<std::uint8_t> format;
        std::uint16_t formatTag = 0;
        std::uint64_t dataStart = 0;
        std::uint64_t dataSize = 0;
        std::int32_t blockAlign = 0;
        // Samples a channel in one block: 1 for PCM and float; 0 when the format does not tell.
        std::int32_t samplesPerBlock = 0;
        // Set only for compressed formats.
        std::unique_ptr<Media::AudioDecompressor> decompressor;
        // Where the next sequential decode continues in the data.
        std::uint64_t nextSourcePosition = 0;
        std::int32_t lastBlock = -256;

    private:
        // -1 when the format's own block length disagrees with its block alignment.
        std::int32_t blockSamples() const;
        void readDecoded(std::int32_t block, std::uint8_t* out, std::uint32_t needed);

        // Raises on structural errors; false when the file holds no usable audio.
        bool parse(const std::wstring& path);
    };
};

}  // namespace Plugin
