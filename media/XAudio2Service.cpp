/*
 * Plays blocks of stereo float frames through one source voice, optionally shortening them first.
 * `createPlayer` sets the speed and the voices, `submitBuffer` passes each block through `stretch`
 * when needed and queues it, and `reclaimBuffers` frees the blocks the voice has finished.
 * `playContinue` does all of this in one call at normal speed. Without a source voice, play, stop,
 * volume and submit calls return at once, so a failed setup leads to silence.
 */
#include "media/XAudio2Service.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "core/Exception.h"
#include "core/Log.h"
#include "platform/audio/VoiceEngine.h"

namespace Media {

namespace {

// One frame is a left and a right float, 4 bytes each.
constexpr std::uint32_t kFrameBytes = 8;

std::uint32_t nearest(double value)
{
    return static_cast<std::uint32_t>(std::lround(value));
}

}  // namespace

XAudio2Service::XAudio2Service() = default;

XAudio2Service::~XAudio2Service()
{
    // An exception leaving a destructor would end the program. The voices are released before the
    // engine they were created from.
    try {
        releasePlayer();
    } catch (const std::exception&) {
        // Already logged when it was built; nothing more can be done at exit.
    }
    engine.reset();
}

void XAudio2Service::initialize()
{
    if (engine) {
        return;
    }
    System::checkHResult(Platform::Audio::VoiceEngine::create(engine), "XAudio2Create", "Media::XAudio2Service::initialize");
}

void XAudio2Service::setStretchState(std::uint32_t rate, double speed)
{
    if (speed == 1.0) {
        stretching = false;
        return;
    }
    stretching = true;
    // A segment is 40 ms of output: 1920 frames at 48000 Hz. At speed 2 the stride is 3840, so
    // that many input frames become one segment.
    segmentFrames = rate * 40 / 1000;
    stride = segmentFrames * speed;
    phase = 0.0;
    fill = 0;
    // `phase` carries over less than one frame, so a run can reach the stride rounded up; the
    // extra 1.0 makes room for it.
    work.allocMemory(kFrameBytes * nearest(stride + 1.0));
}

void XAudio2Service::createPlayer(std::uint32_t rate, double speed)
{
    setStretchState(rate, speed);
    const char* place = "Media::XAudio2Service::createPlayer";
    try {
        initialize();
        // An existing voice is kept: it is stopped and emptied so that old sound does not run into
        // the new playback, and only a changed rate is passed on.
        if (sourceVoice) {
            stop();
            clearBuffer();
            if (static_cast<std::int32_t>(rate) != sampleRate) {
                sourceVoice->setSampleRate(rate);
                sampleRate = static_cast<std::int32_t>(rate);
            }
            return;
        }
        releasePlayer();
        System::checkHResult(Platform::Audio::MasteringVoice::create(*engine, rate, masteringVoice),
                             "xaudio2->CreateMasteringVoice", place);
        System::checkHResult(Platform::Audio::SourceVoice::create(*masteringVoice, rate, sourceVoice),
                             "xaudio2->CreateSourceVoice", place);
        sampleRate = static_cast<std::int32_t>(rate);
    } catch (const std::exception&) {
        System::Log::warn(place, "audio player initialize failed.");
        // Removes whatever was created before the failure, so a mastering voice is not left
        // without its source voice.
        releasePlayer();
    }
}

void XAudio2Service::releasePlayer()
{
    stop();
    clearBuffer();
    // The source voice was created on the mastering voice, so it goes first.
    sourceVoice.reset();
    masteringVoice.reset();
    // No percentage from 0 to 100 equals -1, so the next `setVolume` reaches a new voice instead
    // of being skipped as unchanged.
    volume = -1;
}

void XAudio2Service::play()
{
    if (!sourceVoice || playing) {
        return;
    }
    playing = true;
    System::Log::info("Media::XAudio2Service::play", "start audio player");
    System::checkHResult(sourceVoice->start(), "sourceVoice->Start", "Media::XAudio2Service::play");
}

void XAudio2Service::stop()
{
    if (!sourceVoice || !playing) {
        return;
    }
    playing = false;
    System::Log::info("Media::XAudio2Service::stop", "stop audio player");
    System::checkHResult(sourceVoice->stop(), "sourceVoice->Stop", "Media::XAudio2Service::stop");
}

void XAudio2Service::setVolume(std::int32_t percent)
{
    if (!sourceVoice || percent == volume) {
        return;
    }
    volume = percent;
    System::checkHResult(sourceVoice->setVolume(static_cast<float>(std::clamp(percent, 0, 100) / 100.0)),
                         "sourceVoice->SetVolume", "Media::XAudio2Service::setVolume");
}

void XAudio2Service::submitBuffer(std::unique_ptr<System::AlignedBuffer> block)
{
    if (!sourceVoice || !block) {
        return;
    }
    // Finished blocks are freed on each submit, which keeps the queue from growing during
    // playback.
    reclaimBuffers();
    if (stretching) {
        block = stretch(std::move(block));
        // A block too short to complete a segment yields nothing to play; its frames wait in
        // `work` for the next block.
        if (block->size == 0) {
            return;
        }
    }
    // Taken before the move, which empties `block`; the samples stay where they are, owned by the
    // queue while the voice reads them.
    const float* frames = block->as<float>();
    const std::uint32_t bytes = block->size;
    queue.push_back(std::move(block));
    queuedBytes += bytes;
    const Platform::Os::HResult hr = sourceVoice->submit(frames, bytes);
    if (hr < 0) {
        // The voice does not hold it, so the queue must not either.
        queuedBytes -= queue.back()->size;
        queue.pop_back();
        System::checkHResult(hr, "sourceVoice->SubmitSourceBuffer", "Media::XAudio2Service::submitBuffer");
    }
}

void XAudio2Service::reclaimBuffers()
{
    const std::uint32_t held = sourceVoice ? sourceVoice->getQueuedCount() : 0;
    // Blocks play in order, so the surplus is at the front: with 5 in the queue and 2 held by the
    // voice, the first 3 are freed. Without a voice all are freed.
    while (held < queue.size()) {
        queuedBytes -= queue.front()->size;
        queue.pop_front();
    }
}

void XAudio2Service::clearBuffer()
{
    if (sourceVoice) {
        // The voice lets go of its buffers before the queue frees their memory.
        System::checkHResult(sourceVoice->flush(), "sourceVoice->FlushSourceBuffers",
                             "Media::XAudio2Service::clearBuffer");
    }
    queue.clear();
    queuedBytes = 0;
}

void XAudio2Service::playContinue(std::int32_t newVolume, std::uint32_t rate,
                                  std::unique_ptr<System::AlignedBuffer> block)
{
    setStretchState(rate, 1.0);
    try {
        initialize();
        if (sourceVoice) {
            if (static_cast<std::int32_t>(rate) != sampleRate) {
                sourceVoice->setSampleRate(rate);
                sampleRate = static_cast<std::int32_t>(rate);
            }
            // With two or more blocks waiting, the new one is dropped, so the scrub sound does not
            // fall behind the position.
            if (sourceVoice->getQueuedCount() > 1) {
                return;
            }
        } else {
            // `createPlayer` handles its own failure, in which case the three calls below find no
            // voice and do nothing.
            createPlayer(rate, 1.0);
        }
        setVolume(newVolume);
        submitBuffer(std::move(block));
        play();
    } catch (const std::exception&) {
        System::Log::warn("Media::XAudio2Service::playContinue", "audio player initialize failed.");
        releasePlayer();
    }
}

std::unique_ptr<System::AlignedBuffer> XAudio2Service::stretch(std::unique_ptr<System::AlignedBuffer> block)
{
    const std::uint32_t n = block->size / kFrameBytes;
    // An upper bound, as frames left from earlier blocks can complete one more segment. With a
    // stride of 3840, 48000 frames make 12.5 + 1, rounded to 14, though at most 13 are written.
    const std::uint32_t segments = nearest(n / stride + 1.0);
    auto output = std::make_unique<System::AlignedBuffer>();
    output->allocMemory(segments * segmentFrames * kFrameBytes);
    // `overlapAdd` adds to what is there, so the output must start at zero.
    std::memset(output->data, 0, output->size);
    const float* in = block->as<float>();
    float* gathered = work.as<float>();
    float* out = output->as<float>();
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        gathered[2 * fill] = in[2 * i];
        gathered[2 * fill + 1] = in[2 * i + 1];
        ++fill;
        phase += 1.0;
        if (phase >= stride) {
            // Subtracting keeps the fraction, so run lengths average out to the stride: a stride
            // of 3.5 gives runs of 4 and 3 frames in turn.
            phase -= stride;
            overlapAdd(out + std::size_t(written) * 2, fill);
            written += segmentFrames;
            fill = 0;
        }
    }
    output->size = written * kFrameBytes;
    return output;
}

