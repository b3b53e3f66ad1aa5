/*
 * Appends the object editing and grouping entries to the menu it is given. Both methods read the
 * scene's selection and focus or the copy buffer, and grey the entries that do not apply instead
 * of leaving them out, so the order of entries stays the same. That state is read while the menu
 * is being filled, so a later change shows only in a menu filled anew.
 */
#include <algorithm>
#include <memory>

#include "command/EditCommand.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/BaseMenu.h"

namespace Edit {

namespace {

void insertEntry(Window::BaseMenu& menu, const wchar_t* caption, std::function<void()> command, bool enabled)
{
    const Window::MenuItem item = menu.insertItem(caption, std::move(command));
    // Greying needs the command id, which exists only once the entry is inserted.
    if (!enabled) {
        (void)Platform::Ui::setItemEnabled(item.menu, item.commandId, false);
    }
}

}  // namespace

void EditService::insertObjectEditMenu(Window::BaseMenu& menu)
{
    const bool hasTargets = currentScene_ && !EditCommand::getTargetObjects(*currentScene_).empty();
    const bool canPaste = !copyBuffer.objects.empty();
    insertEntry(menu, L"切り取り", [] { EditCommand::cutObject(false); }, hasTargets);
    insertEntry(menu, L"コピー", &EditCommand::copyObject, hasTargets);
    insertEntry(menu, L"貼り付け", [] { EditCommand::pasteObject(); }, canPaste);
    insertEntry(menu, L"削除", &EditCommand::deleteObject, hasTargets);
    insertEntry(menu, L"複製", &EditCommand::duplicateObject, hasTargets);
}

void EditService::insertGroupMenu(Window::BaseMenu& menu)
{
    bool canGroup = false;
    bool canUngroup = false;
    if (currentScene_) {
        const auto& selection = currentScene_->view.selection.objects;
        const auto& focus = currentScene_->view.focusObject;
        canGroup = selection.size() >= 2;
        // The empty test has to come first: std::all_of is true for an empty range, so without it
        // ungrouping would be offered with nothing selected. In that case the focused object
        // decides instead.
        canUngroup = selection.empty()
                         ? focus && focus->layer >= 0 && focus->group != nullptr
                         : std::all_of(selection.begin(), selection.end(),
                                       [](const std::shared_ptr<Object>& object) { return object->group != nullptr; });
    }
    insertEntry(menu, L"グループ化", &EditCommand::setGroup, canGroup);
    insertEntry(menu, L"グループ解除", &EditCommand::clearGroup, canUngroup);
}

}  // namespace Edit
