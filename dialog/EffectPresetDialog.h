#pragma once

#include <string>
#include <vector>

#include "dialog/DialogItemListView.h"
#include "dialog/DialogTemplate.h"
#include "effect/EffectPresetTargetList.h"

namespace Dialog {

class DialogItemNameComboBox;
class DialogItemListBox;

// Asks for the name, label and scope of a new preset and which items it holds. The check
// marks are written into the target list as they change, so Cancel keeps them too.
class EffectPresetDialog : public DialogTemplate {
public:
    // A row of the item list: one item of one target, checked when the preset holds it.
    class EffectPresetItem : public DialogItemListViewBase::Item {
    public:
        EffectPresetItem(Effect::EffectPresetTargetList::Target& target, Effect::EffectPresetTargetList::TargetItem& item);

        // The item's name, then its effect's, each through the effect's language section.
        std::wstring getText(int column) override;
        void setChecked(bool checked) override;
        bool isChecked() override;

        Effect::EffectPresetTargetList::Target* target;
        Effect::EffectPresetTargetList::TargetItem* item;
    };

    // The existing presets' names under their labels, for the name list.
    struct Preset {
        std::wstring name;
        std::wstring label;
    };

    // The title is "プリセットを作成 - " and the effect's name.
    explicit EffectPresetDialog(const std::wstring& effectName);

    // True on OK, with name, label and scope replaced; false leaves them.
    bool show(std::wstring& name, std::wstring& label, bool& scopeAll, Effect::EffectPresetTargetList& targets,
              const std::vector<Preset>& presets, const std::vector<std::wstring>& labels);
    bool onMessage(QWidget* window, const Platform::Ui::DialogMessage& message) override;

private:
    // The rows of a scope: every target's items in scope all, the own range's only in scope self.
    void fillRows(bool scopeAll);

    std::wstring title_;
    std::vector<Preset> presets_;
    Effect::EffectPresetTargetList* targets_ = nullptr;
    DialogItemNameComboBox* name_ = nullptr;
    DialogItemNameComboBox* label_ = nullptr;
    DialogItemListBox* scope_ = nullptr;
    DialogItemListView<EffectPresetItem>* list_ = nullptr;
};

}  // namespace Dialog
