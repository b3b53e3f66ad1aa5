/*
 * Changes how the focus or target object is drawn: moves, zooms or rotates it by steps, fits it to
 * the scene, or turns it to the front. The step commands share adjustFocusMedia, which finds the
 * drawing effect, opens the section, saves the effect for undo and then runs the given change.
 * canFitMediaToScreen and fitMediaToScreen use the same findFitTarget, so the answer and the
 * action follow the same conditions. faceMediaFront checks the effects and leaves the change
 * itself to the effect.
 */
#include "command/EditCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "command/EditCommandSupport.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementLookup.h"
#include "effect/object/BasicOutput.h"
#include "effect/object/MoveEffect.h"
#include "effect/object/MoveRotateEffect.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

// The focus object's drawing effect, or none.
std::shared_ptr<Effect::MoveEffect> focusMoveEffect(const EditService& edit)
{
    const auto& focus = edit.getCurrentScene()->view.focusObject;
    return focus ? focus->effects.getMoveEffect() : nullptr;
}

// One step on items of the focus object's drawing effect, as one undo step.
template <class Change>
void adjustFocusMedia(const char* place, const Change& change)
{
    auto& edit = CommandSupport::editService(place);
    // Looked up before the section is opened, so that without a drawing effect no empty undo group
    // arises. The shared pointer keeps the effect alive during the change.
    const auto effect = focusMoveEffect(edit);
    if (!effect) {
        return;
    }
    UpdateSection section = edit.beginUpdateSection();
    section.itemValuesChanged = true;
    section.timePanelChanged = true;
    section.colorPanelChanged = true;
    section.objectChanged = true;
    section.beginUndoGroup();
    // The whole effect is saved before the change runs, so a change may touch several of its items
    // without saving each one.
    if (auto* undo = CommandSupport::undoService()) {
        undo->pushEffectUpdate(effect);
    }
    change(*effect, edit.settings);
}

// The object is held as shared owner because output is a plain pointer to its second effect. It
// stays valid only while that effect remains in the object's list.
struct FitTarget {
    std::shared_ptr<Object> object;
    Effect::BasicOutput* output = nullptr;
    double scale = 0.0;
};

// An input with a picture size, followed by the standard drawing.
bool findFitTarget(const Scene& scene, FitTarget& target)
{
    const auto targets = EditCommand::getTargetObjects(scene);
    if (targets.empty()) {
        return false;
    }
    target.object = targets.front();
    const auto& list = target.object->effects.list;
    if (list.size() < 2 || list[0]->kind != Effect::EffectKind::Input) {
        return false;
    }
    // Both sides are packed into one value, width in the low 16 bits and height in the high 16.
    // 0x04380780 is thus 1920×1080.
    const std::uint32_t size = list[0]->getSourceSize();
    const std::uint32_t width = size & 0xFFFFu;
    const std::uint32_t height = size >> 16;
    // A size with one side 0 has no ratio to the scene: as unfit as no size.
    if (width == 0 || height == 0) {
        return false;
    }
    target.output = dynamic_cast<Effect::BasicOutput*>(list[1].get());
    if (target.output == nullptr) {
        return false;
    }
    // The smaller ratio keeps the whole picture inside the scene. A 1000×1000 picture in a
    // 1920×1080 scene gives min(1.92, 1.08) = 1.08.
    target.scale = std::min(double(scene.width) / double(width), double(scene.height) / double(height));
    return true;
}

}  // namespace

void EditCommand::moveMedia(std::int32_t dx, std::int32_t dy)
{
    adjustFocusMedia("Edit::EditCommand::moveMedia", [dx, dy](Effect::MoveEffect& effect, const EditSettings& settings) {
        const auto* position = effect.positionGroup;
        if (position == nullptr || position->members.size() < 2) {
            return;
        }
        position->members[0]->addValueToAll(double(dx) * settings.mediaMoveDelta);
        position->members[1]->addValueToAll(double(dy) * settings.mediaMoveDelta);
    });
}

// d is a signed number of steps, so a negative value makes the picture smaller. An effect without
// a size item is left unchanged.
void EditCommand::zoomMedia(std::int32_t d)
{
    adjustFocusMedia("Edit::EditCommand::zoomMedia", [d](Effect::MoveEffect& effect, const EditSettings& settings) {
        if (effect.sizeItem != nullptr) {
            effect.sizeItem->addValueToAll(double(d) * settings.mediaZoomDelta);
        }
    });
}

void EditCommand::rotateMedia(std::int32_t d)
{
    adjustFocusMedia("Edit::EditCommand::rotateMedia", [d](Effect::MoveEffect& effect, const EditSettings& settings) {
        if (effect.rotationItem != nullptr) {
            effect.rotationItem->addValueToAll(double(d) * settings.mediaRotateDelta);
        }
    });
}

bool EditCommand::canFitMediaToScreen()
{
    const auto* edit = System::Singleton<EditService>::getInstance();
    FitTarget target;
    // The tests run from left to right and end with false if the service or the scene is missing,
    // so this can be asked before either exists.
    return edit != nullptr && edit->getCurrentScene() && findFitTarget(*edit->getCurrentScene(), target);
}

// Returns before the section is opened if the object cannot be fitted, so no undo step is made
// then.
void EditCommand::fitMediaToScreen()
{
    auto& edit = CommandSupport::editService("Edit::EditCommand::fitMediaToScreen");
    FitTarget target;
    if (!findFitTarget(*edit.getCurrentScene(), target)) {
        return;
    }
    UpdateSection section = edit.beginUpdateSection();
    section.markObjectEffectsChanged(target.object);
    section.beginUndoGroup();
    // Saved at object level, before setMovement gets the object and before any item changes.
    if (auto* undo = CommandSupport::undoService()) {
        undo->pushObjectSection(target.object);
    }
    auto& output = *target.output;
    Effect::EffectItemNumber* const items[] = {
        &output.x,         &output.y,         &output.z,         &output.centerX,
        &output.centerY,   &output.centerZ,   &output.rotationX, &output.rotationY,
        &output.rotationZ, &output.aspect,    &output.zoom,
    };
    // All items lose their movement before the first value is written, since the second loop sets
    // just the value at index 0 of each.
    auto* still = Effect::MovementLookup::getNoMove();
    for (auto* item : items) {
        item->setMovement(still, *target.object);
    }
    for (auto* item : items) {
        // Zoom is a percentage, so a scale of 1.08 becomes 108.0. Position, centre, rotation and
        // aspect go back to 0.
        item->setValueAt(item == &output.zoom ? target.scale * 100.0 : 0.0, 0);
    }
}

void EditCommand::faceMediaFront()
{
    auto& edit = CommandSupport::editService("Edit::EditCommand::faceMediaFront");
    // Works on the focus object, unlike the fit command, which takes the first target. The copied
    // pointer keeps the object alive during faceFront.
    const auto focus = edit.getCurrentScene()->view.focusObject;
    if (!focus) {
        return;
    }
    const auto& list = focus->effects.list;
    if (list.size() < 2 || list[0]->kind != Effect::EffectKind::Input) {
        return;
    }
    const auto effect = std::dynamic_pointer_cast<Effect::MoveRotateEffect>(list[1]);
    if (!effect) {
        return;
    }
    // Until the property panel shows sections it answers none; the first one stands in.
    const auto& shownSection = projectHooks().shownSectionIndex;
    // An answer below 0 becomes section 0, and so does a hook that is not set.
    effect->faceFront(focus, effect, std::max(shownSection ? shownSection() : 0, 0));
}

}  // namespace Edit
