#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/AlignedBuffer.h"
#include "core/Config.h"
#include "core/EventService.h"
#include "core/SyncTimer.h"
#include "render/PlayerWorkers.h"

namespace Edit {
class EditService;
class Scene;
}  // namespace Edit

namespace Media {
class AudioBuffer;
class ImageCapture;
class RenderBuffer;
class XAudio2Service;
}  // namespace Media

namespace Render {

// Where the play clock reads its time; tests drive it by hand.
struct PlayClockSource {
    std::function<std::int64_t()> counter;
    std::int64_t frequency = 1;
    // Returns once the counter has reached the target: a short spin.
    std::function<void(std::int64_t target)> spinUntil;
};

// The performance counter, and a spin with the processor's pause hint.
PlayClockSource systemClockSource();

// Plays a scene with sound at its frame rate on a 12 ms tick of the interface
// thread: asks the workers for frames and blocks ahead of the play position,
// presents due frames to the play-frame listeners and feeds the audio output.
class MoviePlayer : public Event::EventInstance {
public:
    struct FrameRecord {
        std::int32_t frame = 0;
        // Null when the frame came without an image.
        std::unique_ptr<Media::ImageCapture> capture;
    };
    struct AudioRecord {
        std::int32_t frame = 0;
        // Interleaved float stereo: the sound of one video frame.
        std::unique_ptr<System::AlignedBuffer> samples;
    };
    // Left peak, RMS, peak hold, -60, then the same for the right channel.
    struct LevelRecord {
        std::int32_t frame = 0;
        std::array<float, 8> levels = {-60, -60, -60, -60, -60, -60, -60, -60};
    };
    struct PeakMeter {
        float hold = -60.0f;
        float current = -60.0f;
        float decay = 0.0f;
        std::int32_t holdStart = 0;
        std::int32_t holdLength = 1;
    };
    struct RmsMeter {
        std::int32_t index = 0;
        std::int32_t window = 1;
        std::vector<float> ring;
        // Takes a block's RMS; returns the window's level in dB.
        float push(float rms);
    };
    class PlayClock {
    public:
        explicit PlayClock(PlayClockSource source);
        void setSource(PlayClockSource source) { source_ = std::move(source); }
        void setTime(double time);
        // Seconds of scene time.
        double getTime() const;
        // The counter value at which the clock shows the time.
        std::int64_t counterAt(double time) const;
        void setSpeed(double factor) { speed_ = factor; }
        double getSpeed() const { return speed_; }
        void spinUntil(double time) const;

    private:
        PlayClockSource source_;
        std::atomic<std::int64_t> start_{0};
        double speed_ = 1.0;
    };

    MoviePlayer(Edit::EditService& edit, Media::XAudio2Service& audio, std::unique_ptr<PlayerWorkers> workers,
                PlayClockSource clock = systemClockSource());
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Mode 3 plays the current scene, any other the project's preview scene.
    // Ignored while playing.
    void play(std::int32_t mode, bool bufferedLoop);
    // Does nothing while stopped.
    void stop(bool returnToStart);
    bool isPlaying() const { return playing_.load(); }
    std::int32_t getMode() const { return mode_.load(); }

    // The level record of the current scene's playing frame; the next call may overwrite it.
    const LevelRecord& getPlayingFrame();
    // The record being presented; valid only inside a play-frame listener.
    const FrameRecord* getPresentedFrame() const;

    // The tick and the two render callbacks.
    void onTimer();
    void onFrameRendered(std::int32_t frame, Media::RenderBuffer& image);
    // What onFrameRendered does, with the copy of the image left to the caller (none in tests).
    void onFrameArrived(std::int32_t frame, const std::function<void(Media::ImageCapture&)>& capture);
    void onAudioRendered(std::int32_t frame, Media::AudioBuffer& block);

    void initLevels();
    void measureLevels(std::int32_t frame, const Media::AudioBuffer& block);
    void clearLevels();

    Sync::WaitHandle getTimerHandle() const { return timer_.getHandle(); }
    const PlayClock& getClock() const { return clock_; }
    // Lets a test hold the clock of the service's own player; only while stopped.
    void setClockSourceForTesting(PlayClockSource source) { clock_.setSource(std::move(source)); }

