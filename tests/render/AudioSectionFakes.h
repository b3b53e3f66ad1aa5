/*
 * Supplies effects that stand in for real sound sources and controls, and a builder that files
 * them in a scene. During a render the layer walk calls preInputAudio, where tones record their
 * context and the time control changes it; later the object thread calls inputAudio and
 * filterAudio, which produce samples and note their order in a journal. The test thread reads the
 * records afterwards, so those written by other threads are guarded by a mutex or atomic. The
 * journal belongs to the builder and the effects only refer to it, so a builder has to outlive the
 * renders of its objects.
 */
#pragma once

// Sound objects for the audio section: a tone input under "映像再生" that
// records what its context said, filters, an audio group control, a time
// control and an input that plays a scene's own audio.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RenderWorkerFixture.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/object/MovieOutput.h"
#include "media/AudioBuffer.h"
#include "project/EditLock.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderWorkerBase.h"

namespace AudioTest {

// Names the bool argument of SceneBuilder::tone that asks for a flat level instead of the sine.
constexpr bool kConstant = true;
// 0.5 and its products with the gains used in the tests are exact in binary, so mixes can be
// compared tightly.
constexpr float kConstantLevel = 0.5f;

// The tone every tone object plays, by absolute sample position at 48 kHz.
inline float toneAt(std::int64_t n)
{
    // 440 Hz completes whole cycles in 48000 samples, so the remainder leaves the wave unchanged
    // and keeps the sine's argument small and precise at large positions: sample 80000 is computed
    // as 32000. The peak is 0.5.
    return static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * double(n % 48000) / 48000.0));
}

// What a tone's context said on the layer walk's thread.
struct Seen {
    std::int32_t frame = -1;
    double time = -1.0;
    std::int64_t blockStart = -1;
    std::int64_t offsetInObject = -1;
    std::int32_t sampleCount = -1;
    std::int32_t audioRate = -1;
    std::int32_t baseFrame = -1;
    bool hasLayerVolume = false;
    bool underTimeControl = false;
    bool grouped = false;
    // Taken from the calling thread's edit lock state rather than from the context.
    std::int32_t sectionCount = -1;
};

// Fills a block either with a flat level or with toneAt at absolute positions, so a block placed
// at the wrong position has the wrong samples. It is declared as picture and sound, and tests may
// overwrite media, disable and the raise flags before they render.
class FakeTone : public Effect::EffectBase {
public:
    FakeTone(RenderTest::Journal& journal, bool constant)
        : EffectBase(L"テスト音声", Effect::EffectKind::Input, Effect::EffectMedia::VideoAudio), journal(journal),
          constant(constant)
    {
    }
    std::shared_ptr<EffectBase> create() override { return nullptr; }

    void preInputAudio(Render::RenderAudioTargetObject& context) override
    {
        Seen seen;
        seen.frame = context.frame;
        seen.time = context.time;
        seen.blockStart = context.blockStart;
        seen.offsetInObject = context.offsetInObject;
        seen.sampleCount = context.sampleCount;
        seen.audioRate = context.audioRate;
        seen.baseFrame = context.baseFrame;
        seen.hasLayerVolume = context.layerVolume != nullptr;
        seen.underTimeControl = context.timeControl != nullptr;
        seen.grouped = context.group != nullptr;
        seen.sectionCount = Edit::EditLock::threadSectionCount();
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(seen);
        }
        // Thrown after the entry is stored, so calls() counts a failing preparation too.
        if (raiseInPreInput) {
            throw std::runtime_error("tone refused to prepare");
        }
    }
    std::unique_ptr<Media::AudioBuffer> inputAudio(Render::RenderAudioTargetObject& context) override
    {
        // Noted before the possible throw, so a tone that refuses to play still leaves its journal
        // entry.
        journal.add("tone " + std::to_string(context.object->layer));
        if (raiseInInput) {
            throw std::runtime_error("tone refused to play");
        }
        auto block = std::make_unique<Media::AudioBuffer>();
        block->resize(context.sampleCount, 2);
        // Built from the object's start plus the offset inside it, not from blockStart, so an
        // error in the offset is audible in the mix. An object starting at frame 0 with offset
        // 80000 begins at sample 80000.
        const std::int64_t first =
            Render::RenderWorkerBase::samplePosition(*context.scene, context.object->frame.start) +
            context.offsetInObject;
        for (std::int32_t i = 0; i < context.sampleCount; ++i) {
            const float value = constant ? kConstantLevel : toneAt(first + i);
            block->getChannelData(0)[i] = value;
            block->getChannelData(1)[i] = value;
        }
        return block;
    }

    // Returns a copy made under the lock, or the default -1 record when there was no call yet.
    Seen last() const
    {
        std::lock_guard lock(mutex_);
        return seen_.empty() ? Seen{} : seen_.back();
    }
    int calls() const
    {
        std::lock_guard lock(mutex_);
        return int(seen_.size());
    }

    RenderTest::Journal& journal;
    const bool constant;
    // Makes the layer walk throw, which costs the whole block; raiseInInput throws on the object
    // thread and costs just this object's sound.
    bool raiseInPreInput = false;
    bool raiseInInput = false;

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

