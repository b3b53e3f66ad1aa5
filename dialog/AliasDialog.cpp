/*
 * Gathers the effect definitions and aliases, then runs a form with a name and a label combo box.
 * show() fills defines_ and builds the controls; while the form is open, onMessage() refills the
 * name list from defines_ when that list drops down. The two control pointers are reset to null
 * once create() returns, and onMessage() checks them before use.
 */
#include "dialog/AliasDialog.h"

#include <algorithm>

#include "core/Singleton.h"
#include "dialog/DialogItemComboBox.h"
#include "effect/EffectService.h"
#include "platform/ui/dialog/DialogControl.h"

namespace Dialog {

AliasDialog::AliasDialog(const std::wstring& subject)
    : title_(translateDialogText(L"エイリアスを作成") + L" - " + subject)
{
    // title_ owns the joined text, so the pointer handed over here does not refer to a temporary
    // of the constructor.
    title = title_.c_str();
}

std::vector<std::wstring> AliasDialog::namesUnderLabel(const std::vector<Effect::EffectMenuDefine*>& defines,
                                                       const std::wstring& label)
{
    std::vector<std::wstring> names;
    for (const Effect::EffectMenuDefine* define : defines) {
        if (define->label == label) {
            names.push_back(define->getName());
        }
    }
    return names;
}

bool AliasDialog::show(std::wstring& name, std::wstring& label)
{
    // These are plain pointers to objects held elsewhere, so the list is gathered afresh on each
    // call. Without an effect service it stays empty and the form still opens.
    defines_.clear();
    std::vector<std::wstring> labels;
    if (auto* effects = System::Singleton<Effect::EffectService>::getInstance()) {
        for (Effect::EffectMenuDefine* define : effects->getEffectList()) {
            defines_.push_back(define);
        }
        for (const auto& alias : effects->getAliases()) {
            defines_.push_back(alias.get());
        }
        defines_.erase(std::remove_if(defines_.begin(), defines_.end(),
                                      [](const Effect::EffectMenuDefine* define) { return define->hide != 0; }),
                       defines_.end());
        // A stable sort keeps effects ahead of aliases of equal order, because the effects were
        // added first.
        std::stable_sort(defines_.begin(), defines_.end(),
                         [](const Effect::EffectMenuDefine* a, const Effect::EffectMenuDefine* b) {
                             return a->order < b->order;
                         });
        labels = effects->getAliasLabelList();
    }
    // Drops the controls of an earlier show(), which would otherwise stay in front of the new
    // ones.
    items.clear();
    name_ = addNameComboBox(L"エイリアス名", name);
    label_ = addLabelFolderComboBox(label);
    for (const std::wstring& entry : labels) {
        label_->addItem(entry);
    }
    const bool accepted = create(0);
    if (accepted) {
        name = name_->text;
        label = label_->text;
    }
    name_ = nullptr;
    label_ = nullptr;
    return accepted;
}

bool AliasDialog::onMessage(QWidget* window, const Platform::Ui::DialogMessage& message)
{
    if (message.message == Platform::Ui::kWmCommand && message.code == Platform::Ui::kCbnDropDown
        && name_ != nullptr && label_ != nullptr && message.control == name_->hwnd) {
        // Refilling a combo box empties its edit field: the typed text is kept.
        const std::wstring typed = Platform::Ui::controlText(name_->hwnd);
        Platform::Ui::clearChoices(name_->hwnd);
        // The label is read at the moment the list opens, so a label just typed already counts.
        for (const std::wstring& entry : namesUnderLabel(defines_, Platform::Ui::controlText(label_->hwnd))) {
            Platform::Ui::addChoice(name_->hwnd, entry);
        }
        Platform::Ui::setControlText(name_->hwnd, typed);
        return false;
    }
    return DialogTemplate::onMessage(window, message);
}

}  // namespace Dialog