    // What tests and panels read of the play state.
    std::int32_t getStartFrame() const { return startFrame_; }
    std::int32_t getEndFrame() const { return endFrame_; }
    std::int32_t getNextVideoFrame() const { return nextVideoFrame_; }
    std::int32_t getNextAudioFrame() const { return nextAudioFrame_; }
    double getStartTime() const { return startTime_; }
    std::int32_t getVideoBufferFrames() const { return videoBufferFrames_; }
    std::int32_t getAudioBufferFrames() const { return audioBufferFrames_; }
    bool isBufferedLoop() const { return bufferedLoop_; }
    bool isShowingBuffering() const { return showBuffering_; }
    std::vector<std::int32_t> getQueuedFrames();
    std::vector<std::int32_t> getQueuedAudio();
    std::size_t getLevelQueueSize();
    PeakMeter getPeakMeter(int channel);
    RmsMeter getRmsMeter(int channel);

    System::Config::Section section{"Player"};
    std::int32_t volume = 100;
    System::Config::Int volumeParameter{section, "Volume", volume, 100};
    std::int32_t speed = 100;
    System::Config::Int speedParameter{section, "Speed", speed, 100};
    std::int32_t speedScene = 100;
    System::Config::Int speedSceneParameter{section, "SpeedScene", speedScene, 100};
    std::int32_t bufferTime = 500;
    System::Config::Int bufferTimeParameter{section, "BufferTime", bufferTime, 500};
    std::int32_t visibleLevelMeter = 1;
    System::Config::Int visibleLevelMeterParameter{section, "VisibleLevelMeter", visibleLevelMeter, 1};
    std::int32_t visibleLevelMeterScene = 1;
    System::Config::Int visibleLevelMeterSceneParameter{section, "VisibleLevelMeterScene", visibleLevelMeterScene, 1};
    std::int32_t levelMeterOnlyPlayback = 0;
    System::Config::Int levelMeterOnlyPlaybackParameter{section, "LevelMeterOnlyPlayback", levelMeterOnlyPlayback,
                                                        0};
    std::int32_t levelMeterThresholdRed = -3;
    System::Config::Int levelMeterThresholdRedParameter{section, "LevelMeterThresholdRed", levelMeterThresholdRed, -3};
    std::int32_t levelMeterThresholdYellow = -20;
    System::Config::Int levelMeterThresholdYellowParameter{section, "LevelMeterThresholdYellow",
                                                           levelMeterThresholdYellow, -20};
    std::int32_t playMoveFrameAudio = 0;
    System::Config::Int playMoveFrameAudioParameter{section, "PlayMoveFrameAudio", playMoveFrameAudio, 0};
    std::int32_t playMoveFrameAudioScene = 0;
    System::Config::Int playMoveFrameAudioSceneParameter{section, "PlayMoveFrameAudioScene", playMoveFrameAudioScene,
                                                         0};
    std::int32_t previewSelectRange = 1;
    System::Config::Int previewSelectRangeParameter{section, "PreviewSelectRange", previewSelectRange, 1};

private:
    void updateFrames();
    void presentFrames();
    void startClockIfReady();
    void requestAudio();
    void updateAudio();
    bool restartLoop();
    void showBufferingState();
    double frameTime(std::int32_t frame) const;
    std::int32_t clockFrame() const;
    Edit::Scene* currentScene() const;

    Edit::EditService& edit_;
    Media::XAudio2Service& audio_;
    std::unique_ptr<PlayerWorkers> workers_;
    System::Config::SectionStorage storage_;

    std::mutex frameLock_;
    std::mutex audioLock_;
    std::mutex levelLock_;

    Edit::Scene* scene_ = nullptr;
    std::atomic<std::int32_t> mode_{3};
    // The played scene's frame rate, kept for the worker threads.
    std::int32_t rate_ = 30;
    std::int32_t scale_ = 1;
    std::int32_t nextVideoFrame_ = 0;
    std::int32_t nextAudioFrame_ = 0;
    std::int32_t startFrame_ = 0;
    std::int32_t endFrame_ = 0;
    double startTime_ = 0.0;
    double endTime_ = 0.0;
    std::int32_t videoBufferFrames_ = 0;
    std::int32_t audioBufferFrames_ = 0;
    std::atomic<bool> playing_{false};
    bool bufferedLoop_ = false;
    bool showBuffering_ = false;

    LevelRecord currentLevel_;
    std::array<PeakMeter, 2> peak_;
    std::array<RmsMeter, 2> rms_;
    PlayClock clock_;
    Sync::Timer timer_;

    std::deque<FrameRecord> frameQueue_;
    std::deque<AudioRecord> audioQueue_;
    std::deque<LevelRecord> levelQueue_;
    std::uint32_t videoReadIndex_ = 0;
    std::uint32_t audioReadIndex_ = 0;
    std::uint32_t levelReadIndex_ = 0;
};

}  // namespace Render
