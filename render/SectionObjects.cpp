/*
 * Reads from an object's effect list whether a section uses the object and how far down the layers
 * it reaches. The first effect decides its media and kind, and isVideo and isAudio have the form
 * of the predicate takesPart expects.
 */
#include "render/SectionObjects.h"

#include <algorithm>
#include <cwchar>

#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"

namespace Render {

bool named(const Effect::EffectBase& effect, const wchar_t* name)
{
    return std::wcscmp(effect.name, name) == 0;
}

// The list must not be empty, and rangeEnd inherits that condition; takesPart tests for it itself.
Effect::EffectBase& firstEffect(const Edit::Object& object)
{
    return *object.effects.list.front();
}

bool isVideo(std::uint8_t media)
{
    return media == Effect::EffectMedia::Video || media == Effect::EffectMedia::VideoAudio;
}

bool isAudio(std::uint8_t media)
{
    return media == Effect::EffectMedia::Audio || media == Effect::EffectMedia::VideoAudio;
}

bool takesPart(const Edit::Object& object, bool (*carries)(std::uint8_t media))
{
    const auto& list = object.effects.list;
    if (list.empty() || !carries(list.front()->media)) {
        return false;
    }
    // A filter object whose first effect is off still takes part if a later one is on; for other
    // kinds the first effect alone decides.
    if (list.front()->kind == Effect::EffectKind::Filter) {
        return std::any_of(list.begin(), list.end(), [](const auto& effect) { return !effect->disable; });
    }
    return !list.front()->disable;
}

bool mixesSound(const Edit::Object& object)
{
    const auto& list = object.effects.list;
    // The second effect is the one asked, so an object with a single effect never mixes sound.
    return list.size() >= 2 && isAudio(list[1]->media);
}

std::int32_t rangeEnd(const Edit::Object& object)
{
    const std::int32_t range = firstEffect(object).getLayerRange().value;
    // Layer 3 with range 2 ends at layer 5; range 0 adds AllLayers instead.
    return object.layer + (range == 0 ? Edit::LayerObjectManager::AllLayers : range);
}

// Only control objects have their range read, so others may have an empty effect list here.
std::int32_t ownRangeEnd(const Edit::Object& object)
{
    return object.effects.controlObject ? rangeEnd(object) : object.layer;
}

}  // namespace Render
