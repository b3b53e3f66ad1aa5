/*
 * Feeds a file writer with the pictures and sound of one output job. The constructor copies the
 * scene's size, rates and range into the job, and a writer then pulls data by frame number or by
 * audio sample. Video and audio requests take the same path: the frame is clamped to the scene, a
 * loader around the source is built, and with a read-ahead cache the following frames are queued
 * before the wanted one is fetched. Reads by sample are pieced together from per-frame blocks in
 * one exchange buffer shared by the process, which is filled under its mutex.
 */
#include "plugin/OutputFile.h"

#include <algorithm>
#include <cstring>

#include "media/ImageBuffer.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"

namespace Plugin {

namespace {

// Nearest integer of num / den (den > 0), halves away from zero.
std::int64_t roundDivide(std::int64_t num, std::int64_t den)
{
    if (den <= 0) {
        return 0;
    }
    if (num >= 0) {
        // Adding den before dividing by twice den rounds to nearest: 5 / 2 gives (10 + 2) / 4 = 3.
        return (num * 2 + den) / (den * 2);
    }
    // Integer division cuts towards zero, so the sign is taken off first: -5 / 2 gives -3, where
    // the formula above would give -2.
    return -((-num * 2 + den) / (den * 2));
}

constexpr std::int32_t kPipelinedReadAhead = 2;
std::atomic<std::int32_t> pipelinedFrames{kPipelinedReadAhead};

}  // namespace

OutputSource::~OutputSource() = default;

std::int32_t OutputFile::pipelinedReadAhead()
{
    return pipelinedFrames.load(std::memory_order_relaxed);
}

void OutputFile::setPipelinedReadAheadForTesting(std::int32_t frames)
{
    pipelinedFrames.store(frames > 0 ? frames : kPipelinedReadAhead, std::memory_order_relaxed);
}

OutputAudioExchange& outputAudioExchange()
{
    static OutputAudioExchange exchange;
    return exchange;
}

OutputFile::OutputFile(OutputPlugin& plugin, const OutputJobSetup& setup)
    : path(setup.path), plugin_(plugin), sceneIndex_(setup.scene.sceneIndex), source_(setup.source),
      readAhead_(setup.readAhead)
{
    // The caches belong to the service and may still hold an earlier job's work. Running loads are
    // waited for before clearing, or one could finish later and leave its result under a frame
    // number of this job. The limits of 1 match the initial read-ahead counts.
    if (readAhead_) {
        readAhead_->waitVideoIdle();
        readAhead_->waitAudioIdle();
        readAhead_->clearVideo();
        readAhead_->clearAudio();
        readAhead_->setVideoLimit(1);
        readAhead_->setAudioLimit(1);
    }
    const auto& scene = setup.scene;
    width = scene.outputWidth != 0 ? scene.outputWidth : scene.width;
    height = scene.outputHeight != 0 ? scene.outputHeight : scene.height;
    rate = scene.rate;
    scale = scene.scale;
    audioRate = scene.audioRate;
    lastFrame = scene.lastFrame;
    const auto range = plugin.getOutputRange(scene);
    startFrame = range.startFrame;
    frameCount = range.frameCount;
    audioStart = range.audioStart;
    audioCount = range.audioCount;
    notify = (plugin.flags & OutputPlugin::CurrentFrameOnly) == 0;
    progress.total.store(static_cast<std::uint32_t>(frameCount), std::memory_order_relaxed);
}

OutputFile::~OutputFile() = default;

void OutputFile::recordOutcome(bool saved, std::string failure)
{
    saved_ = saved;
    failure_ = std::move(failure);
}

std::int64_t OutputFile::getAudioSampleOfFrame(std::int64_t frame) const
{
    // At 30000/1001 fps and 48000 Hz frame 1 starts at 1601.6, rounded to 1602, and frame 2 at
    // 3203.2, rounded to 3203, so the distance between frame starts varies by a sample.
    return roundDivide(std::int64_t(audioRate) * frame * scale, rate);
}

std::shared_ptr<Media::ImageBuffer> OutputFile::getVideoFrame(std::int32_t frame, std::uint32_t format,
                                                              bool straightAlpha)
{
    if (!source_) {
        return {};
    }
    // std::clamp needs an upper bound that is not below the lower one, so a lastFrame of -1 counts
    // as 0.
    const std::int32_t last = std::max(lastFrame, 0);
    frame = std::clamp(frame, 0, last);
    // Captures by value: a load still queued touches no member of this job and keeps the source
    // alive.
    auto loader = [source = source_, scene = sceneIndex_, w = width, h = height, format, straightAlpha](
                      std::int32_t k) { return source->renderFrame(scene, k, w, h, format, straightAlpha); };
    if (!readAhead_) {
        return loader(frame);
    }
    const std::int32_t end = readAheadEnd(frame, videoReadAhead_);
    for (std::int32_t k = frame; k <= end; ++k) {
        readAhead_->preLoadVideo(k, [loader, k] { return loader(k); });
    }
    return readAhead_->getVideo(frame, [loader, frame] { return loader(frame); });
}

std::shared_ptr<Media::RawAudioBuffer> OutputFile::getAudioBlock(std::int32_t frame, std::uint32_t formatTag)
{
    if (!source_) {
        return {};
    }
    const std::int32_t last = std::max(lastFrame, 0);
    frame = std::clamp(frame, 0, last);
    auto loader = [source = source_, scene = sceneIndex_, formatTag](std::int32_t k) {
        return source->renderAudio(scene, k, formatTag);
    };
    if (!readAhead_) {
        return loader(frame);
    }
    const std::int32_t end = readAheadEnd(frame, audioReadAhead_);
    for (std::int32_t k = frame; k <= end; ++k) {
        readAhead_->preLoadAudio(k, [loader, k] { return loader(k); });
    }
    return readAhead_->getAudio(frame, [loader, frame] { return loader(frame); });
}

Media::RawAudioBuffer& OutputFile::readAudioSamples(std::int64_t first, std::int64_t count, std::uint32_t formatTag)
{
    auto& exchange = outputAudioExchange();
    std::lock_guard lock(exchange.mutex);
    auto& buffer = exchange.buffer;
    const bool isFloat = formatTag == 3;
    buffer.formatTag = isFloat ? 3 : 1;
    buffer.blockAlign = isFloat ? 8 : 4;
    buffer.bitsPerSample = isFloat ? 32 : 16;
    buffer.channels = 2;
    count = std::max<std::int64_t>(count, 0);
    const std::size_t bytes = static_cast<std::size_t>(count) * buffer.blockAlign;
    // Rounds the allocation up to a multiple of 64: 1601 samples of 4 bytes are 6404 bytes and get
    // 6464. The size is set to the filled part at the end.
    buffer.data.allocMemory(static_cast<std::uint32_t>((bytes + 63) / 64 * 64));
    std::int64_t filled = 0;
    if (rate > 0 && scale > 0 && audioRate > 0) {
        // The frame holding `first`, rounded down. At 30 fps and 48000 Hz sample 4000 lies in
        // frame 2, which starts at 3200, so copying begins 800 samples into its block. Where
        // rounding makes the estimate one frame early, the offset reaches the block's end and the
        // loop moves on.
        std::int64_t i = first * rate / (std::int64_t(scale) * audioRate);
        // The lastFrame test is needed because getAudioBlock clamps: past the end it would deliver
        // the last block again.
        for (; filled < count && i <= lastFrame; ++i) {
            const auto block = getAudioBlock(static_cast<std::int32_t>(i), buffer.formatTag);
            const std::int64_t offset = filled + first - getAudioSampleOfFrame(i);
            // After a block that delivered nothing the offset turns negative: the
            // read ends there rather than copying from before the block.
            if (block && offset >= 0 && offset < block->sampleCount && block->blockAlign == buffer.blockAlign) {
                const std::int64_t n = std::min<std::int64_t>(count - filled, block->sampleCount - offset);
                std::memcpy(buffer.data.data + filled * buffer.blockAlign,
                            block->data.data + offset * buffer.blockAlign,
                            static_cast<std::size_t>(n) * buffer.blockAlign);
                filled += n;
            } else if (offset < 0) {
                break;
            }
        }
    }
    buffer.sampleCount = static_cast<std::uint32_t>(filled);
    buffer.data.size = static_cast<std::uint32_t>(filled) * buffer.blockAlign;
    return buffer;
}

// Half the count is read ahead: 1 loads just the frame itself, 2 adds the next one, 4 adds two.
// With a range of 10 to 14, frame 14 loads nothing further, while a frame beyond the range is
// limited by the scene alone.
std::int32_t OutputFile::readAheadEnd(std::int32_t frame, std::int32_t readAhead) const
{
    std::int32_t end = std::clamp(frame + readAhead / 2, 0, std::max(lastFrame, 0));
    // Frames after the range are never written: reading ahead stops at its end.
    const std::int32_t rangeEnd = startFrame + frameCount - 1;
    if (frame <= rangeEnd) {
        end = std::min(end, rangeEnd);
    }
    return std::max(end, frame);
}

void OutputFile::setVideoBufferSize(std::int32_t count)
{
    // The count and the cache's limit change together, so the frames queued per request fit the
    // cache.
    videoReadAhead_ = std::max(count, 1);
    if (readAhead_) {
        readAhead_->setVideoLimit(videoReadAhead_);
    }
}

void OutputFile::setAudioBufferSize(std::int32_t count)
{
    audioReadAhead_ = std::max(count, 1);
    if (readAhead_) {
        readAhead_->setAudioLimit(audioReadAhead_);
    }
}

}  // namespace Plugin
