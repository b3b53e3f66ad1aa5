/*
 * Turns a span of output samples into reads of cached source blocks and resamples them to the
 * requested rate, forwards or reversed. A request first resolves the track name and its source
 * rate, then computeAudioReadStart turns the output position into a block, a sample in it and a
 * fraction. BlockCursor walks on from there while one of three loops copies, interpolates or
 * averages. File blocks are loaded through the store on a miss, but scene blocks are only looked
 * up, so preLoad has to build them before getAudio asks. What could not be read is cleared at the
 * end of the output.
 */
#include "render/AudioCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "render/MediaCacheHooks.h"

namespace Cache {

namespace {

constexpr int kQueueLimit = 16;

// The store's size for a block: four bytes a sample in each channel, so 48000 samples in 2
// channels count as 384000. The cast comes first so that the product is formed in 64 bits.
std::uint64_t blockBytes(const Media::AudioBlockBuffer& block)
{
    return static_cast<std::uint64_t>(block.sampleCount) * 4 * static_cast<std::uint64_t>(block.channels);
}

std::wstring trackName(const std::wstring& path, std::int32_t track)
{
    const auto& hooks = mediaCacheHooks();
    return hooks.makeTrackName ? hooks.makeTrackName(path, track) : path;
}

// Walks the source samples across block ends; the loops read whole runs of
// the current block through plain pointers and skip past what they used.
class BlockCursor {
public:
    BlockCursor(const AudioCache::BlockSource& blocks, std::int64_t block, std::int64_t sample)
        : blocks_(blocks), blockIndex_(block), position_(sample)
    {
        load();
    }

    // False when the block holding the position cannot be obtained.
    bool valid()
    {
        if (position_ < end_) {
            return true;
        }
        // A position past the block's end carries over into the next one, through several blocks
        // if they are short. The loop ends because load turns an empty block into a missing one.
        while (block_ && position_ >= end_) {
            position_ -= end_;
            ++blockIndex_;
            load();
        }
        return block_ != nullptr;
    }
    // The samples from the position to the block's end; only after `valid`.
    const float* leftRun() const { return left_ + position_; }
    const float* rightRun() const { return right_ + position_; }
    std::int64_t runLength() const { return end_ - position_; }
    void skip(std::int64_t samples) { position_ += samples; }

private:
    void load()
    {
        // Callers narrow the index to 32 bits, so anything outside that range counts as missing
        // and is not wrapped to another block.
        block_ = blockIndex_ >= 0 && blockIndex_ <= INT32_MAX ? blocks_(blockIndex_) : nullptr;
        if (block_ && block_->sampleCount <= 0) {
            block_.reset();
        }
        end_ = block_ ? block_->sampleCount : 0;
        if (block_) {
            left_ = block_->getChannelData(0);
            right_ = block_->getChannelData(1);
        }
    }

