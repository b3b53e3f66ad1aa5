/*
 * Edits a whole-number item through a slider that also takes typed expressions. The begin of a
 * gesture opens an undo group and records the old state, the changes in between write the item
 * without recording, and the end commits the group. Recording and storing are virtual steps, so a
 * derived row can replace either one and leave that sequence as it is.
 */
#include "panel/property/EffectItemIntegerControl.h"

#include <cmath>

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "panel/property/EffectItemOwnEdit.h"
#include "panel/property/EffectSetting.h"
#include "panel/property/PanelSliderSettings.h"
#include "project/undo/UndoService.h"
#include "window/widget/SliderInputControl.h"
#include "window/widget/TextControl.h"

namespace Component {

namespace {

// The characters of a number or an expression.
const wchar_t kExpressionCharacters[] = L"[0-9+-.*/%^()]";

}  // namespace

EffectItemIntegerControl::EffectItemIntegerControl(EffectSetting* block, Window::WindowControlList& rows,
                                                   const std::shared_ptr<Effect::EffectBase>& effect,
                                                   Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height),
      label(addChild<Control::TextControl>(0, 0, headerWidth, 0, makeLabel(item, *effect), 2)),
      slider(addChild<Control::SliderInputControl>(headerWidth + marginWidth, 0, 0))
{
    // Without an item there is no range or value to show, so the slider gets neither these nor its
    // callbacks.
    if (this->item == nullptr) {
        return;
    }
    slider.setRange(this->item->defaultValue, this->item->minimum, this->item->maximum, 1.0);
    applyPanelSliderSettings(panel, slider);
    // The callback calls a virtual method at the time of the gesture, so a derived row's override
    // is used although the base constructor sets it up.
    slider.beginCallback = [this](Control::SliderInputControl&) { recordGesture(); };
    slider.changeCallback = [this](Control::SliderInputControl&) { change(); };
    slider.endCallback = [](Control::SliderInputControl&) {
        if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
            undo->commit();
        }
    };
    // Tab moves on to the next typed entry of the block.
    if (const auto& group = EffectSetting::getFocusGroup()) {
        slider.edit->joinGroup(group);
    }
    setUpNumberInput();
    // The zero text is set up before this point, so the text made here can already use it.
    slider.setValue(this->item->value);
    slider.updateText();
}

void EffectItemIntegerControl::setUpNumberInput()
{
    slider.expressionInput = true;
    slider.edit->filter = kExpressionCharacters;
    slider.zeroText.clear();
    // An item with a label shows that label in place of 0, translated in the effect's section when
    // a translation is active. Without a label the zero text stays empty.
    if (item->label != nullptr) {
        slider.zeroText = item->label;
        auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
        if (translate != nullptr && Translate::TranslateService::isActive()) {
            slider.zeroText = translate->translateEffect(item->label, effect->name);
        }
    }
}

std::int32_t EffectItemIntegerControl::roundValue(double value)
{
    // 2.5 gives 3 and -2.5 gives -3, where a plain cast would cut both towards zero.
    return static_cast<std::int32_t>(std::lround(value));
}

void EffectItemIntegerControl::updateValue()
{
    if (item != nullptr) {
        slider.setValue(item->value);
    }
}

void EffectItemIntegerControl::recordGesture()
{
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    if (undo == nullptr) {
        return;
    }
    // The group opens first so that the recorded effect falls into it. The effect must be recorded
    // before the first change, while it still holds the old value.
    undo->beginGroup();
    undo->pushEffectUpdate(effect);
}

void EffectItemIntegerControl::storeValue(Edit::UpdateSection&, Edit::Object*, std::int32_t value)
{
    item->value = value;
}

void EffectItemIntegerControl::change()
{
    if (item == nullptr) {
        return;
    }
    const std::int32_t value = roundValue(slider.getValue());
    OwnItemEdit edit;
    // The gesture's begin has already recorded the old state. Recording here as well would add an
    // entry for each move of a drag.
    edit.record = false;
    edit.run(*this, [this, value](Edit::UpdateSection& section, Edit::Object* target) {
        storeValue(section, target, value);
    });
}

}  // namespace Component
