#pragma once

#include <memory>

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectSetting;

// Least form of a property row: it keeps its block's row container, the
// effect that owns the item, and the item. Drawing and editing come with the panel.
class EffectItemBaseControl {
public:
    EffectItemBaseControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
    virtual ~EffectItemBaseControl();
    EffectItemBaseControl(const EffectItemBaseControl&) = delete;
    EffectItemBaseControl& operator=(const EffectItemBaseControl&) = delete;

    EffectSetting& container;
    Effect::EffectBase& effect;
    Effect::EffectItem& item;
};

}  // namespace Component
