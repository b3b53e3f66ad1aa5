#include "render/AudioCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "render/MediaCacheHooks.h"

namespace Cache {

namespace {

constexpr int kQueueLimit = 16;

std::uint64_t blockBytes(const Media::AudioBlockBuffer& block)
{
    return static_cast<std::uint64_t>(block.sampleCount) * 4 * static_cast<std::uint64_t>(block.channels);
}

std::wstring trackName(const std::wstring& path, std::int32_t track)
{
    const auto& hooks = mediaCacheHooks();
    return hooks.makeTrackName ? hooks.makeTrackName(path, track) : path;
}

// Walks the source samples across block ends, one sample at a time.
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
        while (block_ && position_ >= end_) {
            position_ -= end_;
            ++blockIndex_;
            load();
        }
        return block_ != nullptr;
    }
    float left() const { return left_[position_]; }
    float right() const { return right_[position_]; }
    void advance() { ++position_; }

private:
    void load()
    {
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

    const AudioCache::BlockSource& blocks_;
    std::shared_ptr<Media::AudioBlockBuffer> block_;
    std::int64_t blockIndex_;
    std::int64_t position_;
    std::int64_t end_ = 0;
    const float* left_ = nullptr;
    const float* right_ = nullptr;
};

void reverseFirst(Media::AudioBuffer& output, std::int32_t written)
{
    for (int channel = 0; channel < 2; ++channel) {
        float* data = output.getChannelData(channel);
        std::reverse(data, data + written);
    }
}

}  // namespace

AudioReadStart computeAudioReadStart(std::int32_t sourceRate, AudioPosition position, double offset, double speed)
{
    const std::int64_t s = sourceRate;
    const std::int64_t t = position.rate;
    AudioReadStart start;
    start.effectiveRate = speed != 1.0 ? std::llabs(std::llround(static_cast<double>(s) * speed)) : s;
    std::int64_t a = start.effectiveRate * position.sample;
    if (offset != 0.0) {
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
    if (g <= 0 || t <= 0 || sourceRate <= 0 || count <= 0) {
        output.clear();
        return;
    }
    float* outLeft = output.getChannelData(0);
    float* outRight = output.getChannelData(1);
    BlockCursor cursor(blocks, start.block, start.sampleInBlock);
    std::int32_t i = 0;
    if (g == t) {
        for (; i < count && cursor.valid(); ++i) {
            outLeft[i] = cursor.left();
            outRight[i] = cursor.right();
            cursor.advance();
        }
    } else if (g < t) {
        std::int64_t p = t - start.remainder;
        const float scale = 1.0f / static_cast<float>(t);
        if (cursor.valid()) {
            float previousLeft = cursor.left();
            float previousRight = cursor.right();
            cursor.advance();
            for (; i < count && cursor.valid(); ++i) {
                const float nextLeft = cursor.left();
                const float nextRight = cursor.right();
                const float weight = static_cast<float>(p) * scale;
                outLeft[i] = (previousLeft - nextLeft) * weight + nextLeft;
                outRight[i] = (previousRight - nextRight) * weight + nextRight;
                p -= g;
                if (p <= 0) {
                    p += t;
                    previousLeft = nextLeft;
                    previousRight = nextRight;
                    cursor.advance();
                }
            }
        }
    } else {
        std::int64_t available = t - start.remainder;
        const float scale = 1.0f / static_cast<float>(g);
        bool missing = false;
        for (; i < count; ++i) {
            float sumLeft = 0.0f;
            float sumRight = 0.0f;
            std::int64_t need = g;
            while (need > 0) {
                if (!cursor.valid()) {
                    missing = true;
                    break;
                }
                const std::int64_t take = std::min(available, need);
                const float weight = static_cast<float>(take);
                sumLeft += cursor.left() * weight;
                sumRight += cursor.right() * weight;
                need -= take;
                available -= take;
                if (available == 0) {
                    available = t;
                    cursor.advance();
                }
            }
            if (missing) {
                break;
            }
            outLeft[i] = sumLeft * scale;
            outRight[i] = sumRight * scale;
        }
    }
    if (start.reverse) {
        reverseFirst(output, i);
    }
    output.clearFrom(static_cast<std::uint32_t>(i));
}

AudioCache::AudioCache() : StoredPreLoadCache("AudioCacheSize", 64, kQueueLimit) {}

AudioCache::~AudioCache()
{
    stop();
}

AudioCache::Store::Loader AudioCache::makeBlockLoader(const std::wstring& name, std::int32_t block)
{
    return [this, name, block] {
        const auto& hooks = mediaCacheHooks();
        if (auto data = hooks.readAudio ? hooks.readAudio(name, block) : nullptr) {
            const auto size = blockBytes(*data);
            store_.store({name, block}, std::move(data), size);
        }
    };
}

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
    if (isSceneName(name)) {
        return store_.lookup({name, block});
    }
    return store_.get({name, block}, makeBlockLoader(name, block));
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
                hooks.createSceneAudioBlock(name, key.index, [&](std::shared_ptr<Media::AudioBlockBuffer> block) {
                    if (block) {
                        const auto size = blockBytes(*block);
                        store_.store(key, std::move(block), size);
                    }
                });
            }
        } catch (...) {
            store_.release(key);
            throw;
        }
        // The builder may have delivered nothing.
        store_.release(key);
    }
}

void AudioCache::removeSceneEntries()
{
    store_.removeIf([](const AudioCacheKey& key) { return isSceneName(key.name); });
}

}  // namespace Cache
