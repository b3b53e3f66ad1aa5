/*
 * Finds the object on a layer at a frame, provided the layer is shown, the object is enabled and
 * its medium fits the request. The first effect stands for the whole object in both tests, except
 * that an object starting with a filter needs any one enabled effect. Scene's method hands
 * straight on to the layer table.
 */
#include "project/LayerObjectManager.h"
#include "project/Scene.h"

#include "effect/EffectBase.h"
#include "project/Object.h"

namespace Edit {

namespace {

bool takesPart(const Object& object)
{
    const auto& list = object.effects.list;
    if (list.empty()) {
        return false;
    }
    if (list.front()->kind == Effect::EffectKind::Filter) {
        for (const auto& effect : list) {
            if (!effect->disable) {
                return true;
            }
        }
        return false;
    }
    return !list.front()->disable;
}

bool mediaMatches(std::uint8_t objectMedia, std::uint8_t requested)
{
    using namespace Effect::EffectMedia;
    if (requested == Any) {
        return true;
    }
    if (requested == None) {
        return false;
    }
    switch (objectMedia) {
    case Video:
    case Audio:
        return requested == objectMedia || requested == VideoAudio;
    // An object with both media answers a request for either or both.
    case VideoAudio:
        return requested != Camera;
    case Camera:
        return requested == Camera;
    default:
        return false;
    }
}

}  // namespace

std::shared_ptr<Object> LayerObjectManager::findFittingObjectAt(std::int32_t layer, std::int32_t frame,
                                                                std::uint8_t media) const
{
    const LayerEntry& entry = getEntry(layer);
    if (entry.layer && entry.layer->hide) {
        return nullptr;
    }
    auto object = entry.getObjectAt(frame);
    // takesPart refuses an empty effect list, so it must be asked before front() is read.
    if (!object || !takesPart(*object) || !mediaMatches(object->effects.list.front()->media, media)) {
        return nullptr;
    }
    return object;
}

std::shared_ptr<Object> Scene::getVisibleObjectAt(std::int32_t layer, std::int32_t frame, std::uint8_t media) const
{
    return layers.findFittingObjectAt(layer, frame, media);
}

}  // namespace Edit
