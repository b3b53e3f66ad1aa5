/*
 * Turns a track of layer numbers into a position by way of three scratch tracks. A call copies the
 * track's movement settings to them, fills their points with the positions of the objects on the
 * named layers, and lets them interpolate at the context's time. The scratch tracks keep their
 * contents between calls, so points and settings are written again before they are read.
 */
#include "effect/item/EffectItemLayerObject.h"

#include "effect/EffectBase.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The object on layer n whose first effect is a shown, enabled video input.
std::shared_ptr<Edit::Object> targetObject(const Render::RenderVideoTargetObject& context, std::int32_t n)
{
    // Here n counts from 0, so layer number 0 arrives as -1 and is turned away.
    if (context.scene == nullptr || n < 0 || n > context.scene->layers.lastLayer) {
        return nullptr;
    }
    auto object = context.scene->layers.findFittingObjectAt(n, context.frame, EffectMedia::Video);
    if (!object || object->effects.list.front()->kind != EffectKind::Input) {
        return nullptr;
    }
    return object;
}

}  // namespace

EffectItemLayerObject::EffectItemLayerObject(std::vector<EffectItem*>& owner, const std::wstring& name,
                                             double defaultValue, double minimum, double maximum, double step)
    : EffectItemNumber(owner, name, defaultValue, minimum, maximum, step, EffectItemType::Number)
{
}

EffectItemLayerObject::~EffectItemLayerObject() = default;

std::array<float, 3> EffectItemLayerObject::getTargetPosition(const Render::RenderVideoTargetObject& context,
                                                               float defaultX, float defaultY, float defaultZ)
{
    if (points.empty()) {
        clampValueIndex(0);
    }
    EffectItemNumber* const tracks[3] = {&scratchX, &scratchY, &scratchZ};
    for (EffectItemNumber* track : tracks) {
        track->points.resize(points.size());
        track->movement = movement;
        track->timeCurve = timeCurve;
        track->movementParams = movementParams;
        track->moveFlags = moveFlags;
    }
    Render::RenderVideoTargetObject other = context;
    // The view of the object being rendered must not carry over into the views of the target
    // objects.
    other.view = {};
    for (std::size_t k = 0; k < points.size(); ++k) {
        // With a scale of 100, a stored point of 300 means layer 3 and gives n = 2.
        const std::int32_t n = (scale != 0 ? points[k] / scale : 0) - 1;
        float position[3] = {defaultX, defaultY, defaultZ};
        if (const auto object = targetObject(context, n)) {
            if (other.object != object) {
                other.object = object;
                other.layer = n;
            }
            // Targets are sampled at the moment being rendered, not at the time of their point on
            // the track.
            other.frame = context.frame;
            other.time = context.time;
            other.updateSectionTime();
            // The view is asked of the effect after the input; an object with nothing but its
            // input leaves the defaults.
            if (object->effects.list.size() > 1) {
                const Render::RenderVideoTargetObjectView view = object->effects.list[1]->getOutputView(other);
                std::copy(view.position, view.position + 3, position);
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            // Points are stored in scaled units: with a scale of 100, position 12.5 becomes 1250.
            tracks[axis]->points[k] = roundToUnit(tracks[axis]->scale * static_cast<double>(position[axis]));
        }
    }
    return {static_cast<float>(scratchX.getValue(context)), static_cast<float>(scratchY.getValue(context)),
            static_cast<float>(scratchZ.getValue(context))};
}

}  // namespace Effect
