/*
 * Builds the media caches through the core's hooks and keeps four work buffers reachable through
 * global pointers while their holder lives. The constructor publishes the buffers before it runs a
 * builder, so builders can already use them. Teardown runs in reverse: the caches go first, then
 * the pointers.
 */
#include "core/CacheService.h"

#include "core/CoreHooks.h"

namespace Cache {

WorkBuffer* videoInputBuffer = nullptr;
WorkBuffer* audioInputBuffer = nullptr;
WorkBuffer* videoOutputBuffer = nullptr;
WorkBuffer* audioOutputBuffer = nullptr;

namespace {

void publish(WorkBuffer*& slot, WorkBuffer& buffer)
{
    // The first holder wins: a second one leaves the taken slot alone, and unpublish clears only a
    // pointer to its own buffer.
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

CacheService::CacheService()
{
    publish(videoInputBuffer, videoInput_);
    publish(audioInputBuffer, audioInput_);
    publish(videoOutputBuffer, videoOutput_);
    publish(audioOutputBuffer, audioOutput_);
    const System::CoreHooks& make = System::coreHooks();
    try {
        if (make.makeImageCache) {
            imageCache_ = make.makeImageCache();
        }
        if (make.makeAudioCache) {
            audioCache_ = make.makeAudioCache();
        }
        if (make.makeModelCache) {
            modelCache_ = make.makeModelCache();
        }
        if (make.makeWaveformCache) {
            waveformCache_ = make.makeWaveformCache();
        }
        // Built from the image cache, so it comes after it and is left out when there is none.
        if (make.makeVramCache && imageCache_) {
            vramCache_ = make.makeVramCache(*imageCache_);
        }
        if (make.makeIniFileCache) {
            iniFileCache_ = make.makeIniFileCache();
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the global pointers must be
        // cleared here or they would outlive the buffers.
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
