/*
 * Fills the menu editor with the named parameter sets held by the effect service, in the order
 * their list gives; without the service no row is added.
 */
#include "dialog/MovementParamsMenuDialog.h"

#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/movement/MovementParamsDefine.h"

namespace Dialog {

void MovementParamsMenuDialog::createItems(ListView& list)
{
    if (auto* service = System::Singleton<Effect::EffectService>::getInstance()) {
        for (Effect::MovementParamsDefine* define : service->movementParams.getMovementParamsList()) {
            addRow(list, *define);
        }
    }
}

}  // namespace Dialog