    // Held by reference: the source has to outlive the cursor.
    const AudioCache::BlockSource& blocks_;
    // Owning the block keeps left_ and right_ valid even if the cache drops its entry during the
    // read.
    std::shared_ptr<Media::AudioBlockBuffer> block_;
    std::int64_t blockIndex_;
    std::int64_t position_;
    std::int64_t end_ = 0;
    const float* left_ = nullptr;
    const float* right_ = nullptr;
};

// Each loop below writes output i at out[i * step] from the samples at the
// cursor and returns the number written; it stops where a block cannot be
// obtained. A step of -1 writes reversed play without a pass of its own.
std::int32_t copyRuns(BlockCursor& cursor, float* outLeft, float* outRight, std::ptrdiff_t step, std::int32_t count)
{
    std::int32_t i = 0;
    while (i < count && cursor.valid()) {
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(cursor.runLength(), count - i));
        if (step > 0) {
            std::copy_n(cursor.leftRun(), n, outLeft + i);
            std::copy_n(cursor.rightRun(), n, outRight + i);
        } else {
            // The run ends at the slot of output i and extends towards the front. With count 5 and
            // a first run of 3, slots 2 to 4 are filled, the first source sample landing in slot
            // 4.
            std::reverse_copy(cursor.leftRun(), cursor.leftRun() + n, outLeft - i - (n - 1));
            std::reverse_copy(cursor.rightRun(), cursor.rightRun() + n, outRight - i - (n - 1));
        }
        cursor.skip(n);
        i += n;
    }
    return i;
}

// Linear interpolation between the sample at the position and the next one.
std::int32_t interpolateRuns(BlockCursor& cursor, float* outLeft, float* outRight, std::ptrdiff_t step,
                             std::int32_t count, std::int64_t g, std::int64_t t, std::int64_t remainder)
{
    std::int32_t i = 0;
    if (count <= 0 || !cursor.valid()) {
        return 0;
    }
    // p / t is the weight of the earlier sample. At g = 1, t = 2 and remainder 0, p goes 2, 1,
    // then 0, which wraps to 2: the earlier sample itself, the midpoint, then the same with the
    // next pair.
    std::int64_t p = t - remainder;
    std::ptrdiff_t at = 0;
    const float scale = 1.0f / static_cast<float>(t);
    // Copied by value, since the next sample may lie in another block and loading that releases
    // this one.
    float previousLeft = *cursor.leftRun();
    float previousRight = *cursor.rightRun();
    cursor.skip(1);
    while (i < count && cursor.valid()) {
        const float* left = cursor.leftRun();
        const float* right = cursor.rightRun();
        const std::int64_t n = cursor.runLength();
        std::int64_t k = 0;
        float nextLeft = left[0];
        float nextRight = right[0];
        while (i < count) {
            const float weight = static_cast<float>(p) * scale;
            outLeft[at] = (previousLeft - nextLeft) * weight + nextLeft;
            outRight[at] = (previousRight - nextRight) * weight + nextRight;
            at += step;
            ++i;
            p -= g;
            // As g is less than t, one output never moves on by more than one source sample, so a
            // single step is enough.
            if (p <= 0) {
                p += t;
                previousLeft = nextLeft;
                previousRight = nextRight;
                if (++k == n) {
                    break;
                }
                nextLeft = left[k];
                nextRight = right[k];
            }
        }
        cursor.skip(k);
    }
    return i;
}

// Box averaging: each output covers g units, each source sample gives t.
std::int32_t averageRuns(BlockCursor& cursor, float* outLeft, float* outRight, std::ptrdiff_t step,
                         std::int32_t count, std::int64_t g, std::int64_t t, std::int64_t remainder)
{
    std::int32_t i = 0;
    // The first sample gives only the part of it after the start position. At g = 3, t = 2 and
    // remainder 0, the outputs are (2a + b) / 3 and (b + 2c) / 3. Sums and need live outside the
    // block loop, so an output can span blocks.
    std::int64_t available = t - remainder;
    const float scale = 1.0f / static_cast<float>(g);
    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    std::int64_t need = g;
    std::ptrdiff_t at = 0;
    // An output whose samples run out before it is whole is not written.
    while (i < count && cursor.valid()) {
        const float* left = cursor.leftRun();
        const float* right = cursor.rightRun();
        const std::int64_t n = cursor.runLength();
        std::int64_t k = 0;
        while (true) {
            const std::int64_t take = std::min(available, need);
            const float weight = static_cast<float>(take);
            sumLeft += left[k] * weight;
            sumRight += right[k] * weight;
            need -= take;
            available -= take;
            if (available == 0) {
                available = t;
                ++k;
            }
            // Tested before the block's end, so that an output completed by the block's last
            // sample is still written.
            if (need == 0) {
                outLeft[at] = sumLeft * scale;
                outRight[at] = sumRight * scale;
                at += step;
                sumLeft = 0.0f;
                sumRight = 0.0f;
                need = g;
                if (++i == count) {
                    break;
                }
            }
            if (k == n) {
                break;
            }
        }
        cursor.skip(k);
    }
    return i;
}

}  // namespace

