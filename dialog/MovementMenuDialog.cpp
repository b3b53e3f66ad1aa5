/*
 * Fills the menu editor with the effect service's movement definitions, in the order its list
 * gives them; without the service the list stays empty.
 */
#include "dialog/MovementMenuDialog.h"

#include "core/Singleton.h"
#include "effect/EffectService.h"

namespace Dialog {

void MovementMenuDialog::createItems(ListView& list)
{
    if (auto* service = System::Singleton<Effect::EffectService>::getInstance()) {
        for (Effect::MovementDefine* define : service->getMovementList()) {
            addRow(list, *define);
        }
    }
}

}  // namespace Dialog
