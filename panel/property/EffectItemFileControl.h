#pragma once

#include "effect/item/EffectItemFile.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class TextClearButtonControl;
class TextIconButtonControl;
}  // namespace Control

namespace Component {

// Paths are set on the target object only: a file is no value to share.
class EffectItemFileControl : public EffectItemControl<Effect::EffectItemFile> {
public:
    EffectItemFileControl(EffectSetting* block, Window::WindowControlList& rows,
                          const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                          std::int32_t height);

    // An empty path clears the file.
    void updateFile(const std::wstring& path) override;
    void updateValue() override;
    void procPaint() override;
    void chooseFile();

    Control::TextIconButtonControl* nameButton;
    Control::TextClearButtonControl* field;
};

}  // namespace Component
