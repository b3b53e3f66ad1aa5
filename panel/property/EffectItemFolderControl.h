#pragma once

#include "effect/item/EffectItemFolder.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// Folder path row with a picker.
class EffectItemFolderControl : public EffectItemControl<Effect::EffectItemFolder> {
public:
    EffectItemFolderControl(EffectSetting* block, Window::WindowControlList& rows,
                            const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                            std::int32_t height);
};

}  // namespace Component
