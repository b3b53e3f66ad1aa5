// The WAV reader. Property: a file that opens reports one or two channels and
// a usable rate, and every block read, also past the end, holds one second.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "core/CacheService.h"
#include "media/AudioBuffer.h"
#include "plugin/WaveFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and never deleted, so it outlives each reader and block below.
    static Cache::CacheService* buffers = [] {
        Fuzz::listenToLog();
        return new Cache::CacheService();
    }();
    (void)buffers;
    const auto input = Fuzz::workFolder() / "input.wav";
    Fuzz::writeFile(input, data, size);

    Plugin::WaveFileReader reader;
    const auto file = reader.createInputFile(input.wstring(), 0);
    // A file the reader refuses is an accepted outcome, not a failure.
    if (!file) {
        return 0;
    }
    if (file->flags != Plugin::InputFile::HasAudio || file->channelCount < 1 || file->channelCount > 2
        || file->sampleRate <= 0 || file->audioSampleCount <= 0) {
        Fuzz::fail("an opened file has one or two channels, a rate and samples",
                   std::to_string(file->channelCount), std::to_string(file->sampleRate));
    }
    // Blocks last one second, so this number lies past the data: 100000 samples at 44100 fill
    // blocks 0 to 2 and give 2 + 1 = 3.
    const std::int64_t blocks = file->audioSampleCount / file->sampleRate + 1;
    // Block 0 comes again after block 1 to cover a step backwards; the cap keeps the last number
    // within 32 bits.
    for (std::int32_t block : {0, 1, 0, static_cast<std::int32_t>(std::min<std::int64_t>(blocks, 1 << 20))}) {
        std::shared_ptr<Media::AudioBlockBuffer> audio;
        try {
            audio = file->readAudio(block);
        } catch (const std::exception& e) {
            Fuzz::refused(e);
            // A block that throws does not end the run; the remaining ones are still read.
            continue;
        }
        if (!audio || audio->sampleCount != file->sampleRate) {
            Fuzz::fail("a block holds one second", std::to_string(audio ? audio->sampleCount : -1),
                       std::to_string(file->sampleRate));
        }
    }
    return 0;
}
