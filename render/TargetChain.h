#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/SectionObjects.h"
#include "render/SectionTime.h"

namespace Render {

// What the video and audio per-object contexts share of their chain: the object
// followed by the filter objects below it, walked member by member.

// The object followed by the unbroken run of filter objects below it at the
// target's frame; the object alone for a single-object target or without a scene.
template <class Target>
void buildChainBelow(Target& target, std::uint8_t media)
{
    target.chain = std::make_shared<typename Target::Chain>();
    if (!target.object) {
        return;
    }
    target.chain->push_back(target.object);
    if (target.singleObject || target.scene == nullptr) {
        return;
    }
    for (std::int32_t i = target.object->layer + 1; i <= target.scene->layers.lastLayer; ++i) {
        auto below = target.scene->getVisibleObjectAt(i, target.frame, media);
        if (!below) {
            continue;
        }
        if (below->effects.list.front()->kind != Effect::EffectKind::Filter) {
            break;
        }
        target.chain->push_back(std::move(below));
    }
}

// Runs body on each member as the target's current object, with its section
// time, until body answers false; the object and section time are put back
// afterwards, also when body raises.
template <class Target, class Body>
void forEachChainMember(Target& target, Body&& body)
{
    if (!target.chain) {
        return;
    }
    const std::shared_ptr<Edit::Object> saved = target.object;
    const SectionTime savedTime = target.sectionTime;
    // A copy: an effect may rebuild the chain while it runs.
    const auto members = target.chain;
    try {
        for (const auto& member : *members) {
            target.object = member;
            target.updateSectionTime();
            if (!body(*member)) {
                break;
            }
        }
    } catch (...) {
        target.object = saved;
        target.sectionTime = savedTime;
        throw;
    }
    target.object = saved;
    target.sectionTime = savedTime;
}

// The chain's video filters after startAfter (all when null) up to and including stopAfter (to the
// end when null), each consuming the picture and giving the next; stops at an empty picture.
template <class Target, class Picture>
Picture filterChainRange(Target& target, Picture image, const Effect::EffectBase* startAfter,
                         const Effect::EffectBase* stopAfter)
{
    bool started = startAfter == nullptr;
    forEachChainMember(target, [&](Edit::Object& member) {
        for (const auto& effect : member.effects.list) {
            if (!started) {
                started = effect.get() == startAfter;
                continue;
            }
            if (effect->kind != Effect::EffectKind::Filter || !isVideo(effect->media) || effect->disable) {
                continue;
            }
            image = effect->filterVideo(target, std::move(image));
            if (!image || effect.get() == stopAfter) {
                return false;
            }
        }
        return true;
    });
    return image;
}

}  // namespace Render
