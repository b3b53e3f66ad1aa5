#pragma once

#include <memory>

namespace Component {
class EffectItemBaseControl;
class EffectSetting;
}  // namespace Component
namespace Window {
class WindowControlList;
}

namespace Effect {

class EffectBase;
class EffectItem;

// The property rows that items ask for.
enum class ItemControlKind {
    Check,
    CheckButton,
    Button,
    Separator,
    String,
    File,
    Folder,
    Integer,
    LayerRange,
    Scene,
    Number,
    Text,
    Color,
    Select,
    FontSelect,
    SelectButton,
    ComboFile,
    CheckSection,
    MediaFile,
    MaskSelect,
};

// The model cannot see the property panel: items ask for their rows through the
// effect hooks' row maker; without one they make no row.
class EffectItemControlHook {
public:
    static std::shared_ptr<Component::EffectItemBaseControl> make(ItemControlKind kind, Component::EffectSetting* block,
                                                                  Window::WindowControlList& rows,
                                                                  const std::shared_ptr<EffectBase>& effect,
                                                                  EffectItem& item);
};

}  // namespace Effect
