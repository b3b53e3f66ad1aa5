/*
 * Plays queued blocks of stereo float samples through an SDL device. The device's callback pulls
 * from the single source voice attached to a mastering voice, either by direct copy or through a
 * rate converter. Callers change the source's state under the device lock, which also keeps the
 * callback out, so the two do not meet halfway. The mastering voice has to outlive its source
 * voice, whose methods and destructor lock the master's device.
 */
#include "platform/audio/VoiceEngine.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>

namespace Platform::Audio {

namespace {

constexpr int kChannels = 2;
// Two channels of four-byte floats.
constexpr int kFrameBytes = 8;
// About 20 ms at 48 kHz: short enough for scrubbing.
constexpr Uint16 kDeviceFrames = 1024;
// Input frames handed to the rate converter at a time.
constexpr std::uint32_t kConvertChunkFrames = 4096;

HResult sdlFailure()
{
    // SDL gives text only; the caller's error names the call.
    return Os::kFail;
}

// Holds the device's lock, which its callback also runs under.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

// Count and read position are in frames. The samples are not copied, so the submitter's memory
// must stay valid until the block has left the queue.
struct Block {
    const float* frames;
    std::uint32_t count;
    std::uint32_t read;
};

}  // namespace

struct SourceVoice::State {
    std::deque<Block> blocks;
    std::uint32_t sampleRate = 0;
    float volume = 1.0f;
    bool playing = false;
    // Null while the source rate equals the device rate.
    SDL_AudioStream* stream = nullptr;

    ~State()
    {
        if (stream != nullptr) {
            SDL_FreeAudioStream(stream);
        }
    }

    void dropFront()
    {
        blocks.pop_front();
    }

    // Frames of the queue straight into the output.
    int copyDirect(float* out, int frames)
    {
        int done = 0;
        while (done < frames && !blocks.empty()) {
            Block& block = blocks.front();
            // Takes what the block still has or what the output still needs, whichever is less.
            // With 300 frames left and 1024 wanted it copies 300, drops the block and looks for
            // 724 in the next.
            const std::uint32_t n = std::min<std::uint32_t>(block.count - block.read, std::uint32_t(frames - done));
            std::memcpy(out + std::size_t(done) * kChannels, block.frames + std::size_t(block.read) * kChannels,
                        std::size_t(n) * kFrameBytes);
            block.read += n;
            done += static_cast<int>(n);
            if (block.read == block.count) {
                dropFront();
            }
        }
        return done;
    }

    // Frames through the rate converter; the queue feeds it as it runs dry.
    int copyConverted(float* out, int frames)
    {
        // In bytes, as SDL's stream counts: 1024 frames are 8192.
        const int wanted = frames * kFrameBytes;
        while (SDL_AudioStreamAvailable(stream) < wanted && !blocks.empty()) {
            Block& block = blocks.front();
            const std::uint32_t n = std::min(block.count - block.read, kConvertChunkFrames);
            if (SDL_AudioStreamPut(stream, block.frames + std::size_t(block.read) * kChannels,
                                   static_cast<int>(n * kFrameBytes))
                != 0) {
                // The read position has not moved, so the next callback offers the same frames
                // again.
                break;
            }
            block.read += n;
            if (block.read == block.count) {
                dropFront();
            }
        }
        if (blocks.empty() && SDL_AudioStreamAvailable(stream) < wanted) {
            // The end of the queue: let the converter's tail out.
            SDL_AudioStreamFlush(stream);
        }
        const int got = SDL_AudioStreamGet(stream, out, wanted);
        // SDL answers with bytes, or a negative number on failure, which counts as no frames.
        return got > 0 ? got / kFrameBytes : 0;
    }

    void render(float* out, int frames)
    {
        // The queue is left untouched, so playback resumes at the same frame.
        if (!playing) {
            return;
        }
        const int done = stream != nullptr ? copyConverted(out, frames) : copyDirect(out, frames);
        if (volume != 1.0f) {
            // Scales only the samples just written, two per frame; the rest of the buffer is
            // already silent.
            for (int i = 0; i < done * kChannels; ++i) {
                out[i] *= volume;
            }
        }
    }
};

struct MasteringVoice::Impl {
    SDL_AudioDeviceID device = 0;
    std::uint32_t sampleRate = 0;
    SourceVoice::State* source = nullptr;

