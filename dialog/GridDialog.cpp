/*
 * Edits the current scene's preview grid. The extra axes travel as text: `formatIntList` turns the
 * scene's lists into the two text items, and `parseIntList` turns the accepted text back into
 * lists. Scene and defaults are both written while the update section is open, and nothing is
 * written when the form is cancelled.
 */
#include "dialog/GridDialog.h"

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/DialogItemNumber.h"
#include "dialog/DialogItemText.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/SceneText.h"
#include "project/UpdateSection.h"

namespace Dialog {

GridDialog::GridDialog(const std::wstring& title_text) : title_(title_text)
{
    title = title_.c_str();
}

bool GridDialog::show()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return false;
    }
    const Edit::SceneView& view = edit->getCurrentScene()->view;
    items.clear();
    auto* width = addInteger(L"横幅", view.gridWidth, 8, 10000);
    auto* height = addInteger(L"縦幅", view.gridHeight, 8, 10000);
    auto* axesX = add<DialogItemText>(L"任意X軸", Edit::formatIntList(view.gridX), false);
    auto* axesY = add<DialogItemText>(L"任意Y軸", Edit::formatIntList(view.gridY), false);
    if (!create(0)) {
        return false;
    }
    // Opened only after the form is accepted, and open until `show` returns, so it covers every
    // write below.
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.timePanelChanged = true;
    section.objectChanged = true;
    Edit::SceneView& current = edit->getCurrentScene()->view;
    Edit::parseIntList(current.gridX, axesX->text);
    Edit::parseIntList(current.gridY, axesY->text);
    current.gridWidth = width->value;
    current.gridHeight = height->value;
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        // Formats the parsed lists again, so the defaults match what the scene really holds.
        settings->gridX = Edit::formatIntList(current.gridX);
        settings->gridY = Edit::formatIntList(current.gridY);
        settings->gridWidth = current.gridWidth;
        settings->gridHeight = current.gridHeight;
    }
    return true;
}

}  // namespace Dialog
