#include "core/CacheService.h"

namespace Cache {

WorkBuffer* videoInputBuffer = nullptr;
WorkBuffer* audioInputBuffer = nullptr;
WorkBuffer* videoOutputBuffer = nullptr;
WorkBuffer* audioOutputBuffer = nullptr;

namespace {

CacheService::Builders& builders()
{
    static CacheService::Builders current;
    return current;
}

void publish(WorkBuffer*& slot, WorkBuffer& buffer)
{
    if (slot == nullptr) {
        slot = &buffer;
    }
}

void unpublish(WorkBuffer*& slot, WorkBuffer& buffer)
{
    if (slot == &buffer) {
        slot = nullptr;
    }
}

}  // namespace

void CacheService::setBuilders(Builders newBuilders)
{
    builders() = std::move(newBuilders);
}

CacheService::CacheService()
{
    publish(videoInputBuffer, videoInput_);
    publish(audioInputBuffer, audioInput_);
    publish(videoOutputBuffer, videoOutput_);
    publish(audioOutputBuffer, audioOutput_);
    const auto& make = builders();
    try {
        if (make.image) {
            imageCache_ = make.image();
        }
        if (make.audio) {
            audioCache_ = make.audio();
        }
        if (make.model) {
            modelCache_ = make.model();
        }
        if (make.waveform) {
            waveformCache_ = make.waveform();
        }
        if (make.vram && imageCache_) {
            vramCache_ = make.vram(*imageCache_);
        }
        if (make.iniFile) {
            iniFileCache_ = make.iniFile();
        }
    } catch (...) {
        releaseCaches();
        releaseBuffers();
        throw;
    }
}

CacheService::~CacheService()
{
    releaseCaches();
    releaseBuffers();
}

void CacheService::releaseCaches()
{
    iniFileCache_.reset();
    vramCache_.reset();
    waveformCache_.reset();
    modelCache_.reset();
    audioCache_.reset();
    imageCache_.reset();
}

void CacheService::releaseBuffers()
{
    unpublish(audioOutputBuffer, audioOutput_);
    unpublish(videoOutputBuffer, videoOutput_);
    unpublish(audioInputBuffer, audioInput_);
    unpublish(videoInputBuffer, videoInput_);
}

}  // namespace Cache
