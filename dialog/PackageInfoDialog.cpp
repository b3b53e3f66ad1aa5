/*
 * Shows the package rows in a tree widget and returns the indices of those selected on
 * confirmation. show adds the list item and runs the dialog; the item builds its widget in create
 * and collects the selection in submit, from where show takes it.
 */
#include "dialog/PackageInfoDialog.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "dialog/DialogItem.h"

namespace Dialog {

// The packages in three columns; names and texts came with the packages and are
// shown as they stand.
class PackageInfoDialog::PackageList : public DialogItem {
public:
    explicit PackageList(const std::vector<Row>& rows) : rows_(rows)
    {
        height = 240;
        width = 560;
    }

    void create(QWidget* parent, int x, int y, int w, int h) override
    {
        auto* tree = new QTreeWidget(parent);
        tree->setGeometry(x, y, w, h);
        tree->setColumnCount(3);
        tree->setHeaderLabels({QString::fromStdWString(translateDialogText(L"パッケージ名")),
                               QString::fromStdWString(translateDialogText(L"インストール日時")),
                               QString::fromStdWString(translateDialogText(L"情報"))});
        tree->setColumnWidth(0, 160);
        tree->setColumnWidth(1, 140);
        tree->setRootIsDecorated(false);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Items are appended in row order and sorting is not turned on, so an item's index is also
        // its index in rows_.
        for (const Row& row : rows_) {
            auto* item = new QTreeWidgetItem(tree);
            item->setText(0, QString::fromStdWString(row.name));
            item->setText(1, QString::fromStdWString(row.date));
            item->setText(2, QString::fromStdWString(row.information));
        }
        tree->show();
        tree_ = tree;
        hwnd = tree;
    }

    bool submit() override
    {
        // Emptied first so that a repeated submit does not add the same rows twice. Selecting the
        // first and third package gives 0 and 2.
        chosen.clear();
        for (int i = 0; tree_ != nullptr && i < tree_->topLevelItemCount(); ++i) {
            if (tree_->topLevelItem(i)->isSelected()) {
                chosen.push_back(static_cast<std::size_t>(i));
            }
        }
        return true;
    }

    void update() override {}

    std::vector<std::size_t> chosen;

private:
    // A reference, not a copy: the caller's rows must outlive the widget's creation.
    const std::vector<Row>& rows_;
    QTreeWidget* tree_ = nullptr;
};

std::vector<std::size_t> PackageInfoDialog::show(const std::vector<Row>& rows)
{
    title = L"パッケージ情報";
    // Drops the items of an earlier call, so the same dialog object can be shown again.
    items.clear();
    auto* list = add<PackageList>(rows);
    addConfirmButton(L"アンインストール", L"閉じる");
    buttonMode = 3;
    if (!create(600)) {
        return {};
    }
    return list->chosen;
}

}  // namespace Dialog
