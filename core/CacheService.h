#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/AlignedBuffer.h"

namespace Cache {

// The media caches belong to the render pipeline; the holder only owns them.
class ImageCache;
class AudioCache;
class ModelCache;
class WaveformCache;
class VramCache;
class IniFileCache;

// A shared work buffer of file input or output, used only under its own mutex.
// The audio buffers also describe their raw block: format tag (1 integer PCM,
// 3 float), sample count, bits per sample and channels.
struct WorkBuffer {
    System::AlignedBuffer bytes;
    std::uint32_t formatTag = 0;
    std::uint32_t sampleCount = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t channels = 0;
    std::mutex mutex;
};

// The published buffers, null while no holder exists.
extern WorkBuffer* videoInputBuffer;
extern WorkBuffer* audioInputBuffer;
extern WorkBuffer* videoOutputBuffer;
extern WorkBuffer* audioOutputBuffer;

// Holder of the six media caches and the four shared work buffers.
class CacheService {
public:
    // The render pipeline builds the caches through the core's hooks; a missing
    // builder leaves that cache out.
    CacheService();
    ~CacheService();
    CacheService(const CacheService&) = delete;
    CacheService& operator=(const CacheService&) = delete;

    ImageCache* getImageCache() const { return imageCache_.get(); }
    AudioCache* getAudioCache() const { return audioCache_.get(); }
    ModelCache* getModelCache() const { return modelCache_.get(); }
    WaveformCache* getWaveformCache() const { return waveformCache_.get(); }
    VramCache* getVramCache() const { return vramCache_.get(); }
    IniFileCache* getIniFileCache() const { return iniFileCache_.get(); }

private:
    void releaseCaches();
    void releaseBuffers();

    WorkBuffer videoInput_;
    WorkBuffer audioInput_;
    WorkBuffer videoOutput_;
    WorkBuffer audioOutput_;
    std::shared_ptr<ImageCache> imageCache_;
    std::shared_ptr<AudioCache> audioCache_;
    std::shared_ptr<ModelCache> modelCache_;
    std::shared_ptr<WaveformCache> waveformCache_;
    std::shared_ptr<VramCache> vramCache_;
    std::shared_ptr<IniFileCache> iniFileCache_;
};

}  // namespace Cache
