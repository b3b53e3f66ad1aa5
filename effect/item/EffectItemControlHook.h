#pragma once

#include <functional>
#include <memory>

namespace Component {
class EffectItemBaseControl;
class EffectSetting;
}  // namespace Component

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
};

// The model cannot see the property panel, so the panel installs the maker of
// its rows here when it is created; without a maker items make no row.
class EffectItemControlHook {
public:
    using Maker = std::function<std::shared_ptr<Component::EffectItemBaseControl>(
        ItemControlKind kind, Component::EffectSetting& block, EffectBase& effect, EffectItem& item)>;

    static void setMaker(Maker maker);
    static std::shared_ptr<Component::EffectItemBaseControl> make(ItemControlKind kind, Component::EffectSetting& block,
                                                                  EffectBase& effect, EffectItem& item);
};

}  // namespace Effect
