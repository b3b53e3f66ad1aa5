/*
 * Adapts the integer row to a value that belongs to an object's layer range. The slider, the
 * gesture and the commit stay those of the base row; only what is recorded at the begin and what
 * is marked when a value is stored differ.
 */
#include "panel/property/EffectItemLayerRangeControl.h"

#include "core/Singleton.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "window/widget/SliderInputControl.h"

namespace Component {

EffectItemLayerRangeControl::EffectItemLayerRangeControl(EffectSetting* block, Window::WindowControlList& rows,
                                                         const std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem& item, std::int32_t height)
    : EffectItemIntegerControl(block, rows, effect, item, height)
{
    // A count of layers: typed as a plain number, any character.
    slider.expressionInput = false;
    // The base constructor has already turned expressions on and set a filter, so both are taken
    // back here.
    slider.edit->filter = nullptr;
    slider.zeroText = L"---";
    slider.updateText();
}

void EffectItemLayerRangeControl::recordGesture()
{
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    const std::shared_ptr<Edit::Object> target = getTargetObject();
    if (undo == nullptr) {
        return;
    }
    // The group opens even without a target, since the slider's end callback commits in either
    // case.
    undo->beginGroup();
    if (target) {
        undo->pushObjectLayerRange(target);
    }
}

void EffectItemLayerRangeControl::storeValue(Edit::UpdateSection& section, Edit::Object* target,
                                             std::int32_t value)
{
    item->value = value;
    section.objectsChanged = true;
    // The dirty mark goes to the entry of the layer the target lies on. Without a target, a scene
    // or an entry only the value and the general change flag are set.
    if (target != nullptr && section.scene) {
        if (auto* entry = section.scene->layers.findEntry(target->layer)) {
            entry->rangesDirty = true;
        }
    }
}

}  // namespace Component