// Passes the block on unchanged, so its place in the journal is the one trace it leaves and the
// gains in a mix can be checked separately.
class FakeFilter : public Effect::EffectBase {
public:
    explicit FakeFilter(RenderTest::Journal& journal)
        : EffectBase(L"テストフィルタ", Effect::EffectKind::Filter, Effect::EffectMedia::Audio), journal(journal)
    {
    }
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    std::unique_ptr<Media::AudioBuffer> filterAudio(Render::RenderAudioTargetObject& context,
                                                    std::unique_ptr<Media::AudioBuffer>&& block) override
    {
        journal.add("filter " + std::to_string(context.object->layer));
        return std::move(block);
    }

    RenderTest::Journal& journal;
};

// Serves both as the effect the section finds on a control layer and as the gain record that the
// output applies. The gains are set by the builder, and controlAudio merely counts its calls.
class FakeAudioGroup : public Effect::EffectBase, public Render::AudioGroupGain {
public:
    FakeAudioGroup() : EffectBase(L"グループ制御(音声)", Effect::EffectKind::Control, Effect::EffectMedia::Audio) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    Effect::EffectItemLayerRange& getLayerRange() override { return range; }
    void controlAudio(Render::RenderAudioTargetObject&) override { ++controlCalls; }

    Effect::EffectItemLayerRange range{items, L"対象レイヤー数", 0, 0, 1000, true};
    // Atomic because it is incremented during rendering and read by the test thread.
    std::atomic<int> controlCalls{0};
};

// Moves the layers of its range `shift` frames later.
class FakeTimeControl : public Effect::EffectBase {
public:
    explicit FakeTimeControl(std::int32_t shift)
        : EffectBase(L"時間制御(オブジェクト)", Effect::EffectKind::Control, Effect::EffectMedia::VideoAudio),
          shift(shift)
    {
    }
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    Effect::EffectItemLayerRange& getLayerRange() override { return range; }
    void preInputAudio(Render::RenderAudioTargetObject& context) override
    {
        // The frame has to change first, since time and blockStart are derived from it. With a
        // shift of 40, frame 10 becomes 50 and, at 1600 samples per frame, blockStart becomes
        // 80000. baseFrame is left alone and keeps the unshifted frame.
        context.frame += shift;
        context.time = context.frame;
        context.blockStart = Render::RenderWorkerBase::samplePosition(*context.scene, context.frame);
    }

    Effect::EffectItemLayerRange range{items, L"対象レイヤー数", 0, 0, 1000, true};
    const std::int32_t shift;
};

// Plays a scene's audio by running its section on the layer walk's thread.
class FakeSceneAudio : public Effect::EffectBase {
public:
    FakeSceneAudio(Render::RenderAudioWorker& worker, Edit::Scene& played)
        : EffectBase(L"テストシーン音声", Effect::EffectKind::Input, Effect::EffectMedia::Audio), worker(worker),
          played(played)
    {
    }
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    void preInputAudio(Render::RenderAudioTargetObject& context) override
    {
        // Renders into a member rather than a local, because the buffer is read later on the
        // object thread, after this call has returned.
        worker.renderSection(played, context.frame, inner);
    }
    // Object thread: the inner section's tasks ran before this one.
    std::unique_ptr<Media::AudioBuffer> inputAudio(Render::RenderAudioTargetObject&) override
    {
        // The lock covers the two results that the test thread reads. The inner buffer is not
        // covered by the getters; it relies on the task order.
        std::lock_guard lock(mutex_);
        samples_ = inner.sampleCount;
        peak_ = 0.0f;
        for (std::int32_t i = 0; i < inner.sampleCount; ++i) {
            peak_ = std::max({peak_, std::fabs(inner.getChannelData(0)[i]), std::fabs(inner.getChannelData(1)[i])});
        }
        // A clone, because the caller takes ownership while inner stays here for the next frame.
        return inner.clone();
    }
    std::int32_t innerSamples() const
    {
        std::lock_guard lock(mutex_);
        return samples_;
    }
    float innerPeak() const
    {
        std::lock_guard lock(mutex_);
        return peak_;
    }

