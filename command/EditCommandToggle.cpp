/*
 * Switches flags on effects and whole objects, with undo and a refresh of the panels. Each setter
 * turns away unusable input, logs the request, opens an update section, marks in it what must be
 * refreshed, begins an undo group, hands the target to undo and writes the flag last. That order
 * matters: undo has to receive the target while it still holds its old value. The effect setters
 * do these steps themselves, while the object setters pass a small lambda to writeObjectFlag. When
 * there is no undo service the flag is still written, just not recorded.
 */
#include "command/EditCommand.h"

#include <memory>

#include "command/EditCommandSupport.h"
#include "core/Log.h"
#include "effect/EffectBase.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

using CommandSupport::editService;
using CommandSupport::undoService;

// The block's checks follow the effect through the close's row refresh; the blocks stay.
void markEffectFlagEdit(UpdateSection& section, const std::shared_ptr<Object>& object)
{
    // Sets itemValuesChanged where markObjectFlagEdit sets effectsChanged; that difference is what
    // keeps the blocks from being built again.
    section.itemValuesChanged = true;
    section.timePanelChanged = true;
    section.colorPanelChanged = true;
    section.objectChanged = true;
    section.eventObject = object;
}

// The object flags change which toggles a block shows: the panel builds its blocks again.
void markObjectFlagEdit(UpdateSection& section, const std::shared_ptr<Object>& object)
{
    section.effectsChanged = true;
    section.timePanelChanged = true;
    section.colorPanelChanged = true;
    section.textPanelChanged = true;
    section.objectChanged = true;
    section.eventObject = object;
}

// Compares addresses, so an equal effect in another instance does not count. The effect setters
// use it to refuse an effect that is not, or no longer, in this object's list.
bool holds(const Object& object, const Effect::EffectBase* effect)
{
    for (const auto& item : object.effects.list) {
        if (item.get() == effect) {
            return true;
        }
    }
    return false;
}

// The caller has logged; one step recording the object's flags.
template <class Write>
void writeObjectFlag(const char* place, const std::shared_ptr<Object>& object, const Write& write)
{
    // editService raises before anything is marked or written if there is no scene. The section
    // stays open until the function returns, so the write at the end falls inside it.
    UpdateSection section = editService(place).beginUpdateSection();
    markObjectFlagEdit(section, object);
    section.beginUndoGroup();
    if (auto* undo = undoService()) {
        undo->pushObjectFlag(object);
    }
    // The lambda may change two flags, as the camera and clipping setters do; both belong to the
    // one undo group begun above.
    write(*object);
}

}  // namespace

void EditCommand::setEnableEffect(const std::shared_ptr<Object>& object,
                                  const std::shared_ptr<Effect::EffectBase>& effect, bool enable)
{
    static const char* place = "Edit::EditCommand::setEnableEffect";
    // A refused request leaves no log line, no undo group and no refresh.
    if (!object || !effect || !holds(*object, effect.get())) {
        return;
    }
    System::Log::infoW(place, L"set enable effect [%s] layer=%d frame=%d enable=%d", effect->name, object->layer,
                       object->frame.start, enable ? 1 : 0);
    UpdateSection section = editService(place).beginUpdateSection();
    markEffectFlagEdit(section, object);
    section.beginUndoGroup();
    if (auto* undo = undoService()) {
        undo->pushEffectUpdate(effect);
    }
    // The stored flag has the opposite sense of the argument: enable=true writes disable=false.
    effect->disable = !enable;
}

void EditCommand::setLockEffect(const std::shared_ptr<Object>& object,
                                const std::shared_ptr<Effect::EffectBase>& effect, bool lock)
{
    static const char* place = "Edit::EditCommand::setLockEffect";
    if (!object || !effect || !holds(*object, effect.get())) {
        return;
    }
    System::Log::infoW(place, L"set lock effect [%s] layer=%d frame=%d lock=%d", effect->name, object->layer,
                       object->frame.start, lock ? 1 : 0);
    UpdateSection section = editService(place).beginUpdateSection();
    markEffectFlagEdit(section, object);
    section.beginUndoGroup();
    // Kept in a variable because a second push may follow for the paired effect.
    auto* undo = undoService();
    if (undo != nullptr) {
        undo->pushEffectUpdate(effect);
    }
    effect->lock = lock;
    // The handles the preview shows belong to the output of an input: both lock together.
    const auto& list = object->effects.list;
    // The output is taken to be at index 1. Locking an input at index 0 therefore locks list[1]
    // too, while locking an effect of another kind changes that one alone. The size test guards
    // list[1] when the object has a single effect, and the last test avoids pushing and writing
    // the same effect twice.
    if (effect->kind == Effect::EffectKind::Input && list.size() > 1 && list[1] != effect) {
        if (undo != nullptr) {
            undo->pushEffectUpdate(list[1]);
        }
        list[1]->lock = lock;
    }
}

void EditCommand::setEnableGroupObject(const std::shared_ptr<Object>& object, bool enable)
{
    static const char* place = "Edit::EditCommand::setEnableGroupObject";
    if (!object) {
        return;
    }
    System::Log::info(place, "set enable group layer=%d frame=%d enable=%d", object->layer, object->frame.start,
                      enable ? 1 : 0);
    // Touches groupControl alone; the camera and clipping flags keep their values.
    writeObjectFlag(place, object, [enable](Object& target) { target.groupControl = enable; });
}

void EditCommand::setEnableCameraObject(const std::shared_ptr<Object>& object, bool enable)
{
    static const char* place = "Edit::EditCommand::setEnableCameraObject";
    if (!object) {
        return;
    }
    System::Log::info(place, "set enable camera layer=%d frame=%d enable=%d", object->layer, object->frame.start,
                      enable ? 1 : 0);
    // Camera and clipping exclude each other. An object with clipping=true ends with camera=true
    // and clipping=false, but switching the camera off does not bring clipping back.
    writeObjectFlag(place, object, [enable](Object& target) {
                        target.camera = enable;
                        if (enable) {
                            target.clipping = false;
                        }
                    });
}

void EditCommand::setEnableClippingObject(const std::shared_ptr<Object>& object, bool enable)
{
    static const char* place = "Edit::EditCommand::setEnableClippingObject";
    if (!object) {
        return;
    }
    System::Log::info(place, "set enable clipping layer=%d frame=%d enable=%d", object->layer, object->frame.start,
                      enable ? 1 : 0);
    // Keeps the same exclusion from the other side: clipping on clears the camera, clipping off
    // leaves it as it was.
    writeObjectFlag(place, object, [enable](Object& target) {
                        target.clipping = enable;
                        if (enable) {
                            target.camera = false;
                        }
                    });
}

}  // namespace Edit
