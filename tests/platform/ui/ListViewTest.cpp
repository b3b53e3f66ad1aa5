/*
 * Checks that Platform::Ui::ListView gets what it shows from its owner through the Listener
 * callbacks. The fixture plays the owner: two maps keyed by row number back the callbacks, so a
 * test changes a map and then reads the result through the Qt model of the control's widget. Order
 * and scrolling are read through the control's own functions, where a line is a position counted
 * from 0 and a row is the number inserted there.
 */
#include "platform/ui/dialog/ListView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTreeView>
#include <QWidget>

#include "QtApplication.h"

namespace {

// Rows are numbers; their texts and marks live here, the control only asks.
class ListViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        parent.setGeometry(0, 0, 300, 200);
        Platform::Ui::ListView::Listener listener;
        listener.text = [this](std::uintptr_t row, int column) {
            ++asked;
            return texts[row] + L"/" + std::to_wstring(column);
        };
        // operator[] adds a false entry for a row that was never marked, so rows start unchecked.
        listener.checked = [this](std::uintptr_t row) { return checked[row]; };
        view = std::make_unique<Platform::Ui::ListView>(&parent, true, true, listener);
        view->setGeometry(0, 0, 300, 120);
        view->addColumn(L"名前", 150);
        view->addColumn(L"値", 100);
        // Rows run from 1 and lines from 0, so before any sorting line n holds row n + 1.
        for (std::uintptr_t row = 1; row <= 30; ++row) {
            texts[row] = L"r" + std::to_wstring(row);
            view->insertRow(static_cast<int>(row) - 1, row);
        }
        parent.show();
    }

    QAbstractItemModel& model() { return *static_cast<QTreeView*>(view->widget())->model(); }
    std::wstring shown(int line, int column)
    {
        return model().data(model().index(line, column), Qt::DisplayRole).toString().toStdWString();
    }

    QWidget parent;
    std::map<std::uintptr_t, std::wstring> texts;
    std::map<std::uintptr_t, bool> checked;
    int asked = 0;
    // Declared last so that it is destroyed first: its callbacks read the maps above, and it was
    // built on the parent widget.
    std::unique_ptr<Platform::Ui::ListView> view;
};

// Texts and marks are asked for each time; the control keeps neither and cannot set a mark.
TEST_F(ListViewTest, TextsAndMarksComeFromTheOwner)
{
    EXPECT_EQ(shown(0, 1), L"r1/1");
    texts[1] = L"renamed";
    EXPECT_EQ(shown(0, 0), L"renamed/0");
    EXPECT_GT(asked, 0);
    checked[2] = true;
    const QModelIndex second = model().index(1, 0);
    EXPECT_EQ(model().data(second, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(model().setData(second, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(model().data(second, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(model().flags(second) & Qt::ItemIsUserCheckable);
    // Not focusable: the dialog keeps the keyboard.
    EXPECT_EQ(view->widget()->focusPolicy(), Qt::NoFocus);
}

// Sorting follows the owner's comparison; scrolling moves by pixels.
TEST_F(ListViewTest, SortsByTheOwnersComparisonAndScrollsByPixels)
{
    // Odd rows first, each group descending.
    view->sort([](std::uintptr_t a, std::uintptr_t b) {
        if ((a % 2) != (b % 2)) {
            return a % 2 == 1 ? -1 : 1;
        }
        return a > b ? -1 : (a < b ? 1 : 0);
    });
    EXPECT_EQ(view->row(0), 29u);
    EXPECT_EQ(view->row(14), 1u);
    EXPECT_EQ(view->row(15), 30u);
    EXPECT_EQ(view->findRow(2), 29);

    ASSERT_EQ(view->topLine(), 0);
    const int height = view->lineRect(0).height;
    ASSERT_GT(height, 2);
    view->scrollBy(height + 2);
    EXPECT_EQ(view->topLine(), 1);
    EXPECT_EQ(view->lineRect(1).y, -2);
    view->scrollBy(-2);
    EXPECT_EQ(view->lineRect(1).y, 0);
}

}  // namespace
