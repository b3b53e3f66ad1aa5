#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "project/FrameZoom.h"
#include "project/ObjectSelection.h"

namespace Effect {
class EffectBase;
}

namespace Edit {

class Object;

// The view and editing state a scene keeps for the timeline, the previews and the player.
struct SceneView {
    using EffectPair = std::pair<std::shared_ptr<Object>, std::shared_ptr<Effect::EffectBase>>;

    // The effects at the same position, of the same type, in the other selected objects.
    std::vector<std::shared_ptr<Effect::EffectBase>> findSameEffects(const Object& object,
                                                                     const Effect::EffectBase& effect) const;
    std::vector<EffectPair> findSameEffectPairs(const Object& object, const Effect::EffectBase& effect) const;
    // The other selected objects whose first effect is of the same type; the effects stay empty.
    std::vector<EffectPair> findSameKindObjects(const Object& object) const;

    std::int32_t cursorFrame = 0;
    std::int32_t cursorLayer = 0;
    bool playing = false;
    std::int32_t playFrame = 0;
    std::int32_t playMode = 0;
    std::int32_t previewFrame = 0;
    std::shared_ptr<Object> focusObject;
    std::int32_t selectedFrameStart = -1;
    // Negative: up to the end of the scene.
    std::int32_t selectedFrameEnd = -1;
    std::int32_t selectionAnchorFrame = 0;
    float tempoBpm = 120.0f;
    std::int32_t tempoBeat = 4;
    float tempoOffset = 0.0f;
    std::vector<std::int32_t> gridX;
    std::vector<std::int32_t> gridY;
    std::int32_t gridWidth = 200;
    std::int32_t gridHeight = 200;
    float gridStep = 200.0f;
    float gridRange = 10000.0f;
    std::array<float, 4> cameraPosition = {0.0f, 0.0f, -1024.0f, 1.0f};
    std::array<float, 4> cameraTarget = {0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> cameraUp = {0.0f, 1.0f, 0.0f, 0.0f};
    std::array<float, 2> cameraExtra = {0.0f, 1024.0f};
    std::int32_t displayFrame = 0;
    std::int32_t displayFrameCount = 0;
    std::int32_t displayLayer = 0;
    std::int32_t displayLayerCount = 0;
    FrameZoom zoom;
    std::int32_t displayLayerHeight = 0;
    ObjectSelection selection;
};

}  // namespace Edit
