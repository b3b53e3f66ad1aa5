/*
 * Fills the menu editor with the preset colours from the effect service's palette manager, in its
 * list order; without the service the list stays empty.
 */
#include "dialog/PresetColorMenuDialog.h"

#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/PresetColorDefine.h"

namespace Dialog {

void PresetColorMenuDialog::createItems(ListView& list)
{
    if (auto* service = System::Singleton<Effect::EffectService>::getInstance()) {
        for (Effect::PresetColorDefine* define : service->paletteManager.getPresetColorList()) {
            addRow(list, *define);
        }
    }
}

}  // namespace Dialog
