#pragma once

#include <functional>

#include "effect/item/EffectItemMediaFile.h"
#include "panel/property/EffectItemFileText.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class TextClearButtonControl;
class TextIconButtonControl;
}  // namespace Control
namespace Window {
class BaseMenu;
}

namespace Component {

// Source of a media item: an image or video file, another scene or the virtual buffer, set on
// the target object only.
class EffectItemMediaFileControl : public EffectItemControl<Effect::EffectItemMediaFile> {
public:
    EffectItemMediaFileControl(EffectSetting* block, Window::WindowControlList& rows,
                               const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                               std::int32_t height);

    // A file or named buffer; an empty path clears the source.
    void updateFile(const std::wstring& path) override;
    void chooseScene(std::int32_t id);
    // The picker with the input readers' image (or video) filter; a cancel changes nothing.
    void chooseFile(bool image);
    void updateValue() override;
    void procPaint() override;
    // Image file, video file, the scenes, the virtual buffer; the source checked.
    void buildSourceMenu(Window::BaseMenu& menu);
    // A press on the name: with Alt only a double click acts, switching to the referred scene.
    void pressName();

    Control::TextIconButtonControl* nameButton;
    Control::TextClearButtonControl* field;
};

// The "シーン" sub-menu (greyed when no scene can be chosen) and the "仮想バッファ" entry
// that close the media-file and mask rows' source menus.
void insertSceneAndBufferEntries(Window::BaseMenu& menu, MediaSource source, std::int32_t chosenSceneId,
                                 const wchar_t* effectName, const std::function<void(std::int32_t)>& chooseScene,
                                 const std::function<void()>& chooseBuffer);

}  // namespace Component
