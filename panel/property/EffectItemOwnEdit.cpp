/*
 * Runs one edit of a row's item inside an update section: marks what changed, optionally records
 * undo, calls the caller's write, then optionally notifies the effect. Without an edit service,
 * current scene or item, write is not called at all.
 */
#include "panel/property/EffectItemOwnEdit.h"

#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "panel/property/EffectItemBaseControl.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Component {

void OwnItemEdit::run(EffectItemBaseControl& row,
                      const std::function<void(Edit::UpdateSection& section, Edit::Object* target)>& write) const
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    Effect::EffectItem* item = row.getItem();
    if (edit == nullptr || !edit->getCurrentScene() || item == nullptr) {
        return;
    }
    const std::shared_ptr<Edit::Object> target = row.getTargetObject();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.objectChanged = true;
    section.eventObject = target;
    section.timePanelChanged = true;
    section.textPanelChanged = section.textPanelChanged || textPanel;
    if (record) {
        section.beginUndoGroup();
        // The effect is pushed before write runs, so undo gets the old value.
        if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
            undo->pushEffectUpdate(row.effect);
        }
    }
    write(section, target.get());
    if (notify) {
        // The item pointer was fetched before write, so write must leave that item object in
        // place.
        row.effect->notifyItemChange(&section, target.get(), row.effect, *item);
    }
}

}  // namespace Component
