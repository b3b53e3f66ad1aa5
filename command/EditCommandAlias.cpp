/*
 * Saves objects or a single effect as alias files: it asks for a name and a label, writes an ini
 * file under the alias folder, then has the effect service reload its aliases and attach the
 * label. The three interactive commands share that path through askAliasPath, writeAlias and
 * reloadAndLabel, and differ in the sections they write. A cancelled dialog ends a command before
 * anything is written. saveObjectAliasFile skips the dialog and the reload and writes straight to
 * the path its caller supplies.
 */
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "command/EditCommand.h"
#include "command/EditCommandSupport.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Singleton.h"
#include "dialog/AliasDialog.h"
#include "dialog/DialogItem.h"
#include "dialog/ErrorBox.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "platform/os/PosixFile.h"
#include "project/EditService.h"
#include "project/GroupIdMap.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

namespace {

constexpr const wchar_t* SaveFailedText = L"エイリアスの保存に失敗しました";

// Asks for the name and the label until the path is free or the user agrees
// to overwrite it; empty when the dialog is cancelled.
std::optional<std::wstring> askAliasPath(const std::wstring& subject, const wchar_t* extension, std::wstring& name,
                                         std::wstring& label)
{
    // The caller owns name and label, so what was typed is handed to the next dialog when the user
    // declines to overwrite.
    for (;;) {
        Dialog::AliasDialog dialog(subject);
        if (!dialog.show(name, label)) {
            return std::nullopt;
        }
        const std::wstring path = System::FileName::expandedPath(L"%Alias%/" + name + L"." + extension);
        std::error_code error;
        // The error_code overload returns false instead of throwing when the check itself fails,
        // so such a path counts as free and no question is asked.
        if (!std::filesystem::exists(Platform::Os::toFileSystemPath(path), error)
            || Dialog::showConfirm(L"同名のエイリアスが存在しています\n上書きしますか？", false)) {
            return path;
        }
    }
}

void reloadAndLabel(const std::wstring& name, const std::wstring& label)
{
    if (auto* effects = System::Singleton<Effect::EffectService>::getInstance()) {
        // The reload comes first, so that the label is set on a list that already includes the new
        // file.
        effects->reloadAlias();
        effects->setAliasLabel(name, label);
    }
}

// Writes the file; a failure shows the error box.
void writeAlias(const std::wstring& path, const std::function<void(System::IniFile::Save&)>& write)
{
    try {
        std::error_code error;
        // A failure here is dropped into error and the write is still attempted.
        std::filesystem::create_directories(Platform::Os::toFileSystemPath(path).parent_path(), error);
        System::IniFile::Save writer(path);
        write(writer);
        // An exception from the callback skips finish and lands in the handler below.
        writer.finish();
    } catch (const std::exception&) {
        Dialog::showError(L"%s", SaveFailedText);
    }
}

}  // namespace

void EditCommand::saveObjectAliasFile(const std::wstring& path, const ObjectList& objects)
{
    if (objects.empty()) {
        return;
    }
    writeAlias(path, [&objects](System::IniFile::Save& writer) {
        // A lone object goes into one "Object" section with its frame; several objects are saved
        // under their list positions, so three of them use "0", "1" and "2".
        if (objects.size() == 1) {
            const Object& object = *objects.front();
            writer.writeSection("Object");
            object.saveFrame(writer);
            object.saveFlags(writer);
            object.saveEffects(writer, "Object");
            return;
        }
        // One map serves the whole loop, so group information noted for one object is still there
        // for the next.
        GroupIdMap groups;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            LayerObjectManager::saveObject(writer, 0, std::to_string(i), *objects[i], groups, nullptr);
        }
    });
}

void EditCommand::saveSelectedObjectAlias()
{
    auto& edit = CommandSupport::editService("Edit::EditCommand::saveSelectedObjectAlias");
    const ObjectList objects = getTargetObjects(*edit.getCurrentScene());
    // Checked before the dialog, so the user is not asked to name an alias with nothing in it.
    if (objects.empty()) {
        return;
    }
    std::wstring name;
    std::wstring label;
    const auto path = askAliasPath(Dialog::translateDialogText(L"オブジェクト"), L"object", name, label);
    if (!path) {
        return;
    }
    saveObjectAliasFile(*path, objects);
    reloadAndLabel(name, label);
}

void EditCommand::saveObjectAlias(const Object& object)
{
    std::wstring name;
    std::wstring label;
    const auto path = askAliasPath(Dialog::translateDialogText(L"全体"), L"object", name, label);
    if (!path) {
        return;
    }
    // Unlike the single object case of saveObjectAliasFile, no saveFrame call is made, so the
    // object's timing is not written here.
    writeAlias(*path, [&object](System::IniFile::Save& writer) {
        writer.writeSection("Object");
        object.saveFlags(writer);
        object.saveEffects(writer, "Object");
    });
    reloadAndLabel(name, label);
}

void EditCommand::saveEffectAlias(Effect::EffectBase& effect)
{
    std::wstring name;
    std::wstring label;
    const auto path = askAliasPath(effect.getDisplayName(), L"effect", name, label);
    if (!path) {
        return;
    }
    writeAlias(*path, [&effect](System::IniFile::Save& writer) {
        writer.writeSection("Effect.0");
        effect.saveIniSectionParameter(writer);
    });
    reloadAndLabel(name, label);
}

}  // namespace Edit
