/*
 * Plays a range of a scene by requesting frames and audio blocks from workers ahead of time,
 * queueing the results and releasing them against a clock. play fixes the range, buffer sizes and
 * clock; after that each timer tick requests more work, presents due frames, feeds the sound and
 * checks for the end. Worker callbacks append to the two queues, each guarded by its own lock, and
 * do nothing once playing_ is false. A buffered loop keeps its records and moves read indices over
 * them, while normal playback removes each record as it is used.
 */
#include "render/MoviePlayer.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <exception>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/Log.h"
#include "core/SettingService.h"
#include "media/AudioBuffer.h"
#include "media/ImageCapture.h"
#include "media/XAudio2Service.h"
#include "platform/audio/VoiceEngine.h"
#include "platform/os/Machine.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/RenderHooks.h"
#include "render/VideoRenderSection.h"

namespace Render {

namespace {

constexpr std::uint32_t kTickMilliseconds = 12;
// Longer than the 12 ms tick, so a frame just outside the window is normally met again by the next
// tick before it is due.
constexpr double kSpinWindow = 0.016;
constexpr int kRequestsPerTick = 4;
constexpr int kPresentsPerTick = 4;
constexpr std::uint32_t kMaxQueuedBlocks = 64;
// Ten seconds of 48 kHz float stereo.
constexpr std::uint32_t kMaxQueuedBytes = 3840000;
// Lead time in real seconds, before the speed factor is applied, in which the first frames and
// blocks can be rendered.
constexpr double kPreRoll = 0.333;
// Buffered-loop playback waits for its buffer; this is only the fallback.
constexpr double kBufferedPreRoll = 1800.0;

void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace

// The wait is a busy loop that occupies the calling thread, so targets should lie only
// milliseconds ahead.
PlayClockSource systemClockSource()
{
    PlayClockSource source;
    source.counter = &Platform::Os::performanceCounter;
    source.frequency = Platform::Os::performanceFrequency();
    source.spinUntil = [](std::int64_t target) {
        while (Platform::Os::performanceCounter() < target) {
            pause();
        }
    };
    return source;
}

// ---------------------------------------------------------------- PlayClock

MoviePlayer::PlayClock::PlayClock(PlayClockSource source) : source_(std::move(source)) {}

// Stores the counter value at which time 0 falls. With 10,000,000 counts a second, speed 2 and
// time 4, that is 20,000,000 counts ago, from which getTime yields 4 again. The speed must be set
// first, because the stored start depends on it.
void MoviePlayer::PlayClock::setTime(double time)
{
    start_.store(source_.counter() - static_cast<std::int64_t>(time / speed_ * static_cast<double>(source_.frequency)));
}

double MoviePlayer::PlayClock::getTime() const
{
    return static_cast<double>(source_.counter() - start_.load()) / static_cast<double>(source_.frequency) * speed_;
}

// Rounds up to a whole count, so that a spin does not end one count before the wanted time.
std::int64_t MoviePlayer::PlayClock::counterAt(double time) const
{
    return start_.load() + static_cast<std::int64_t>(std::ceil(time / speed_ * static_cast<double>(source_.frequency)));
}

void MoviePlayer::PlayClock::spinUntil(double time) const
{
    source_.spinUntil(counterAt(time));
}

// ---------------------------------------------------------------- MoviePlayer

MoviePlayer::MoviePlayer(Edit::EditService& edit, Media::XAudio2Service& audio,
                         std::unique_ptr<PlayerWorkers> workers, PlayClockSource clock)
    : edit_(edit), audio_(audio), workers_(std::move(workers)),
      storage_(section, Setting::getUserSettingStore()), clock_(std::move(clock))
{
    Event::EventService& events = *getEventService();
    const void* owner = getEventOwner();
    // A change of an object or of the current scene ends playback, leaving the position at the
    // frame last played.
    events.objectChangedListeners.subscribe(owner, [this](const std::shared_ptr<Edit::Object>&) { stop(false); });
    events.currentSceneListeners.subscribe(owner, [this](int) { stop(false); });
}

MoviePlayer::~MoviePlayer()
{
    // stop may rethrow a timer failure, and an exception that left the destructor would terminate
    // the program.
    try {
        stop(false);
    } catch (const std::exception& e) {
        System::Log::error("Render::MoviePlayer::~MoviePlayer", "%s", e.what());
    }
}

Edit::Scene* MoviePlayer::currentScene() const
{
    return edit_.getCurrentScene().get();
}

// At rate 30000 and scale 1001, frame 30 lies at 1.001 seconds. The cast comes first, so the
// product is formed in double and cannot overflow an integer.
double MoviePlayer::frameTime(std::int32_t frame) const
{
    return static_cast<double>(frame) * scale_ / rate_;
}

// The small addend makes up for rounding: a time that belongs to frame 30 may compute as
// 29.9999999999, which the cast would cut to 29.
std::int32_t MoviePlayer::clockFrame() const
{
    return static_cast<std::int32_t>(rate_ * clock_.getTime() / scale_ + 1e-9);
}

// Does nothing while already playing or without a current scene. playing_ is set only after the
// range, clock and audio player are ready, since the ticks and callbacks test it before they use
// them.
void MoviePlayer::play(std::int32_t mode, bool bufferedLoop)
{
    if (playing_) {
        return;
    }
    Edit::Scene* current = currentScene();
    if (current == nullptr) {
        return;
    }
    Edit::Scene* scene = current;
    // Other modes play the project's preview scene, yet the play position is still kept in the
    // current scene's view, where stop reads it back.
    if (mode != static_cast<std::int32_t>(RenderTaskType::EditPlayback)) {
        scene = edit_.findSceneOrThrow(edit_.project.previewSceneId).get();
    }
    // Every time below divides by the rate and its scale.
    checkSceneSettings(*scene);
    mode_ = mode;
    scene_ = scene;
    rate_ = scene->videoRate;
    scale_ = scene->videoScale;
    const std::int32_t lastFrame = scene->layers.lastFrame;
    std::int32_t speedSetting = 0;
    if (mode == static_cast<std::int32_t>(RenderTaskType::EditPlayback)) {
        const auto& view = scene->view;
        // The selection counts only when the setting is on and both of its ends are set; otherwise
        // playback runs from the cursor to the last frame.
        if (previewSelectRange != 0 && view.selectedFrameStart >= 0 && view.selectedFrameEnd >= 0) {
            startFrame_ = view.selectedFrameStart;
            endFrame_ = view.selectedFrameEnd;
        } else {
            startFrame_ = view.cursorFrame;
            endFrame_ = lastFrame;
        }
        speedSetting = speed;
    } else {
        startFrame_ = scene->view.previewFrame;
        endFrame_ = lastFrame;
        speedSetting = speedScene;
    }
    nextVideoFrame_ = nextAudioFrame_ = startFrame_;
    startTime_ = frameTime(startFrame_);
    endTime_ = frameTime(endFrame_);
    // A setting of 250 gives 2.5, and anything below 100 gives 1, so playback is not slowed.
    const double factor = std::clamp(speedSetting / 100.0, 1.0, 100.0);
    const double buffer = std::max(bufferTime, 0) / 1000.0;
    // With bufferTime 500 at 30 frames a second this is 15 video frames, while audio is buffered
    // for at least one second, here 30 blocks. Neither goes below 2, even when the setting is zero
    // or negative.
    videoBufferFrames_ = std::max(static_cast<std::int32_t>(rate_ * buffer / scale_ + 1e-9), 2);
    audioBufferFrames_ = std::max(static_cast<std::int32_t>(rate_ * std::max(buffer, 1.0) / scale_ + 1e-9), 2);
    bufferedLoop_ = showBuffering_ = bufferedLoop;
    initLevels();

    audio_.createPlayer(static_cast<std::uint32_t>(scene->audioRate), factor);
    audio_.setVolume(volume);

    clock_.setSpeed(factor);
    // The clock starts before the first frame's time. Multiplying by the factor keeps the real
    // lead the same: at speed 2 it starts 0.666 seconds early in scene time, which passes in 0.333
    // seconds. startClockIfReady can cut the wait short.
    clock_.setTime(startTime_ - (bufferedLoop ? kBufferedPreRoll : kPreRoll) * factor);
    workers_->setPlaybackFrame(0);

    timer_.setInterval(kTickMilliseconds);
    if (const auto& add = renderHooks().addWaitHandle) {
        add(timer_.getHandle(), [this] { onTimer(); });
    }

    playing_ = true;
    current->view.playFrame = startFrame_;
    current->view.playMode = mode;
    current->view.playing = true;

    getEventService()->playStateListeners.call(mode, true);
    if (const auto& cursor = renderHooks().setPlayCursor) {
        cursor(true);
    }
}

void MoviePlayer::stop(bool returnToStart)
{
    if (!playing_) {
        return;
    }
    // Cleared before anything else, so that worker callbacks that begin from here on return
    // without queueing, and a nested call of stop returns at once.
    playing_ = false;
    Edit::Scene* current = currentScene();
    if (current != nullptr) {
        current->view.playing = false;
    }
    const auto& hooks = renderHooks();
    if (hooks.removeWaitHandle) {
        hooks.removeWaitHandle(timer_.getHandle());
    }
    // A timer that cannot be cleared is reported, but only after the audio,
    // the workers and the queues have stopped too: raising at once left the
    // sound playing and the player's tasks queued.
    std::exception_ptr timerFailure;
    try {
        timer_.clear();
    } catch (...) {
        timerFailure = std::current_exception();
    }

    const auto mode = static_cast<RenderTaskType>(mode_.load());
    audio_.stop();
    // The workers are cancelled before the queues are emptied, because a result delivered
    // afterwards would stay in the queue for the next playback.
    workers_->cancelVideo(mode);
    workers_->cancelAudio(mode);
    {
        std::lock_guard lock(frameLock_);
        videoReadIndex_ = 0;
        frameQueue_.clear();
    }
    {
        std::lock_guard lock(audioLock_);
        audioReadIndex_ = 0;
        audioQueue_.clear();
    }
    clearLevels();
    audio_.clearBuffer();

    getEventService()->playStateListeners.call(static_cast<int>(mode), false);

    if (mode == RenderTaskType::EditPlayback) {
        if (current != nullptr) {
            // Playback moves playFrame and leaves cursorFrame alone, so the old cursor is still
            // there to return to.
            edit_.setCursorFrame(returnToStart ? current->view.cursorFrame : current->view.playFrame);
        }
    } else if (hooks.setScenePreviewFrame) {
        // scene_ is needed here for the preview's starting frame, so it is cleared only
        // afterwards.
        const std::int32_t frame = returnToStart ? (scene_ != nullptr ? scene_->view.previewFrame : 0)
                                                 : (current != nullptr ? current->view.playFrame : 0);
        hooks.setScenePreviewFrame(frame, 0);
    }
    scene_ = nullptr;

    if (hooks.setPlayCursor) {
        hooks.setPlayCursor(false);
    }
    if (hooks.setFooterStatus) {
        hooks.setFooterStatus(L"", std::nullopt, 0.0);
    }
    edit_.backupHistory.autoBackupProject();

    if (timerFailure) {
        std::rethrow_exception(timerFailure);
    }
}

void MoviePlayer::onTimer()
{
    updateFrames();
    updateAudio();
    // playing_ is tested again, since a listener called during updateFrames may have stopped the
    // player. The 0.05 seconds let the last frame stay visible: at 30 frames a second it lasts
    // about 0.033.
    if (playing_ && clock_.getTime() > endTime_ + 0.05) {
        if (restartLoop()) {
            return;
        }
        if (Edit::Scene* current = currentScene()) {
            current->view.playFrame = endFrame_;
        }
        stop(true);
        return;
    }
    showBufferingState();
}

void MoviePlayer::showBufferingState()
{
    if (!showBuffering_ || !playing_) {
        return;
    }
    const auto& setStatus = renderHooks().setFooterStatus;
    // Sound starts only once the clock reaches the start time, so it marks the end of buffering.
    // Clearing the flag makes the footer be emptied just once.
    if (audio_.isPlaying()) {
        showBuffering_ = false;
        if (setStatus) {
            setStatus(L"", std::nullopt, 0.0);
        }
        return;
    }
    double ratio = 0.0;
    {
        std::lock_guard lock(frameLock_);
        // A range shorter than the buffer can never fill it, so the smaller of the two is the
        // goal: for frames 0 to 10 and a buffer of 60, five queued frames show 50%. The lower
        // bound of 1 avoids dividing by zero for a single-frame range.
        const double wanted = std::min(std::max(endFrame_ - startFrame_, 1), videoBufferFrames_);
        ratio = std::min(static_cast<double>(frameQueue_.size()) / wanted, 1.0);
    }
    if (setStatus) {
        wchar_t extra[32];
        std::swprintf(extra, 32, L"(%3.1f%%)", ratio * 100.0);
        setStatus(L"バッファリング中", std::wstring(extra), ratio);
    }
}

void MoviePlayer::updateFrames()
{
    if (!playing_) {
        return;
    }
    {
        std::lock_guard lock(frameLock_);
        // Nothing is left to request, so a range shorter than the buffer can start without ever
        // filling it.
        if (nextVideoFrame_ > endFrame_) {
            startClockIfReady();
        } else {
            if (frameQueue_.size() >= static_cast<std::size_t>(videoBufferFrames_)) {
                startClockIfReady();
            }
            // Counts the free places, with tasks still waiting taken as filled: a buffer of 15
            // with 9 queued frames and 2 tasks leaves 4. The result may be negative, hence the
            // signed types, and then nothing is requested.
            const auto n = static_cast<std::int64_t>(videoBufferFrames_) - static_cast<std::int64_t>(frameQueue_.size()) -
                           static_cast<std::int64_t>(workers_->queuedVideoTasks());
            const auto mode = static_cast<RenderTaskType>(mode_.load());
            for (std::int64_t i = 0; i < std::min<std::int64_t>(n, kRequestsPerTick); ++i) {
                workers_->requestFrame(mode, scene_->id, nextVideoFrame_,
                                       [this](std::int32_t frame, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                           onFrameRendered(frame, image);
                                       });
                if (++nextVideoFrame_ > endFrame_) {
                    break;
                }
            }
        }
    }
    presentFrames();
}

// Handles up to four due frames a tick, which lets a late player catch up. The lock is taken anew
// for each pass, so a worker can append in between.
void MoviePlayer::presentFrames()
{
    for (int pass = 0; pass < kPresentsPerTick; ++pass) {
        std::lock_guard lock(frameLock_);
        if (videoReadIndex_ >= frameQueue_.size()) {
            return;
        }
        const std::int32_t frame = frameQueue_[videoReadIndex_].frame;
        const double due = frameTime(frame);
        const double now = clock_.getTime();
        if (due > now + kSpinWindow) {
            return;
        }
        Edit::Scene* current = currentScene();
        bool show = true;
        // A frame due within the window is waited for to the exact time. One whose successor is
        // already due is skipped if another is queued: at 30 frames a second, frame 30 is dropped
        // at 1.04 seconds when frame 31 is waiting. The last queued frame is shown however late,
        // so the picture keeps moving.
        if (due > now) {
            clock_.spinUntil(due);
        } else if (clock_.getTime() > frameTime(frame + 1) && frameQueue_.size() - videoReadIndex_ > 1) {
            show = false;
        }
        if (current != nullptr) {
            current->view.playFrame = frame;
        }
        if (show) {
            // Listeners run with frameLock_ held and before the record is removed, so
            // getPresentedFrame returns this very frame to them.
            getEventService()->frameRenderedListeners.call(mode_.load(), frame);
        }
        if (bufferedLoop_) {
            ++videoReadIndex_;
        } else {
            frameQueue_.pop_front();
        }
    }
}

// Ends the pre-roll early by moving the clock to the start time, once no video or audio task is
// waiting. Its callers hold frameLock_. After the start it has no effect, since the clock is then
// past the start time.
void MoviePlayer::startClockIfReady()
{
    if (clock_.getTime() >= startTime_ || workers_->queuedVideoTasks() != 0 || workers_->queuedAudioTasks() != 0) {
        return;
    }
    // A loop can repeat only what it has buffered, so the range shrinks to the last frame
    // requested: if 60 frames from 0 were requested, the end becomes 59. This also ends further
    // requests.
    if (bufferedLoop_) {
        endFrame_ = std::min(endFrame_, nextVideoFrame_ - 1);
        endTime_ = frameTime(endFrame_);
    }
    clock_.setTime(startTime_);
}

// Points into the queue, so it holds only until the record is popped or the queue is cleared. Null
// when no frame is left at the read index.
const MoviePlayer::FrameRecord* MoviePlayer::getPresentedFrame() const
{
    return videoReadIndex_ < frameQueue_.size() ? &frameQueue_[videoReadIndex_] : nullptr;
}

void MoviePlayer::onFrameRendered(std::int32_t frame, Media::RenderBuffer& image)
{
    onFrameArrived(frame, [&image](Media::ImageCapture& capture) { capture.capture(image); });
}

void MoviePlayer::onFrameArrived(std::int32_t frame, const std::function<void(Media::ImageCapture&)>& capture)
{
    if (!playing_) {
        return;
    }
    {
        std::lock_guard lock(frameLock_);
        const std::int32_t now = clockFrame();
        workers_->setPlaybackFrame(now);
        // A frame too far behind the clock is dropped before the costly copy: with the clock at
        // 50, frame 48 goes and 49 stays. An empty queue accepts any frame, so slow rendering
        // still shows something.
        if (frame + 1 < now && !frameQueue_.empty()) {
            return;
        }
    }
    // The copy to the CPU runs outside the lock, so that presenting never waits
    // for it; this thread is the only one that appends.
    FrameRecord record;
    record.frame = frame;
    if (capture) {
        record.capture = std::make_unique<Media::ImageCapture>();
        capture(*record.capture);
    }
    std::lock_guard lock(frameLock_);
    frameQueue_.push_back(std::move(record));
}

void MoviePlayer::requestAudio()
{
    if (!playing_) {
        return;
    }
    const auto mode = static_cast<RenderTaskType>(mode_.load());
    // Once the last block of the range has been asked for, an empty voice is the sound's end
    // (the device may play slightly ahead of the clock), not a dry run to restart past it.
    if (audio_.isPlaying() && !bufferedLoop_ && nextAudioFrame_ <= endFrame_) {
        const Platform::Audio::SourceVoice* voice = audio_.getSourceVoice();
        if (voice == nullptr || voice->getQueuedCount() == 0) {
            // The sound ran dry: it starts again a second ahead of the clock.
            audio_.stop();
            audio_.clearBuffer();
            // Old tasks are cancelled before the queue is emptied and the position moves, so that
            // blocks for the old position do not mix with the new ones.
            workers_->cancelAudio(mode);
            {
                std::lock_guard lock(audioLock_);
                audioReadIndex_ = 0;
                audioQueue_.clear();
            }
            // With the clock at 4.2 seconds and 30 frames a second, sound resumes at 5.2 seconds
            // with frame 156. updateAudio holds back play until the clock gets there.
            startTime_ = clock_.getTime() + 1.0;
            nextAudioFrame_ = static_cast<std::int32_t>(rate_ * startTime_ / scale_ + 1e-9);
            clearLevels();
        }
    }
    std::lock_guard lock(audioLock_);
    if (nextAudioFrame_ > endFrame_) {
        return;
    }
    const auto n = static_cast<std::int64_t>(audioBufferFrames_) - static_cast<std::int64_t>(audioQueue_.size()) -
                   static_cast<std::int64_t>(workers_->queuedAudioTasks());
    for (std::int64_t i = 0; i < std::min<std::int64_t>(n, kRequestsPerTick); ++i) {
        workers_->requestAudio(mode, scene_->id, nextAudioFrame_,
                               [this](std::int32_t frame, Media::AudioBuffer& block) { onAudioRendered(frame, block); });
        if (++nextAudioFrame_ > endFrame_) {
            break;
        }
    }
}

void MoviePlayer::onAudioRendered(std::int32_t frame, Media::AudioBuffer& block)
{
    if (!playing_) {
        return;
    }
    // Measuring and converting happen before the lock is taken, so the timer's side waits only for
    // the append.
    measureLevels(frame, block);
    AudioRecord record;
    record.frame = frame;
    record.samples = block.toInterleavedStereo();
    std::lock_guard lock(audioLock_);
    audioQueue_.push_back(std::move(record));
}

void MoviePlayer::updateAudio()
{
    if (!playing_) {
        return;
    }
    // Takes audioLock_ itself, so it is called before this method locks it.
    requestAudio();
    if (!audio_.isPlaying() && clock_.getTime() >= startTime_) {
        audio_.play();
    }
    std::lock_guard lock(audioLock_);
    // Blocks are submitted even before the sound plays, so the voice already has data when it
    // starts. Both limits are tested before each block, so the byte total can pass its limit by no
    // more than one block.
    while (audioReadIndex_ < audioQueue_.size() && audio_.hasSourceVoice()) {
        audio_.reclaimBuffers();
        if (audio_.getQueueCount() >= kMaxQueuedBlocks || audio_.getQueuedBytes() >= kMaxQueuedBytes) {
            break;
        }
        if (bufferedLoop_) {
            // The next pass needs these samples again, so the voice gets a copy; in normal
            // playback the buffer itself is handed over.
            const System::AlignedBuffer& samples = *audioQueue_[audioReadIndex_].samples;
            auto copy = std::make_unique<System::AlignedBuffer>();
            copy->allocMemory(samples.size);
            std::copy_n(samples.as<std::uint8_t>(), samples.size, copy->as<std::uint8_t>());
            audio_.submitBuffer(std::move(copy));
            ++audioReadIndex_;
        } else {
            std::unique_ptr<System::AlignedBuffer> samples = std::move(audioQueue_.front().samples);
            audioQueue_.pop_front();
            audio_.submitBuffer(std::move(samples));
        }
    }
}

// Rewinds a buffered loop to its first frame and reports true; for normal playback it returns
// false, and onTimer then stops the player.
bool MoviePlayer::restartLoop()
{
    if (!bufferedLoop_) {
        return false;
    }
    const auto mode = static_cast<RenderTaskType>(mode_.load());
    audio_.stop();
    workers_->cancelVideo(mode);
    workers_->cancelAudio(mode);
    audio_.clearBuffer();
    {
        // Only the read indices go back, while the records stay. Taking the three locks in one
        // step avoids a deadlock with code that locks them in another order.
        std::scoped_lock lock(frameLock_, audioLock_, levelLock_);
        videoReadIndex_ = audioReadIndex_ = levelReadIndex_ = 0;
    }
    startTime_ = frameTime(startFrame_);
    // The next audio frame stays past the kept blocks: set back to the start,
    // a loop shorter than the audio buffer asked for its blocks again and
    // played each of them twice, one more time with every pass.
    if (Edit::Scene* current = currentScene()) {
        current->view.playFrame = startFrame_;
    }
    // No pre-roll is needed, because the frames and blocks are already in memory.
    clock_.setTime(startTime_);
    return true;
}

// Returns a copy made under the lock. In a buffered loop it includes frames already shown, as they
// stay queued.
std::vector<std::int32_t> MoviePlayer::getQueuedFrames()
{
    std::lock_guard lock(frameLock_);
    std::vector<std::int32_t> frames;
    for (const auto& record : frameQueue_) {
        frames.push_back(record.frame);
    }
    return frames;
}

std::vector<std::int32_t> MoviePlayer::getQueuedAudio()
{
    std::lock_guard lock(audioLock_);
    std::vector<std::int32_t> frames;
    for (const auto& record : audioQueue_) {
        frames.push_back(record.frame);
    }
    return frames;
}

}  // namespace Render
