#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/item/EffectItem.h"

namespace Effect {
class EffectBase;
class EffectDefine;
class EffectService;
class MoveEffect;
}  // namespace Effect

namespace Edit {

class LayerObjectManager;
class Object;

// An object's ordered effect list and the rules of what may stand in it: the
// first effect decides what the object is, an input's output stands second,
// filters follow.
class EffectManager {
public:
    using Define = Effect::EffectDefine;

    // Uses the effect service of the application once it exists.
    EffectManager();
    explicit EffectManager(Effect::EffectService* service);

    // Each answers the position of the placed effect.
    std::size_t setEffectByDefine(Define& define);
    std::size_t setInputEffect(Define& define);
    std::size_t setOutputEffect(Define& define);
    std::size_t setFilterEffect(Define& define);
    std::size_t setControlEffect(Define& define);
    // After the first effect was replaced: drops what no longer fits and restores the output.
    void normalizeEffects();
    // The effect whose handles the preview shows: the output after an input,
    // else the first effect; empty when that one does not move the object.
    std::shared_ptr<Effect::MoveEffect> getMoveEffect() const;

    void moveEffectUp(const Effect::EffectBase& effect);
    void moveEffectDown(const Effect::EffectBase& effect);
    // Moves the last filter forward until it stands directly before `before`.
    void moveLastEffectBefore(const Effect::EffectBase& effect, const Effect::EffectBase& before);
    static bool isControlObject(Define& define);
    // The n-th item of that name among the effects of that name; items kept
    // without a row (type codes from 199) are not counted.
    Effect::EffectItem* findEffectItem(const std::wstring& itemName, const std::wstring& effectName,
                                       std::int32_t n) const;
    // The code the timeline colours the object by.
    std::int32_t getObjectType() const;
    // Replaces the target's effects with copies keeping values, disabled and hidden.
    void copyTo(EffectManager& target) const;

    // The current value of every number item at a frame of the object.
    Effect::SectionValueMap getItemValuesAtFrame(LayerObjectManager& layers, const std::shared_ptr<Object>& object,
                                                 std::int32_t frame, bool interpolate) const;
    // The values stored at one point, keyed by this list's items or by the
    // matching items of another object.
    Effect::SectionValueMap getItemPointValues(const Object& object, std::int32_t point,
                                               const Object* other = nullptr) const;

    // The number of layers the first effect of a control object acts on,
    // 0 meaning every following layer.
    std::int32_t getLayerRangeValue() const;
    // The position of the effect in the list, or the list's size.
    std::size_t findPosition(const Effect::EffectBase& effect) const;
    // Raises "not found effect." for a name that is not registered.
    Define& findDefine(const Effect::EffectBase& effect) const;
    Define& findDefine(const std::wstring& name) const;
    // The same, trying the effect settings' table of older effect names.
    Define& findDefineByOldName(const std::wstring& name) const;

    // First: filing reads it of every object.
    bool controlObject = false;
    // Null: the application's effect service.
    Effect::EffectService* service;
    std::vector<std::shared_ptr<Effect::EffectBase>> list;
};

}  // namespace Edit
