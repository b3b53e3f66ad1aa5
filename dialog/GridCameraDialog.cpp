/*
 * Edits the current scene's camera grid: `show` fills two number items from the scene's view, runs
 * the form, then writes the answers to the scene and from there to the settings service. It
 * returns false, with nothing changed, when there is no current scene or the form is not accepted.
 */
#include "dialog/GridCameraDialog.h"

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/DialogItemNumber.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Dialog {

GridCameraDialog::GridCameraDialog()
{
    title = L"グリッド(カメラ制御)の設定";
}

bool GridCameraDialog::show()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return false;
    }
    const Edit::SceneView& view = edit->getCurrentScene()->view;
    // Drops the items of an earlier `show`, which would otherwise appear again beside the new
    // ones.
    items.clear();
    DialogItemNumber* step = addNumber(L"表示間隔", view.gridStep, 1.0f, 10000.0f);
    DialogItemNumber* range = addNumber(L"表示範囲", view.gridRange, 10.0f, 100000.0f);
    if (!create(0)) {
        return false;
    }
    // The edit's start stops playback; the view's grid keeps no undo step.
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.objectChanged = true;
    section.timePanelChanged = true;
    Edit::SceneView& current = edit->getCurrentScene()->view;
    current.gridStep = float(step->value);
    current.gridRange = float(range->value);
    // The defaults are optional: without the settings service the scene still changes.
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        settings->gridStep = current.gridStep;
        settings->gridRange = current.gridRange;
    }
    return true;
}

}  // namespace Dialog
