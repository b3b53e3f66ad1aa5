#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "core/AlignedBuffer.h"

namespace Platform::Audio {
class VoiceEngine;
class MasteringVoice;
class SourceVoice;
}  // namespace Platform::Audio

namespace Media {

// The single audio output: one device, one source voice and the queue of blocks
// of interleaved float stereo frames it plays. Playback faster than real time
// shortens each block by overlap-adding windows of it, so that the pitch stays.
// Interface thread only.
class XAudio2Service {
public:
    XAudio2Service();
    ~XAudio2Service();
    XAudio2Service(const XAudio2Service&) = delete;
    XAudio2Service& operator=(const XAudio2Service&) = delete;

    void initialize();
    // Failures are logged and leave no voices: playback then runs silent.
    void createPlayer(std::uint32_t sampleRate, double speed);
    void releasePlayer();
    void play();
    void stop();
    // Percent; 100 plays the samples unchanged.
    void setVolume(std::int32_t percent);
    void submitBuffer(std::unique_ptr<System::AlignedBuffer> block);
    void reclaimBuffers();
    void clearBuffer();
    // The scrub sound; the block is always consumed.
    void playContinue(std::int32_t volume, std::uint32_t sampleRate, std::unique_ptr<System::AlignedBuffer> block);

    bool hasSourceVoice() const { return sourceVoice != nullptr; }
    bool isPlaying() const { return playing; }
    std::uint32_t getQueueCount() const { return static_cast<std::uint32_t>(queue.size()); }
    std::uint32_t getQueuedBytes() const { return queuedBytes; }
    std::uint32_t getSegmentFrames() const { return segmentFrames; }
    bool isStretching() const { return stretching; }
    std::int32_t getSampleRate() const { return sampleRate; }
    Platform::Audio::SourceVoice* getSourceVoice() const { return sourceVoice.get(); }

    // The stretch on its own: the block's frames shortened to the speed set by
    // createPlayer; frames of an unfinished segment wait for the next block.
    std::unique_ptr<System::AlignedBuffer> stretch(std::unique_ptr<System::AlignedBuffer> block);

private:
    void setStretchState(std::uint32_t sampleRate, double speed);
    void overlapAdd(float* output, std::uint32_t gathered);

    std::deque<std::unique_ptr<System::AlignedBuffer>> queue;
    std::uint32_t queuedBytes = 0;
    std::uint32_t segmentFrames = 0;
    double stride = 0.0;
    double phase = 0.0;
    std::uint32_t fill = 0;
    System::AlignedBuffer work;
    bool stretching = false;
    bool playing = false;
    std::unique_ptr<Platform::Audio::VoiceEngine> engine;
    std::unique_ptr<Platform::Audio::MasteringVoice> masteringVoice;
    std::unique_ptr<Platform::Audio::SourceVoice> sourceVoice;
    std::int32_t sampleRate = 0;
    std::int32_t volume = -1;
};

}  // namespace Media
