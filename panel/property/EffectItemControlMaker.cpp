#include "panel/property/EffectItemControlMaker.h"

#include "panel/property/EffectItemButtonControl.h"
#include "panel/property/EffectItemCheckButtonControl.h"
#include "panel/property/EffectItemCheckControl.h"
#include "panel/property/EffectItemFileControl.h"
#include "panel/property/EffectItemFolderControl.h"
#include "panel/property/EffectItemIntegerControl.h"
#include "panel/property/EffectItemLayerRangeControl.h"
#include "panel/property/EffectItemNumberControl.h"
#include "panel/property/EffectItemSceneControl.h"
#include "panel/property/EffectItemSeparatorControl.h"
#include "panel/property/EffectItemStringControl.h"

namespace Component {

std::shared_ptr<EffectItemBaseControl> EffectItemControlMaker::make(Effect::ItemControlKind kind,
                                                                    EffectSetting& container,
                                                                    Effect::EffectBase& effect,
                                                                    Effect::EffectItem& item)
{
    switch (kind) {
    case Effect::ItemControlKind::Check:
        return std::make_shared<EffectItemCheckControl>(container, effect, item);
    case Effect::ItemControlKind::CheckButton:
        return std::make_shared<EffectItemCheckButtonControl>(container, effect, item);
    case Effect::ItemControlKind::Button:
        return std::make_shared<EffectItemButtonControl>(container, effect, item);
    case Effect::ItemControlKind::Separator:
        return std::make_shared<EffectItemSeparatorControl>(container, effect, item);
    case Effect::ItemControlKind::String:
        return std::make_shared<EffectItemStringControl>(container, effect, item);
    case Effect::ItemControlKind::File:
        return std::make_shared<EffectItemFileControl>(container, effect, item);
    case Effect::ItemControlKind::Folder:
        return std::make_shared<EffectItemFolderControl>(container, effect, item);
    case Effect::ItemControlKind::Integer:
        return std::make_shared<EffectItemIntegerControl>(container, effect, item);
    case Effect::ItemControlKind::LayerRange:
        return std::make_shared<EffectItemLayerRangeControl>(container, effect, item);
    case Effect::ItemControlKind::Scene:
        return std::make_shared<EffectItemSceneControl>(container, effect, item);
    case Effect::ItemControlKind::Number:
        return std::make_shared<EffectItemNumberControl>(container, effect, item);
    case Effect::ItemControlKind::Text:
    case Effect::ItemControlKind::Color:
    case Effect::ItemControlKind::Select:
    case Effect::ItemControlKind::FontSelect:
    case Effect::ItemControlKind::SelectButton:
    case Effect::ItemControlKind::ComboFile:
    case Effect::ItemControlKind::CheckSection:
    case Effect::ItemControlKind::MediaFile:
    case Effect::ItemControlKind::MaskSelect:
        // Their rows come with the property panel.
        return {};
    }
    return {};
}

}  // namespace Component
