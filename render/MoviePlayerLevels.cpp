/*
 * Turns rendered audio blocks into level records and hands them out in step with playback.
 * measureLevels updates both channels' meters from a block and queues a record, and
 * getPlayingFrame later takes the records that are due by the scene's playing frame. levelLock_
 * guards the meters, the queue and its read position. initLevels has to run before the first block
 * is measured, because the RMS rings start out empty and get their size there.
 */
#include "render/MoviePlayer.h"

#include <algorithm>
#include <cmath>

#include "media/AudioBuffer.h"
#include "project/EditService.h"
#include "project/Scene.h"

namespace Render {

namespace {

float toDecibel(float value)
{
    // A value of 1.0 gives 0 dB and 0.5 about -6 dB; 0.001 and below end at the -60 floor, and
    // log10 is not reached for zero.
    return value > 0.0f ? std::clamp(20.0f * std::log10(value), -60.0f, 60.0f) : -60.0f;
}

}  // namespace

float MoviePlayer::RmsMeter::push(float value)
{
    // The ring holds squares, so the average is one of power: with a window of 2, blocks of 1.0
    // and 0.0 give sqrt(0.5), about -3 dB.
    ring[static_cast<std::size_t>(index)] = value * value;
    index = (index + 1) % window;
    float sum = 0.0f;
    for (const float v : ring) {
        sum += v;
    }
    return sum > 0.0f ? toDecibel(std::sqrt(sum / static_cast<float>(window))) : -60.0f;
}

void MoviePlayer::initLevels()
{
    // 30 frames a second give a hold of 90 frames, a fall of 2 dB per frame and an RMS window of
    // 12. The 1e-9 keeps a product just under a whole number from being truncated to one less.
    const double fps = static_cast<double>(rate_) / scale_;
    std::lock_guard lock(levelLock_);
    for (auto& meter : peak_) {
        meter.hold = meter.current = -60.0f;
        meter.holdStart = 0;
        meter.holdLength = std::max(static_cast<std::int32_t>(3.0 * fps + 1e-9), 1);
        // Below one frame a second the whole frames count as one, as for the hold and the window.
        meter.decay = 60.0f / static_cast<float>(std::max(static_cast<std::int32_t>(fps + 1e-9), 1));
    }
    for (auto& meter : rms_) {
        meter.index = 0;
        meter.window = std::max(static_cast<std::int32_t>(0.4 * fps + 1e-9), 1);
        meter.ring.resize(static_cast<std::size_t>(meter.window), 0.0f);
    }
}

void MoviePlayer::measureLevels(std::int32_t frame, const Media::AudioBuffer& block)
{
    const std::int32_t mode = mode_.load();
    if ((mode == static_cast<std::int32_t>(RenderTaskType::EditPlayback) && visibleLevelMeter == 0) ||
        (mode == static_cast<std::int32_t>(RenderTaskType::ScenePlayback) && visibleLevelMeterScene == 0)) {
        return;
    }
    std::array<float, 2> peaks{};
    std::array<float, 2> blockRms{};
    const std::int32_t n = block.sampleCount;
    for (int channel = 0; channel < 2; ++channel) {
        // A block with fewer than two channels feeds its channel 0 to both meters.
        const float* samples = block.getChannelData(block.channels >= 2 ? channel : 0);
        float peak = 0.0f;
        double sum = 0.0;
        for (std::int32_t i = 0; samples != nullptr && i < n; ++i) {
            peak = std::max(peak, samples[i]);
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        peaks[channel] = peak;
        blockRms[channel] = sum > 0.0 ? static_cast<float>(std::sqrt(sum / std::max(n, 1))) : 0.0f;
    }
    LevelRecord record;
    record.frame = frame;
    std::lock_guard lock(levelLock_);
    for (int channel = 0; channel < 2; ++channel) {
        PeakMeter& meter = peak_[channel];
        const float level = peaks[channel] > 0.0f ? toDecibel(peaks[channel]) : -60.0f;
        meter.current = std::max(meter.current - meter.decay, level);
        // A hold set at frame 100 with a length of 90 lasts through frame 190 and is replaced at
        // 191, or earlier by a higher level.
        if (meter.holdStart < frame - meter.holdLength || meter.current > meter.hold) {
            meter.hold = meter.current;
            meter.holdStart = frame;
        }
        const float rmsLevel = rms_[channel].push(blockRms[channel]);
        record.levels[channel * 4 + 0] = meter.current;
        record.levels[channel * 4 + 1] = rmsLevel;
        record.levels[channel * 4 + 2] = meter.hold;
        record.levels[channel * 4 + 3] = -60.0f;
    }
    levelQueue_.push_back(record);
}

void MoviePlayer::clearLevels()
{
    std::lock_guard lock(levelLock_);
    levelReadIndex_ = 0;
    levelQueue_.clear();
    currentLevel_.levels.fill(-60.0f);
    for (auto& meter : peak_) {
        meter.holdStart = 0;
        meter.hold = meter.current = -60.0f;
    }
    for (auto& meter : rms_) {
        meter.index = 0;
    }
}

const MoviePlayer::LevelRecord& MoviePlayer::getPlayingFrame()
{
    Edit::Scene* current = currentScene();
    const std::int32_t playing = current != nullptr ? current->view.playFrame : 0;
    std::lock_guard lock(levelLock_);
    // With frames 10, 11 and 12 queued and 11 playing, 10 and 11 are taken and 11 is returned. A
    // buffered loop leaves the records queued and moves the index past them; otherwise the index
    // stays put and the front is dropped.
    while (levelReadIndex_ < levelQueue_.size() && levelQueue_[levelReadIndex_].frame <= playing) {
        currentLevel_ = levelQueue_[levelReadIndex_];
        if (bufferedLoop_) {
            ++levelReadIndex_;
        } else {
            levelQueue_.pop_front();
        }
    }
    return currentLevel_;
}

std::size_t MoviePlayer::getLevelQueueSize()
{
    std::lock_guard lock(levelLock_);
    return levelQueue_.size();
}

MoviePlayer::PeakMeter MoviePlayer::getPeakMeter(int channel)
{
    std::lock_guard lock(levelLock_);
    return peak_.at(static_cast<std::size_t>(channel));
}

MoviePlayer::RmsMeter MoviePlayer::getRmsMeter(int channel)
{
    std::lock_guard lock(levelLock_);
    return rms_.at(static_cast<std::size_t>(channel));
}

}  // namespace Render
