#include "dialog/EffectPresetDialog.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "core/Singleton.h"
#include "core/Text.h"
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

// Rows with check boxes in two columns at a fixed height: the item, then its effect.
class EffectPresetDialog::CheckList : public DialogItem {
public:
    CheckList(Effect::EffectPresetTargetList& targets, bool scopeAll) : targets_(targets), scopeAll_(scopeAll)
    {
        height = 480;
        width = 600;
    }

    void create(QWidget* parent, int x, int y, int w, int h) override
    {
        auto* tree = new QTreeWidget(parent);
        tree->setGeometry(x, y, w, h);
        tree->setColumnCount(2);
        tree->setHeaderLabels({QString::fromStdWString(translateDialogText(L"対象項目")), QString()});
        tree->header()->setStretchLastSection(false);
        tree->setColumnWidth(0, 400);
        tree->setColumnWidth(1, 200);
        tree->setRootIsDecorated(false);
        tree->setSortingEnabled(false);
        tree->show();
        QObject::connect(tree, &QTreeWidget::itemChanged, tree, [this](QTreeWidgetItem* row, int) {
            const int index = tree_ ? tree_->indexOfTopLevelItem(row) : -1;
            if (index >= 0 && std::size_t(index) < rows_.size()) {
                rows_[std::size_t(index)].item->checked = row->checkState(0) == Qt::Checked;
            }
        });
        tree_ = tree;
        hwnd = tree;
        fill(scopeAll_);
    }

    // The marks are written as they change.
    bool submit() override { return true; }
    void update() override { fill(scopeAll_); }

    void fill(bool scopeAll)
    {
        scopeAll_ = scopeAll;
        rows_.clear();
        tree_->clear();
        rows_ = EffectPresetDialog::rowsOf(targets_, scopeAll);
        const QSignalBlocker quiet(tree_);
        for (const EffectPresetItem& row : rows_) {
            auto* item = new QTreeWidgetItem(tree_);
            item->setText(0, QString::fromStdWString(translated(row.item->itemName, row.target->effectName)));
            item->setText(1, QString::fromStdWString(translated(row.target->effectName, row.target->effectName)));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, row.item->checked ? Qt::Checked : Qt::Unchecked);
        }
    }

    QTreeWidget* tree() const { return tree_; }

private:
    Effect::EffectPresetTargetList& targets_;
    bool scopeAll_;
    QTreeWidget* tree_ = nullptr;
    std::vector<EffectPresetItem> rows_;
};

EffectPresetDialog::EffectPresetDialog(const std::wstring& effectName)
    : title_(translateDialogText(L"プリセットを作成") + L" - " + effectName)
{
    title = title_.c_str();
}

std::vector<EffectPresetDialog::EffectPresetItem> EffectPresetDialog::rowsOf(Effect::EffectPresetTargetList& targets,
                                                                             bool scopeAll)
{
    std::vector<EffectPresetItem> rows;
    for (auto& target : targets.targets) {
        if (!scopeAll && !target.inOwnRange) {
            continue;
        }
        for (auto& item : target.items) {
            rows.push_back({&target, &item});
        }
    }
    return rows;
}

bool EffectPresetDialog::show(std::wstring& name, std::wstring& label, bool& scopeAll,
                              Effect::EffectPresetTargetList& targets, const std::vector<Preset>& presets,
                              const std::vector<std::wstring>& labels)
{
    presets_ = presets;
    items.clear();
    name_ = addNameComboBox(L"プリセット名", name);
    name_->required = true;
    label_ = addLabelComboBox(label);
    for (const std::wstring& entry : labels) {
        label_->addItem(entry);
    }
    scope_ = addListBox(L"対象範囲", scopeAll ? 1 : 0);
    scope_->addItem(L"自身の項目のみ");
    scope_->addItem(L"自身以降のフィルタ効果を含める");
    list_ = add<CheckList>(targets, scopeAll);
    note = L"対象項目から外すとプリセット適用時に元の値が維持されます";
    okButton = true;
    const bool accepted = create(640);
    if (accepted) {
        name = name_->text;
        label = label_->text;
        scopeAll = scope_->selected == 1;
    }
    name_ = label_ = nullptr;
    scope_ = nullptr;
    list_ = nullptr;
    return accepted;
}

bool EffectPresetDialog::onMessage(QWidget* window, const Platform::Ui::DialogMessage& message)
{
    if (message.message == Platform::Ui::kWmCommand && message.code == Platform::Ui::kCbnDropDown
        && name_ != nullptr && label_ != nullptr && message.control == name_->hwnd) {
        // Refilling a combo box empties its edit field: the typed text is kept.
        const std::wstring typed = Platform::Ui::controlText(name_->hwnd);
        const std::wstring label = Platform::Ui::controlText(label_->hwnd);
        Platform::Ui::clearChoices(name_->hwnd);
        for (const Preset& preset : presets_) {
            if (preset.label == label) {
                Platform::Ui::addChoice(name_->hwnd, preset.name);
            }
        }
        Platform::Ui::setControlText(name_->hwnd, typed);
        return false;
    }
    if (message.message == Platform::Ui::kWmCommand && message.code == Platform::Ui::kCbnSelChange
        && scope_ != nullptr && list_ != nullptr && message.control == scope_->hwnd) {
        list_->fill(Platform::Ui::currentChoice(scope_->hwnd) == 1);
        return false;
    }
    return DialogTemplate::onMessage(window, message);
}

}  // namespace Dialog
