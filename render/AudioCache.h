#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/MediaCacheKey.h"
#include "render/PreLoadCache.h"

namespace Media {
class AudioBuffer;
class AudioBlockBuffer;
}  // namespace Media

namespace Cache {

// A sample index at a target rate.
struct AudioPosition {
    std::int64_t sample = 0;
    std::int32_t rate = 0;
};

// Where a read starts inside the source's one-second blocks.
struct AudioReadStart {
    std::int64_t effectiveRate = 0;
    std::int64_t block = 0;
    std::int64_t sampleInBlock = 0;
    std::int64_t remainder = 0;
    bool reverse = false;
};

// The effective rate and the start of a read; sourceRate must not be 0.
AudioReadStart computeAudioReadStart(std::int32_t sourceRate, AudioPosition position, double offset, double speed);

using AudioStore = System::PreLoadStore<AudioCacheKey, Media::AudioBlockBuffer, MediaCacheKeyHash>;

// One-second blocks of decoded audio, limited by "AudioCacheSize" of the "Cache" section.
class AudioCache : public System::StoredPreLoadCache<AudioStore> {
public:
    // Block source of `resample`: the block or empty.
    using BlockSource = std::function<std::shared_ptr<Media::AudioBlockBuffer>(std::int64_t block)>;

    AudioCache();
    ~AudioCache() override;

    // Two channels of `count` samples at the position's rate; empty when the
    // source has no audio. Missing blocks read as silence.
    std::unique_ptr<Media::AudioBuffer> getAudio(const std::wstring& path, std::int32_t track, AudioPosition position,
                                                 std::int32_t count, double offset, double speed);
    void preLoad(const std::wstring& path, std::int32_t track, AudioPosition position, std::int32_t count,
                 double offset, double speed);
    void removeSceneEntries();
    // Blocks until block `block` of a file is read (the waveform build reads so); a scene's
    // block only when it is stored.
    std::shared_ptr<Media::AudioBlockBuffer> getBlock(const std::wstring& name, std::int32_t block);

    // Fills `output` (two channels, `count` samples) from the blocks.
    static void resample(Media::AudioBuffer& output, std::int32_t count, const AudioReadStart& start,
                         std::int64_t targetRate, std::int64_t sourceRate, const BlockSource& blocks);

private:
    Store::Loader makeBlockLoader(const std::wstring& name, std::int32_t block);
    std::int32_t sourceRate(const std::wstring& name);

};

}  // namespace Cache