// Works in units of 1/t source sample to keep the fraction exact. Output sample 72000 at t = 48000
// from a 44100 source at speed 1 is source sample 66150: block 1, sample 22050, remainder 0. This
// relies on blocks of one second, s samples each.
AudioReadStart computeAudioReadStart(std::int32_t sourceRate, AudioPosition position, double offset, double speed)
{
    const std::int64_t s = sourceRate;
    const std::int64_t t = position.rate;
    AudioReadStart start;
    start.effectiveRate = speed != 1.0 ? std::llabs(std::llround(static_cast<double>(s) * speed)) : s;
    std::int64_t a = start.effectiveRate * position.sample;
    if (offset != 0.0) {
        // The offset is in seconds of the source and is not scaled by speed: 0.5 moves a 44100
        // source by 22050 samples.
        a += std::llround(static_cast<double>(t) * static_cast<double>(s) * offset);
        if (a < 1) {
            a = 0;
        }
    }
    if (t > 0 && s > 0) {
        const std::int64_t q = a / t;
        start.block = q / s;
        start.sampleInBlock = q % s;
        start.remainder = a % t;
    }
    start.reverse = speed < 0.0;
    return start;
}

void AudioCache::resample(Media::AudioBuffer& output, std::int32_t count, const AudioReadStart& start,
                          std::int64_t targetRate, std::int64_t sourceRate, const BlockSource& blocks)
{
    output.resize(count, 2);
    const std::int64_t g = start.effectiveRate;
    const std::int64_t t = targetRate;
    // A speed of 0 gives an effective rate of 0 and ends here.
    if (g <= 0 || t <= 0 || sourceRate <= 0 || count <= 0) {
        output.clear();
        return;
    }
    // Reversed play fills from the end; a short read then moves to the front.
    const std::ptrdiff_t step = start.reverse ? -1 : 1;
    const std::ptrdiff_t first = start.reverse ? count - 1 : 0;
    float* outLeft = output.getChannelData(0) + first;
    float* outRight = output.getChannelData(1) + first;
    BlockCursor cursor(blocks, start.block, start.sampleInBlock);
    std::int32_t i = 0;
    // Equal rates copy whole samples; a fraction left by the offset is ignored.
    if (g == t) {
        i = copyRuns(cursor, outLeft, outRight, step, count);
    } else if (g < t) {
        i = interpolateRuns(cursor, outLeft, outRight, step, count, g, t, start.remainder);
    } else {
        i = averageRuns(cursor, outLeft, outRight, step, count, g, t, start.remainder);
    }
    // With count 5 and 3 samples written, they sit in slots 2 to 4 and move to 0 to 2. The ranges
    // can overlap, hence memmove.
    if (start.reverse && i < count) {
        for (int channel = 0; channel < 2; ++channel) {
            float* data = output.getChannelData(channel);
            std::memmove(data, data + (count - i), static_cast<std::size_t>(i) * sizeof(float));
        }
    }
    output.clearFrom(static_cast<std::uint32_t>(i));
}

AudioCache::AudioCache() : StoredPreLoadCache("AudioCacheSize", 64, kQueueLimit) {}

AudioCache::~AudioCache()
{
    // Block loaders capture this and write to store_, so the stop comes while the object is still
    // whole.
    stop();
}

AudioCache::Store::Loader AudioCache::makeBlockLoader(const std::wstring& name, std::int32_t block)
{
    return [this, name, block] {
        const auto& hooks = mediaCacheHooks();
        if (auto data = hooks.readAudio ? hooks.readAudio(name, block) : nullptr) {
            // Taken before the call, because the move among its arguments could empty data first.
            const auto size = blockBytes(*data);
            store_.store({name, block}, std::move(data), size);
        }
    };
}