// Blends `c` gathered frames into one segment by crossfading m + 1 windows, each one segment long
// and spread evenly from the start of the run to its end. For 3840 frames and a length of 1920, m
// is 1: the windows start at 0 and 1920, and the first fades into the second. Samples are not
// resampled, which keeps the pitch.
void XAudio2Service::overlapAdd(float* output, std::uint32_t c)
{
    const std::uint32_t length = segmentFrames;
    const float* gathered = work.as<float>();
    const std::uint32_t m = c == 0 ? 0 : (c - 1) / length;
    if (m == 0) {
        // Too few frames for two windows: the run is copied as it is.
        std::memcpy(output, gathered, std::size_t(std::min(c, length)) * kFrameBytes);
        return;
    }
    const float step = static_cast<float>(m) / static_cast<float>(length);
    for (std::uint32_t j = 0; j <= m; ++j) {
        const std::uint32_t offset = static_cast<std::uint32_t>(std::uint64_t(c - length) * j / m);
        const float* window = gathered + std::size_t(offset) * 2;
        // Only frames within one window spacing of j carry weight.
        const std::uint32_t first = j == 0 ? 0 : static_cast<std::uint32_t>(double(j - 1) * length / m);
        const std::uint32_t reach = static_cast<std::uint32_t>(double(j + 1) * length / m) + 1;
        const std::uint32_t last = std::min(length, reach);
        for (std::uint32_t k = first; k < last; ++k) {
            // The weight is a triangle peaking at k = j * length / m, and neighbouring windows sum
            // to 1. With m = 1 and length 1920, frame 480 takes 0.75 of window 0 and 0.25 of
            // window 1.
            const float weight = 1.0f - std::min(std::fabs(static_cast<float>(k) * step - static_cast<float>(j)), 1.0f);
            output[2 * k] += weight * window[2 * k];
            output[2 * k + 1] += weight * window[2 * k + 1];
        }
    }
}

}  // namespace Media
