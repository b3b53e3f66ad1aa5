#pragma once

#include <cstdint>
#include <memory>

#include "platform/os/ErrorCode.h"

namespace Platform::Audio {

using Os::HResult;

class SourceVoice;

// Starts SDL's audio subsystem (0 on success, as SDL answers) without the TERM and INT
// handlers SDL would install: they swallow the signals into an event queue nobody reads.
int startAudioSubsystem();

// SDL's audio subsystem, started while an engine lives.
class VoiceEngine {
public:
    // kFail (and the reason in the last error text) when no audio driver starts.
    static HResult create(std::unique_ptr<VoiceEngine>& engine);
    ~VoiceEngine();
    VoiceEngine(const VoiceEngine&) = delete;
    VoiceEngine& operator=(const VoiceEngine&) = delete;

private:
    VoiceEngine() = default;
};

// The one output device, opened for float stereo at a rate; it runs from its
// opening and plays silence while its source voice is stopped or empty.
class MasteringVoice {
public:
    static HResult create(VoiceEngine& engine, std::uint32_t sampleRate, std::unique_ptr<MasteringVoice>& voice);
    ~MasteringVoice();
    MasteringVoice(const MasteringVoice&) = delete;
    MasteringVoice& operator=(const MasteringVoice&) = delete;

    std::uint32_t getSampleRate() const;

    struct Impl;

private:
    MasteringVoice();
    friend class SourceVoice;
    std::unique_ptr<Impl> impl_;
};

// A queue of blocks of interleaved float stereo frames. The device reads each
// block in place, so a block must stay alive until the voice no longer holds it.
class SourceVoice {
public:
    static HResult create(MasteringVoice& master, std::uint32_t sampleRate, std::unique_ptr<SourceVoice>& voice);
    ~SourceVoice();
    SourceVoice(const SourceVoice&) = delete;
    SourceVoice& operator=(const SourceVoice&) = delete;

    HResult start();
    HResult stop();
    // A linear amplitude factor.
    HResult setVolume(float volume);
    float getVolume() const;
    // A new rate keeps the queued blocks.
    HResult setSampleRate(std::uint32_t sampleRate);
    HResult submit(const float* frames, std::uint32_t bytes);
    // Blocks not fully read yet.
    std::uint32_t getQueuedCount() const;
    // Drops every block.
    HResult flush();

    struct State;

private:
    explicit SourceVoice(MasteringVoice& master);
    HResult setSampleRateLocked(std::uint32_t sampleRate);
    MasteringVoice& master_;
    std::unique_ptr<State> state_;
};

}  // namespace Platform::Audio
