#pragma once

#include <cstdint>
#include <memory>

#include "panel/property/EffectItemBaseControl.h"

namespace Control {
class IconButtonControl;
class RectControl;
class TextControl;
}  // namespace Control

namespace Component {

// The label row that heads a group of rows and folds it: a group label item's, or, built
// without one, the leading rows of the effect (then folded by the effect's first item).
// A fold is a view state: no transaction, no undo step.
class EffectItemGroupLabelControl : public EffectItemBaseControl {
public:
    EffectItemGroupLabelControl(EffectSetting& block, const std::shared_ptr<Effect::EffectBase>& effect,
                                Effect::EffectItem* label);
    ~EffectItemGroupLabelControl() override;

    // Flips the group's folded flag and rebuilds the block's rows; this row goes with them.
    void toggle();

    EffectSetting& owner;
    // The label item, or the effect's first item.
    Effect::EffectItem* groupItem;
    const std::int32_t iconSize;
    Control::RectControl* line = nullptr;
    Control::IconButtonControl* foldButton = nullptr;
    Control::TextControl* caption = nullptr;
};

// The row that ends a group: 3 pixels with a line at its top.
class EffectItemGroupLabelTerminateControl : public EffectItemBaseControl {
public:
    EffectItemGroupLabelTerminateControl(EffectSetting& block, const std::shared_ptr<Effect::EffectBase>& effect);

    Control::RectControl* line = nullptr;
};

}  // namespace Component
