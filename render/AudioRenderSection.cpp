/*
 * Builds one frame's sound by stepping through the scene's layers in ascending order with a single
 * running context. Control objects change that context for the layers after them, while each
 * sounding object gets its chain built and prepared on the calling thread. The context is then
 * copied and the copy posted, so the object thread never reads the context that the walk goes on
 * changing. The scene's key stays in the shared set only during the walk, which is how a nested
 * scene that contains itself is recognised.
 */
#include "render/AudioRenderSection.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "core/Log.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"
#include "media/AudioBuffer.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderAudioWorker.h"
#include "render/SectionObjects.h"
#include "render/VideoRenderSection.h"

namespace Render {

namespace {

// These texts choose the branch in layerStep; a control matching neither is run without being
// remembered for later layers.
const wchar_t* const kAudioGroupControl = L"グループ制御(音声)";
const wchar_t* const kTimeControl = L"時間制御(オブジェクト)";

}  // namespace

struct AudioRenderSection::Walk {
    struct GroupEntry {
        std::shared_ptr<Edit::Object> object;
        // Inclusive: the group still applies on this layer and is dropped on the next.
        std::int32_t lastLayer;
    };

    Walk(RenderAudioWorker& worker, std::unordered_set<std::int32_t>& keys, Edit::Scene& scene)
        : worker(worker), keys(keys), scene(scene)
    {
    }
    // Covers a walk that raises. A refused walk never set the flag, so the key of the outer
    // section that owns the scene stays in place.
    ~Walk()
    {
        if (inserted) {
            keys.erase(scene.id);
        }
    }

    void run(std::int32_t frame, Media::AudioBuffer& block);
    void layerStep(std::int32_t i);
    void releaseTimeControl();
    void runControl(const std::shared_ptr<Edit::Object>& object);
    void mixObject(const std::shared_ptr<Edit::Object>& object);
    void setLayerVolume(std::int32_t i);
    std::int64_t position(std::int32_t frame) const { return RenderWorkerBase::samplePosition(scene, frame); }

