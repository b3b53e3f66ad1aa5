/*
 * Produces the sound of one object and mixes it into mixBlock. runChain takes a block from the
 * object's first effect, filterAudio passes it through the filters of the chain members, and
 * outputAudio hands it to an output effect. The block's ownership moves along from step to step,
 * and a null or empty input ends the run early.
 */
#include "render/RenderAudioTargetObject.h"

#include <algorithm>
#include <cwchar>

#include "effect/EffectBase.h"
#include "media/AudioBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/SectionObjects.h"
#include "render/TargetChain.h"

namespace Render {

namespace {

const wchar_t* const kAudioGroupControl = L"グループ制御(音声)";

bool holdsSamples(const std::unique_ptr<Media::AudioBuffer>& block)
{
    return block && block->sampleCount > 0;
}

}  // namespace

bool RenderAudioTargetObject::isInsideScene(std::int32_t sceneId) const
{
    return openScenes && std::find(openScenes->begin(), openScenes->end(), sceneId) != openScenes->end();
}

void RenderAudioTargetObject::updateSectionTime()
{
    if (object) {
        SectionTime::update(sectionTime, *object, frame, time);
    }
}

template <class Body>
void RenderAudioTargetObject::forEachMember(Body&& body)
{
    forEachChainMember(*this, body);
}

void RenderAudioTargetObject::buildObjectChain(std::uint8_t media)
{
    buildChainBelow(*this, media);
}

void RenderAudioTargetObject::buildGroupChain()
{
    std::shared_ptr<Edit::Object> current = group;
    if (!current || scene == nullptr) {
        return;
    }
    // The chain is created even if no group qualifies below, which is why outputAudio also checks
    // for an empty one.
    if (!chain) {
        chain = std::make_shared<Chain>();
    }
    for (;;) {
        // A group with nothing but its first effect adds no member, yet the climb still goes on to
        // its parent.
        if (current->effects.list.size() >= 2) {
            chain->push_back(current);
        }
        const auto* gains = dynamic_cast<const AudioGroupGain*>(current->effects.list.front().get());
        const std::int32_t parentLayer = gains != nullptr ? gains->parentGroupLayer : -1;
        // A parent has to lie on a lower layer number: from layer 5 the climb may go on to 2 but
        // ends at 5 or 7, so two groups naming each other cannot loop. A first effect that is not
        // an AudioGroupGain counts as having no parent.
        if (parentLayer == -1 || parentLayer >= current->layer) {
            return;
        }
        auto parent = scene->getVisibleObjectAt(parentLayer, frame, Effect::EffectMedia::Audio);
        if (!parent || std::wcscmp(parent->effects.list.front()->name, kAudioGroupControl) != 0) {
            return;
        }
        current = std::move(parent);
    }
}

void RenderAudioTargetObject::preInputAudio()
{
    forEachMember([this](Edit::Object& member) {
        for (const auto& effect : member.effects.list) {
            if ((effect->kind == Effect::EffectKind::Input || effect->kind == Effect::EffectKind::Filter) &&
                !effect->disable) {
                effect->preInputAudio(*this);
            }
        }
        return true;
    });
}

std::unique_ptr<Media::AudioBuffer> RenderAudioTargetObject::filterAudio(std::unique_ptr<Media::AudioBuffer> block)
{
    forEachMember([&](Edit::Object& member) {
        for (const auto& effect : member.effects.list) {
            if (effect->kind != Effect::EffectKind::Filter || !isAudio(effect->media) || effect->disable) {
                continue;
            }
            // The effect takes the block over and returns the one to go on with, so a null or
            // empty result has to stop the filters that follow.
            block = effect->filterAudio(*this, std::move(block));
            if (!holdsSamples(block)) {
                return false;
            }
        }
        return true;
    });
    return block;
}

void RenderAudioTargetObject::outputAudio(std::unique_ptr<Media::AudioBuffer> block)
{
    // The sound leaves through the first chain member, or through the object itself when there is
    // no chain. The second effect in that member's list does the output, hence the minimum of two.
    const std::shared_ptr<Edit::Object> first = chain && !chain->empty() ? chain->front() : object;
    if (!first || first->effects.list.size() < 2 || mixBlock == nullptr) {
        return;
    }
    const std::shared_ptr<Edit::Object> saved = object;
    const SectionTime savedTime = sectionTime;
    if (first != object) {
        // The output effect reads its object and section time from this target, so both are
        // switched for the call and put back afterwards, also when it throws. The object is set
        // first because updateSectionTime works from it.
        object = first;
        updateSectionTime();
    }
    try {
        first->effects.list[1]->outputAudio(*this, *mixBlock, std::move(block));
    } catch (...) {
        object = saved;
        sectionTime = savedTime;
        throw;
    }
    object = saved;
    sectionTime = savedTime;
}

void RenderAudioTargetObject::runChain()
{
    if (!object || object->effects.list.empty()) {
        return;
    }
    std::unique_ptr<Media::AudioBuffer> block = object->effects.list.front()->inputAudio(*this);
    if (!holdsSamples(block)) {
        return;
    }
    block = filterAudio(std::move(block));
    if (block) {
        outputAudio(std::move(block));
    }
}

}  // namespace Render
