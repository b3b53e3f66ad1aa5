#pragma once

#include "effect/item/EffectItemFolder.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class TextClearButtonControl;
class TextIconButtonControl;
}  // namespace Control

namespace Component {

// Folder row; it takes no dropped files.
class EffectItemFolderControl : public EffectItemControl<Effect::EffectItemFolder> {
public:
    EffectItemFolderControl(EffectSetting* block, Window::WindowControlList& rows,
                            const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                            std::int32_t height);

    // On the target object only; an empty path clears the folder.
    void setFolder(const std::wstring& path);
    void updateValue() override;
    void procPaint() override;
    void chooseFolder();

    Control::TextIconButtonControl* nameButton;
    Control::TextClearButtonControl* field;
};

}  // namespace Component