// Answers 0 when the source is unknown or its hook is unset; getAudio then returns null and
// preLoad does nothing.
std::int32_t AudioCache::sourceRate(const std::wstring& name)
{
    const auto& hooks = mediaCacheHooks();
    if (isSceneName(name)) {
        SceneMediaInfo info;
        return hooks.findScene && hooks.findScene(name, info) ? info.audioRate : 0;
    }
    std::int32_t rate = 0;
    std::int64_t count = 0;
    return hooks.getAudioInfo && hooks.getAudioInfo(name, rate, count) ? rate : 0;
}

std::shared_ptr<Media::AudioBlockBuffer> AudioCache::getBlock(const std::wstring& name, std::int32_t block)
{
    const AudioCacheKey key{name, block};
    // As the image cache's scene frames: made before the mix asks, never awaited.
    if (isSceneName(name)) {
        // A null here ends the read early, and the rest of the output is cleared.
        return store_.find(key);
    }
    // Most reads hit: build the loader only for a miss.
    if (auto data = store_.find(key)) {
        return data;
    }
    return store_.get(key, makeBlockLoader(name, block));
}

std::unique_ptr<Media::AudioBuffer> AudioCache::getAudio(const std::wstring& path, std::int32_t track,
                                                         AudioPosition position, std::int32_t count, double offset,
                                                         double speed)
{
    const auto name = trackName(path, track);
    const std::int32_t s = sourceRate(name);
    if (s == 0) {
        return {};
    }
    const auto start = computeAudioReadStart(s, position, offset, speed);
    auto output = std::make_unique<Media::AudioBuffer>();
    resample(*output, std::max(count, 0), start, position.rate, s,
             [&](std::int64_t block) { return getBlock(name, static_cast<std::int32_t>(block)); });
    return output;
}

void AudioCache::preLoad(const std::wstring& path, std::int32_t track, AudioPosition position, std::int32_t count,
                         double offset, double speed)
{
    const auto name = trackName(path, track);
    const std::int32_t s = sourceRate(name);
    if (s == 0) {
        return;
    }
    const auto first = computeAudioReadStart(s, position, offset, speed).block;
    // Taken at the sample just after the span, which interpolation may need. At equal rates of
    // 48000, samples 0 to 47999 request blocks 0 and 1.
    const auto last = computeAudioReadStart(s, {position.sample + count, position.rate}, offset, speed).block;
    for (std::int64_t b = std::max<std::int64_t>(first, 0); b <= last && b <= INT32_MAX; ++b) {
        const AudioCacheKey key{name, static_cast<std::int32_t>(b)};
        if (!isSceneName(name)) {
            store_.preLoad(key, makeBlockLoader(name, key.index));
            continue;
        }
        std::shared_ptr<Media::AudioBlockBuffer> value;
        if (!store_.reserve(key, value)) {
            continue;
        }
        const auto& hooks = mediaCacheHooks();
        try {
            if (hooks.createSceneAudioBlock) {
                // The callback refers to this pass's key, so the hook has to call it before
                // returning.
                hooks.createSceneAudioBlock(name, key.index, [&](std::shared_ptr<Media::AudioBlockBuffer> block) {
                    if (block) {
                        const auto size = blockBytes(*block);
                        store_.store(key, std::move(block), size);
                    }
                });
            }
        } catch (...) {
            // A successful reserve is paired with a release on this path too, so a throwing
            // builder does not leave the key reserved.
            store_.release(key);
            throw;
        }
        // The builder may have delivered nothing.
        store_.release(key);
    }
}

void AudioCache::removeSceneEntries()
{
    // File blocks stay. Removed scene blocks come back only through preLoad, as getBlock does not
    // build them.
    store_.removeIf([](const AudioCacheKey& key) { return isSceneName(key.name); });
}

}  // namespace Cache
