#pragma once

#include "panel/property/EffectItemIntegerControl.h"

namespace Component {

// The integer row of a layer range ("対象レイヤー数"): its changes are recorded and marked as a
// change of the object's layer range, so that the layer's object index is rebuilt. 0 shows "---".
class EffectItemLayerRangeControl : public EffectItemIntegerControl {
public:
    EffectItemLayerRangeControl(EffectSetting* block, Window::WindowControlList& rows,
                                const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                                std::int32_t height);

protected:
    void recordGesture() override;
    void storeValue(Edit::UpdateSection& section, Edit::Object* target, std::int32_t value) override;
};

}  // namespace Component
