#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Folder path row with a picker.
class EffectItemFolderControl : public EffectItemBaseControl {
public:
    EffectItemFolderControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