    static void callback(void* user, Uint8* stream, int length)
    {
        auto* self = static_cast<Impl*>(user);
        // Silence first: a missing, stopped or drained source writes less than the whole buffer or
        // nothing.
        std::memset(stream, 0, static_cast<std::size_t>(length));
        if (self->source != nullptr) {
            self->source->render(reinterpret_cast<float*>(stream), length / kFrameBytes);
        }
    }
};

int startAudioSubsystem()
{
    // The hint has to be set before SDL starts, and keeps SDL from installing its own interrupt
    // and termination handlers. SDL counts the starts of a subsystem, so each successful call
    // needs one matching quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO);
}

HResult VoiceEngine::create(std::unique_ptr<VoiceEngine>& engine)
{
    if (startAudioSubsystem() != 0) {
        return sdlFailure();
    }
    // Made only after a successful start, because the destructor quits the subsystem once. An
    // engine being replaced quits after the new start, so the count does not fall to zero in
    // between.
    engine.reset(new VoiceEngine());
    return Os::kOk;
}

VoiceEngine::~VoiceEngine()
{
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MasteringVoice::MasteringVoice() : impl_(std::make_unique<Impl>()) {}

HResult MasteringVoice::create(VoiceEngine&, std::uint32_t sampleRate, std::unique_ptr<MasteringVoice>& voice)
{
    std::unique_ptr<MasteringVoice> made(new MasteringVoice());
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(sampleRate);
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kDeviceFrames;
    want.callback = &Impl::callback;
    // The callback gets the heap-allocated Impl, whose address stays the same when ownership of
    // the voice moves to the caller.
    want.userdata = made->impl_.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the device itself, the callback always sees float stereo.
    made->impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (made->impl_->device == 0) {
        return sdlFailure();
    }
    made->impl_->sampleRate = sampleRate;
    // The device opens paused. Until a source attaches, the callback delivers silence.
    SDL_PauseAudioDevice(made->impl_->device, 0);
    voice = std::move(made);
    return Os::kOk;
}

MasteringVoice::~MasteringVoice()
{
    if (impl_->device != 0) {
        // Closing ends the callback before the Impl it reads is freed.
        SDL_CloseAudioDevice(impl_->device);
    }
}

std::uint32_t MasteringVoice::getSampleRate() const
{
    return impl_->sampleRate;
}

SourceVoice::SourceVoice(MasteringVoice& master) : master_(master), state_(std::make_unique<State>()) {}

HResult SourceVoice::create(MasteringVoice& master, std::uint32_t sampleRate, std::unique_ptr<SourceVoice>& voice)
{
    std::unique_ptr<SourceVoice> made(new SourceVoice(master));
    // Declared after the new voice and therefore released before it: on an early return that
    // voice's destructor takes the lock itself.
    DeviceLock lock(master.impl_->device);
    // A mastering voice feeds from one source at a time; a second is refused until the first is
    // destroyed.
    if (master.impl_->source != nullptr) {
        return Os::kInvalidArgument;
    }
    const HResult hr = made->setSampleRateLocked(sampleRate);
    if (hr < 0) {
        return hr;
    }
    // Attached only once the rate is set, so the callback meets a source that is ready to render.
    master.impl_->source = made->state_.get();
    voice = std::move(made);
    return Os::kOk;
}

SourceVoice::~SourceVoice()
{
    DeviceLock lock(master_.impl_->device);
    // A voice refused by create is destroyed too, and must not detach the one that is playing.
    if (master_.impl_->source == state_.get()) {
        master_.impl_->source = nullptr;
    }
}

HResult SourceVoice::start()
{
    DeviceLock lock(master_.impl_->device);
    state_->playing = true;
    return Os::kOk;
}

HResult SourceVoice::stop()
{
    DeviceLock lock(master_.impl_->device);
    state_->playing = false;
    return Os::kOk;
}

HResult SourceVoice::setVolume(float volume)
{
    DeviceLock lock(master_.impl_->device);
    state_->volume = volume;
    return Os::kOk;
}

float SourceVoice::getVolume() const
{
    DeviceLock lock(master_.impl_->device);
    return state_->volume;
}

HResult SourceVoice::setSampleRate(std::uint32_t sampleRate)
{
    DeviceLock lock(master_.impl_->device);
    return setSampleRateLocked(sampleRate);
}

// The caller holds the device lock. Equal rates need no converter and select the direct copy; at
// 44100 on a 48000 device, 1024 output frames use up about 941 queued ones.
HResult SourceVoice::setSampleRateLocked(std::uint32_t sampleRate)
{
    if (sampleRate == 0) {
        return Os::kInvalidArgument;
    }
    State& state = *state_;
    SDL_AudioStream* stream = nullptr;
    const std::uint32_t deviceRate = master_.impl_->sampleRate;
    if (sampleRate != deviceRate) {
        stream = SDL_NewAudioStream(AUDIO_F32SYS, kChannels, static_cast<int>(sampleRate), AUDIO_F32SYS, kChannels,
                                    static_cast<int>(deviceRate));
        // The new converter is made before the old one is freed, so a failure leaves the voice
        // playing as before.
        if (stream == nullptr) {
            return sdlFailure();
        }
    }
    if (state.stream != nullptr) {
        // Frames still inside the old converter are discarded; blocks in the queue keep their read
        // position.
        SDL_FreeAudioStream(state.stream);
    }
    state.stream = stream;
    state.sampleRate = sampleRate;
    return Os::kOk;
}

HResult SourceVoice::submit(const float* frames, std::uint32_t bytes)
{
    // Bytes beyond the last whole frame are ignored: 20 bytes make 2 frames. Less than one frame
    // succeeds without queueing.
    const std::uint32_t count = bytes / kFrameBytes;
    if (count == 0) {
        return Os::kOk;
    }
    DeviceLock lock(master_.impl_->device);
    // Only the pointer is kept. The caller may reuse the memory once the queued count shows the
    // block is gone, or after a flush.
    state_->blocks.push_back(Block{frames, count, 0});
    return Os::kOk;
}

std::uint32_t SourceVoice::getQueuedCount() const
{
    DeviceLock lock(master_.impl_->device);
    // A partly read block still counts. With a converter, a block leaves the queue once fed in,
    // possibly before its last frames are heard.
    return static_cast<std::uint32_t>(state_->blocks.size());
}

HResult SourceVoice::flush()
{
    DeviceLock lock(master_.impl_->device);
    state_->blocks.clear();
    if (state_->stream != nullptr) {
        // The converter holds frames from blocks already dropped, which would otherwise sound
        // ahead of the next submission. Volume and playing state are kept.
        SDL_AudioStreamClear(state_->stream);
    }
    return Os::kOk;
}

}  // namespace Platform::Audio