    RenderAudioWorker& worker;
    std::unordered_set<std::int32_t>& keys;
    Edit::Scene& scene;
    bool inserted = false;
    RenderAudioTargetObject context;
    std::vector<GroupEntry> groups;
    // 0 means no end: an active time control then holds to the last layer.
    std::int32_t timeControlLastLayer = 0;
};

void AudioRenderSection::Walk::run(std::int32_t frame, Media::AudioBuffer& block)
{
    context.scene = &scene;
    context.frame = frame;
    context.time = frame;
    context.mixBlock = &block;
    context.baseFrame = frame;
    context.audioRate = scene.audioRate;
    context.blockStart = position(frame);
    // The difference of two frame starts, not a fixed count, so consecutive blocks meet without
    // gap or overlap. If one frame starts at sample 1601 and the next at 3203, this block has 1602
    // samples.
    context.sampleCount = static_cast<std::int32_t>(position(frame + 1) - context.blockStart);

    Media::AudioBuffer* const target = &block;
    const std::int32_t count = context.sampleCount;
    // Posted before the recursion check, so a refused scene still gets a block of the right size,
    // and before the chains that mix into it.
    worker.postObjectTask([target, count] {
        target->resize(count, 2);
        target->clear();
    });

    if (!keys.insert(scene.id).second) {
        System::Log::warn("Render::RenderWorkerBase::RenderSection::RenderSection", "recursive scene. index=%d num=%d",
                          scene.id, int(keys.size()));
        return;
    }
    inserted = true;
    // A snapshot that includes this scene; the posted copies keep it while the set itself goes on
    // changing.
    context.openScenes = std::make_shared<const std::vector<std::int32_t>>(keys.begin(), keys.end());
    for (std::int32_t i = 0; i <= scene.layers.lastLayer; ++i) {
        layerStep(i);
    }
}

// Puts the context back to the frame's own time. The sample count is left as run set it.
void AudioRenderSection::Walk::releaseTimeControl()
{
    context.timeControl.reset();
    timeControlLastLayer = 0;
    context.frame = context.baseFrame;
    context.time = context.baseFrame;
    context.blockStart = position(context.baseFrame);
}

void AudioRenderSection::Walk::layerStep(std::int32_t i)
{
    // Must precede the object lookup, which uses the context's frame. With a last layer of 5,
    // layer 5 is still controlled and layer 6 is looked up at the frame's own time again.
    if (context.timeControl && timeControlLastLayer != 0 && timeControlLastLayer < i) {
        releaseTimeControl();
    }
    const auto& entry = scene.layers.getEntry(i);
    if (entry.layer && entry.layer->hide) {
        return;
    }
    const std::shared_ptr<Edit::Object> object = entry.getObjectAt(context.frame);
    if (!object || !takesPart(*object, isAudio)) {
        return;
    }
    context.layer = i;
    context.layerVolume.reset();
    // The innermost group still in range wins. With groups on layer 2 reaching to 8 and on layer 4
    // reaching to 6, layer 5 takes the one on 4 and layer 7 falls back to the one on 2.
    std::erase_if(groups, [i](const GroupEntry& group) { return group.lastLayer < i; });
    context.group = groups.empty() || !object->groupControl ? nullptr : groups.back().object;

    Effect::EffectBase& first = firstEffect(*object);
    if (first.kind == Effect::EffectKind::Control) {
        if (named(first, kAudioGroupControl)) {
            if (auto* gains = dynamic_cast<AudioGroupGain*>(&first)) {
                gains->parentGroupLayer = context.group ? context.group->layer : -1;
            }
            // Run before the group is pushed, so it is itself processed under its enclosing group.
            runControl(object);
            context.group = object;
            groups.push_back({object, rangeEnd(*object)});
        } else if (named(first, kTimeControl)) {
            // Time controls do not stack: the earlier one is undone first, so the new one starts
            // from the frame's own time.
            if (context.timeControl) {
                releaseTimeControl();
            }
            context.object = object;
            context.updateSectionTime();
            // Runs here and posts nothing, because the next layer's lookup already depends on the
            // resulting time.
            first.preInputAudio(context);
            context.timeControl = object;
            timeControlLastLayer = ownRangeEnd(*object);
        } else {
            runControl(object);
        }
        return;
    }
    // Without an output that mixes, reading the sound only ends in the output's refusal.
    if (first.kind != Effect::EffectKind::Input || !mixesSound(*object)) {
        return;
    }
    setLayerVolume(i);
    mixObject(object);
}

// Turns percentages into channel gains; balance only weakens the opposite side. Volume 80 with
// balance 50 gives left 0.4 and right 0.8. Neutral settings leave the volume empty, as layerStep
// reset it.
void AudioRenderSection::Walk::setLayerVolume(std::int32_t i)
{
    const auto& layer = scene.layers.getEntry(i).layer;
    if (!layer || (layer->volume == 100.0f && layer->balance == 0.0f)) {
        return;
    }
    // A new object for each layer, since posted copies may still refer to the previous one.
    auto volume = std::make_shared<Media::Volume>();
    volume->left = volume->right = layer->volume * 0.01f;
    if (layer->balance > 0.0f) {
        volume->left *= 1.0f - layer->balance * 0.01f;
    } else if (layer->balance < 0.0f) {
        volume->right *= 1.0f + layer->balance * 0.01f;
    }
    context.layerVolume = std::move(volume);
}

void AudioRenderSection::Walk::runControl(const std::shared_ptr<Edit::Object>& object)
{
    context.object = object;
    context.updateSectionTime();
    // How far into the object the block begins, in samples; the block start may have been moved by
    // a time control.
    context.offsetInObject = context.blockStart - position(object->frame.start);
    firstEffect(*object).preInputAudio(context);
    auto copy = std::make_shared<RenderAudioTargetObject>(context);
    worker.postObjectTask([copy] { firstEffect(*copy->object).controlAudio(*copy); });
    context.chain.reset();
}

void AudioRenderSection::Walk::mixObject(const std::shared_ptr<Edit::Object>& object)
{
    context.object = object;
    context.updateSectionTime();
    context.offsetInObject = context.blockStart - position(object->frame.start);
    context.buildObjectChain(Effect::EffectMedia::Audio);
    context.buildGroupChain();
    try {
        context.preInputAudio();
    } catch (...) {
        context.chain.reset();
        throw;
    }
    // Copied after preInputAudio so that the task sees what it prepared.
    auto copy = std::make_shared<RenderAudioTargetObject>(context);
    worker.postObjectTask([copy] { copy->runChain(); });
    context.chain.reset();
}

AudioRenderSection::AudioRenderSection(RenderAudioWorker& worker, std::unordered_set<std::int32_t>& keys,
                                       Edit::Scene& scene, std::int32_t frame, Media::AudioBuffer& block)
    : walk_(std::make_unique<Walk>(worker, keys, scene))
{
    checkSceneSettings(scene);
    walk_->run(frame, block);
    // Frees the key once the walk ends, even if the section lives on. Clearing the flag stops the
    // walk's destructor from later erasing a key that another section has inserted for the same
    // scene.
    if (walk_->inserted) {
        keys.erase(scene.id);
        walk_->inserted = false;
    }
}

AudioRenderSection::~AudioRenderSection() = default;

}  // namespace Render
