/*
 * Runs an image through successive stages, each taking ownership and returning the picture for the
 * next, and yields null as soon as one of them returns none.
 */
#include "render/TextPartEffects.h"

#include "effect/EffectBase.h"
#include "effect/item/EffectItem.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace Render {

std::unique_ptr<Media::ResourceBuffer> applyTextPartEffects(
    RenderVideoTargetObject& object, const std::vector<std::shared_ptr<Effect::EffectBase>>& effects,
    std::unique_ptr<Media::ResourceBuffer> image, RenderVideoTargetObject* parent)
{
    image = object.applyFilterVideo(std::move(image), nullptr, parent);
    // A target without an object counts as one section.
    const std::int32_t sections = object.object ? object.object->frame.getSectionCount() : 1;
    for (const std::shared_ptr<Effect::EffectBase>& effect : effects) {
        if (!image) {
            break;
        }
        // The items get the section count before the filter below runs, so it works with the
        // current number.
        for (Effect::EffectItem* item : effect->items) {
            item->setSectionCount(sections);
        }
        image = effect->filterVideo(object, std::move(image));
    }
    return image;
}

}  // namespace Render
