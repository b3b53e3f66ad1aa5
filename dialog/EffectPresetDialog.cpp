/*
 * Collects the name, label, scope and checked items of a new preset in one modal dialog. The rows
 * point into the caller's target list, so a check mark goes straight there, while name, label and
 * scope are copied back only after OK. While the dialog runs, onMessage keeps two parts in step:
 * the name choices follow the typed label, and the rows follow the chosen scope.
 */
#include "dialog/EffectPresetDialog.h"

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "dialog/DialogItemComboBox.h"
#include "platform/ui/dialog/DialogControl.h"

namespace Dialog {

namespace {

// A text in the context of its effect, as it stands without a language.
std::wstring translated(const std::wstring& text, const std::wstring& effectName)
{
    const auto* service = System::Singleton<Translate::TranslateService>::getInstance();
    return service != nullptr ? service->translateEffect(text, effectName) : text;
}

}  // namespace

// The row keeps pointers and no copies, so the target and its item must stay in place in the
// caller's list for as long as the row exists.
EffectPresetDialog::EffectPresetItem::EffectPresetItem(Effect::EffectPresetTargetList::Target& target_,
                                                       Effect::EffectPresetTargetList::TargetItem& item_)
    : target(&target_), item(&item_)
{
}

std::wstring EffectPresetDialog::EffectPresetItem::getText(int column)
{
    switch (column) {
    case 0: return translated(item->itemName, target->effectName);
    case 1: return translated(target->effectName, target->effectName);
    default: return {};
    }
}

void EffectPresetDialog::EffectPresetItem::setChecked(bool checked)
{
    item->checked = checked;
}

bool EffectPresetDialog::EffectPresetItem::isChecked()
{
    return item->checked;
}

EffectPresetDialog::EffectPresetDialog(const std::wstring& effectName)
    : title_(translateDialogText(L"プリセットを作成") + L" - " + effectName)
{
    // Taken from the finished member, because the base holds a pointer and not a copy of the text.
    title = title_.c_str();
}

// Replaces only the row objects; the control's own rows are not touched here. Once the dialog is
// open, the caller has to remove those before and create them again after, as onMessage does.
void EffectPresetDialog::fillRows(bool scopeAll)
{
    list_->rows.clear();
    for (auto& target : targets_->targets) {
        if (!scopeAll && !target.inOwnRange) {
            continue;
        }
        for (auto& item : target.items) {
            list_->rows.push_back(std::make_unique<EffectPresetItem>(target, item));
        }
    }
}

bool EffectPresetDialog::show(std::wstring& name, std::wstring& label, bool& scopeAll,
                              Effect::EffectPresetTargetList& targets, const std::vector<Preset>& presets,
                              const std::vector<std::wstring>& labels)
{
    presets_ = presets;
    targets_ = &targets;
    // Drops the items of an earlier call, which would otherwise appear a second time above the new
    // ones.
    items.clear();
    name_ = addNameComboBox(L"プリセット名", name);
    name_->required = true;
    // The callback reads label_ when it runs and not when it is set, so it sees the label box made
    // below and the text standing in it at that moment.
    name_->fillChoices = [this](std::vector<std::wstring>& choices) {
        choices.clear();
        const std::wstring typedLabel = Platform::Ui::controlText(label_->hwnd);
        for (const Preset& preset : presets_) {
            if (preset.label == typedLabel) {
                choices.push_back(preset.name);
            }
        }
    };
    label_ = addLabelComboBox(label);
    for (const std::wstring& entry : labels) {
        label_->addItem(entry);
    }
    // Row 0 is the own scope and row 1 the wide one; the read after create and the refill in
    // onMessage rely on this order.
    scope_ = addListBox(L"対象範囲", scopeAll ? 1 : 0);
    scope_->addItem(L"自身の項目のみ");
    scope_->addItem(L"自身以降のフィルタ効果を含める");
    list_ = add<DialogItemListView<EffectPresetItem>>(480, false, true);
    list_->checkBoxes = true;
    list_->addColumn(L"対象項目", 400);
    list_->addColumn(L"", 200);
    fillRows(scopeAll);
    note = L"対象項目から外すとプリセット適用時に元の値が維持されます";
    const bool accepted = create(640);
    if (accepted) {
        name = name_->text;
        label = label_->text;
        scopeAll = scope_->selected != 0;
    }
    // The dialog's items own the controls and the caller owns the targets, so none of these
    // pointers may be used after this call. onMessage tests name_, scope_ and list_ for null
    // before it uses them.
    name_ = label_ = nullptr;
    scope_ = nullptr;
    list_ = nullptr;
    targets_ = nullptr;
    return accepted;
}

bool EffectPresetDialog::onMessage(QWidget* window, const Platform::Ui::DialogMessage& message)
{
    // Opening the name list is the moment to refresh it, since the label may have been edited
    // since the last time.
    if (message.message == Platform::Ui::kWmCommand && message.code == Platform::Ui::kCbnDropDown
        && name_ != nullptr && message.control == name_->hwnd) {
        // Refilling shows the item's text again: the typed one is kept.
        name_->text = Platform::Ui::controlText(name_->hwnd);
        name_->update();
        return false;
    }
    if (message.message == Platform::Ui::kWmCommand && message.code == Platform::Ui::kCbnSelChange
        && scope_ != nullptr && list_ != nullptr && message.control == scope_->hwnd) {
        // The marks live in the targets, so the rows made again keep them.
        list_->removeListViewItems();
        // The order matters: the control's rows go first, then fillRows destroys the row objects
        // and makes new ones, and then the control gets rows for those.
        fillRows(Platform::Ui::currentChoice(scope_->hwnd) != 0);
        list_->createListViewItem();
        return false;
    }
    return DialogTemplate::onMessage(window, message);
}

}  // namespace Dialog