    Render::RenderAudioWorker& worker;
    Edit::Scene& played;
    Media::AudioBuffer inner;

private:
    mutable std::mutex mutex_;
    // -1 here and in the peak means inputAudio has not run, which keeps that case apart from a
    // block that was rendered but silent.
    std::int32_t samples_ = -1;
    float peak_ = -1.0f;
};

// Returns the filed object together with its input in the concrete type, so a test can change
// flags and read records without a cast. Both are shared with the scene.
template <class Input>
struct Placed {
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Input> input;
};

struct GroupPlaced {
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<FakeAudioGroup> gains;
};

// Objects are filed directly, as a loaded project files them.
struct SceneBuilder {
    explicit SceneBuilder(Edit::Scene& scene) : scene(scene) {}

    // The effects keep the order given, which is the order tests rely on when they replace one by
    // index. The end frame is inclusive: 0 to 59 is 60 frames.
    std::shared_ptr<Edit::Object> add(std::int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects,
                                      std::int32_t start, std::int32_t end)
    {
        auto object = std::make_shared<Edit::Object>(layer, start, end);
        for (auto& effect : effects) {
            object->effects.list.push_back(effect);
        }
        scene.layers.ensureLayer(layer).objects.push_back(object);
        // Only ever raises the value, so layers may be added in any order.
        scene.layers.lastLayer = std::max(scene.layers.lastLayer, layer);
        return object;
    }
    // A tone with "映像再生", and its own filter when asked.
    Placed<FakeTone> tone(std::int32_t layer, std::int32_t start, std::int32_t end, bool constant = false,
                          bool withFilter = false)
    {
        auto input = std::make_shared<FakeTone>(journal, constant);
        std::vector<std::shared_ptr<Effect::EffectBase>> list{input, std::make_shared<Effect::MovieOutput>()};
        if (withFilter) {
            list.push_back(std::make_shared<FakeFilter>(journal));
        }
        return {add(layer, list, start, end), input};
    }
    // The object runs from frame 0 to 1000, past every frame the tests render, so the group is
    // active throughout. Both channels get the same gain.
    GroupPlaced audioGroup(std::int32_t layer, std::int32_t range, bool withFilter, float gain)
    {
        auto control = std::make_shared<FakeAudioGroup>();
        control->range.value = range;
        control->leftGain = control->rightGain = gain;
        std::vector<std::shared_ptr<Effect::EffectBase>> list{control};
        if (withFilter) {
            list.push_back(std::make_shared<FakeFilter>(journal));
        }
        auto object = add(layer, list, 0, 1000);
        // add() files plain objects, so the control flag is set here.
        object->effects.controlObject = true;
        return {object, control};
    }
    std::shared_ptr<Edit::Object> timeControl(std::int32_t layer, std::int32_t range, std::int32_t shift)
    {
        auto control = std::make_shared<FakeTimeControl>(shift);
        // The number of layers after this one that are shifted: 2 on layer 0 covers layers 1 and
        // 2.
        control->range.value = range;
        auto object = add(layer, {control}, 0, 1000);
        object->effects.controlObject = true;
        return object;
    }
    // The played scene may be the one the object is filed in, which is how the recursion test is
    // set up. Worker and scene are held by reference and must outlive the object's renders.
    Placed<FakeSceneAudio> sceneAudio(std::int32_t layer, Render::RenderAudioWorker& worker, Edit::Scene& played)
    {
        auto input = std::make_shared<FakeSceneAudio>(worker, played);
        return {add(layer, {input, std::make_shared<Effect::MovieOutput>()}, 0, 100), input};
    }

    Edit::Scene& scene;
    RenderTest::Journal journal;
};

}  // namespace AudioTest
