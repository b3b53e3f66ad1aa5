/*
 * Tests the menu settings dialog on five small definitions owned by the fixture. makeDefines()
 * fills the list, TestMenuDialog turns it into rows, and a driver installed before show() edits
 * the rows and presses OK or Cancel. The results are then read from the same definition objects,
 * since the dialog works on references to them and not on copies of its own.
 */
#include "dialog/MenuDefineDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "ListViewInput.h"
#include "core/MenuDefineBase.h"
#include "platform/ui/dialog/DialogWindow.h"

#include <QComboBox>
#include <QDialog>

namespace {

class TestDefine final : public Menu::MenuDefineBase {
public:
    // The assignments run after the base constructor, so the test's values stand whatever that
    // constructor left in these fields.
    TestDefine(const std::wstring& name, std::int32_t order_, const std::wstring& label_, std::int32_t hide_)
        : MenuDefineBase("Test", name, order_, label_, true), name_(name)
    {
        order = order_;
        label = label_;
        hide = hide_;
    }
    std::wstring getName() const override { return name_; }

private:
    std::wstring name_;
};

// The menu of a list of test definitions, already in menu order.
class TestMenuDialog final : public Dialog::MenuDefineDialog {
public:
    explicit TestMenuDialog(std::vector<std::unique_ptr<TestDefine>>& defines)
        : MenuDefineDialog(L"テストメニューの設定"), defines_(defines)
    {
    }

protected:
    // Rows follow the vector as it stands. Nothing here sorts by order, so the caller must supply
    // the definitions in the wanted sequence.
    void createItems(ListView& list) override
    {
        for (const auto& define : defines_) {
            addRow(list, *define);
        }
    }

private:
    // Borrowed from the fixture: the vector and its definitions must outlive the dialog.
    std::vector<std::unique_ptr<TestDefine>>& defines_;
};

class MenuDefineDialogTest : public DialogTest::DialogFixture {
protected:
    // The definitions write themselves back into the settings, which go in the base's TearDown.
    void TearDown() override
    {
        defines.clear();
        DialogFixture::TearDown();
    }

    // Labels A, B, A, (none), B on a1, b1, a2, e, b2, orders 5 apart.
    void makeDefines()
    {
        const std::pair<const wchar_t*, const wchar_t*> rows[] = {
            {L"a1", L"A"}, {L"b1", L"B"}, {L"a2", L"A"}, {L"e", L""}, {L"b2", L"B"}};
        // The orders become 5, 10, 15, 20 and 25, so a dense renumbering from 0 can be told apart
        // from untouched values.
        std::int32_t order = 5;
        for (const auto& [name, label] : rows) {
            defines.push_back(std::make_unique<TestDefine>(name, order, label, 0));
            order += 5;
        }
    }
    // The definitions' names by their order after OK.
    std::vector<std::wstring> namesByOrder() const
    {
        // Sorts a list of pointers and leaves defines in creation order, so that defines[1] is
        // still b1 after any move. The orders must be distinct, because std::sort gives equal ones
        // no fixed sequence.
        std::vector<const TestDefine*> sorted;
        for (const auto& define : defines) {
            sorted.push_back(define.get());
        }
        std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->order < b->order; });
        std::vector<std::wstring> names;
        for (const auto* define : sorted) {
            names.push_back(define->getName());
        }
        return names;
    }
    // Runs the context entry (by its place among the seven) on the row of a line, -1 for none.
    static void runContextEntry(TestMenuDialog& dialog, int line, int entry)
    {
        auto* list = dialog.getListView();
        // Sets the clicked row by hand in place of a right click; null stands for a click below
        // the rows.
        list->contextRow = line >= 0 ? list->getItem(line) : nullptr;
        std::vector<std::int32_t> ids;
        for (const auto& [id, command] : list->contextMenu.commands) {
            ids.push_back(id);
        }
        // Entries are counted by ascending command id, so entry 0 is the smallest of the seven ids
        // and entry 6 the largest, however the container orders them.
        std::sort(ids.begin(), ids.end());
        ASSERT_EQ(ids.size(), 7u);
        list->contextMenu.commands.at(ids.at(std::size_t(entry)))();
    }

    std::vector<std::unique_ptr<TestDefine>> defines;
};

// Rows in menu order, hidden ones unchecked; OK renumbers densely from 0 and stores 0 or 1.
TEST_F(MenuDefineDialogTest, OkWritesOrderLabelAndVisibilityDensely)
{
    makeDefines();
    // Hide values 2 and 1 both give an unchecked row, and OK writes 1 for both.
    defines[1]->hide = 2;
    defines[3]->hide = 1;
    std::wstring title;
    std::vector<bool> checks;
    std::vector<std::wstring> labelChoices;
    TestMenuDialog dialog(defines);
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        title = window.windowTitle().toStdWString();
        for (int line = 0; line < TestSupport::listLineCount(window); ++line) {
            checks.push_back(TestSupport::isListLineChecked(window, line));
        }
        // The label editor offers the distinct labels in first-seen order; "C" goes to e.
        TestSupport::clickListCell(window, 3, 1);
        // Null when the click opened no editor or one that is not a combo box.
        auto* editor = qobject_cast<QComboBox*>(TestSupport::listEditor(window));
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < editor->count(); ++i) {
            labelChoices.push_back(editor->itemText(i).toStdWString());
        }
        Platform::Ui::setControlText(editor, L"C");
        // A click on the names ends the edit; then a1 goes to the end.
        TestSupport::clickListCell(window, 0, 0);
        runContextEntry(dialog, 0, 1);
        Platform::Ui::pressDialogCommand(window, 6);
    });
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(title, L"テストメニューの設定");
    EXPECT_EQ(checks, (std::vector<bool>{true, false, true, false, true}));
    // The repeats of A and B are dropped, and the empty label of e is not offered.
    EXPECT_EQ(labelChoices, (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(namesByOrder(), (std::vector<std::wstring>{L"b1", L"a2", L"e", L"b2", L"a1"}));
    std::vector<std::int32_t> orders;
    std::vector<std::int32_t> hides;
    for (const auto& define : defines) {
        orders.push_back(define->order);
        hides.push_back(define->hide);
    }
    // Listed in creation order, not menu order. With a1 moved last the menu reads b1, a2, e, b2,
    // a1, so a1 gets 4 and the others get 0 to 3.
    EXPECT_EQ(orders, (std::vector<std::int32_t>{4, 0, 1, 2, 3}));
    EXPECT_EQ(hides, (std::vector<std::int32_t>{0, 1, 0, 1, 0}));
    EXPECT_EQ(defines[3]->label, L"C");
}

TEST_F(MenuDefineDialogTest, CancelTouchesNothingAfterEdits)
{
    makeDefines();
    TestMenuDialog dialog(defines);
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        // Moves a1 to the end and then hides every row, so that Cancel has both an order change
        // and a visibility change to drop.
        runContextEntry(dialog, 0, 1);
        runContextEntry(dialog, -1, 6);
        Platform::Ui::pressDialogCommand(window, 2);
    });
    EXPECT_FALSE(dialog.show());
    EXPECT_EQ(namesByOrder(), (std::vector<std::wstring>{L"a1", L"b1", L"a2", L"e", L"b2"}));
    // The names alone would miss a renumbering that keeps the sequence; the 5 shows that the
    // stored value itself is unchanged.
    EXPECT_EQ(defines[0]->order, 5);
    for (const auto& define : defines) {
        EXPECT_EQ(define->hide, 0);
    }
}

// The context entries over the labels A, B, A, (none), B.
TEST_F(MenuDefineDialogTest, ContextEntriesMoveByLabel)
{
    const struct {
        const char* name;
        int line;
        int entry;
        std::vector<std::wstring> order;
        // Expected values in creation order, so they do not follow the moved rows.
        std::vector<std::int32_t> hides;
        // The definitions' hide values before the dialog.
        std::vector<std::int32_t> before = {0, 0, 0, 0, 0};
    } cases[] = {
        {"to top", 2, 0, {L"a2", L"a1", L"b1", L"e", L"b2"}, {0, 0, 0, 0, 0}},
        {"to end", 1, 1, {L"a1", L"a2", L"e", L"b2", L"b1"}, {0, 0, 0, 0, 0}},
        {"label to top", 4, 2, {L"b1", L"b2", L"a1", L"a2", L"e"}, {0, 0, 0, 0, 0}},
        {"label to end", 0, 3, {L"b1", L"e", L"b2", L"a1", L"a2"}, {0, 0, 0, 0, 0}},
        {"empty label to top", 3, 2, {L"e", L"a1", L"b1", L"a2", L"b2"}, {0, 0, 0, 0, 0}},
        {"gather", -1, 4, {L"a1", L"a2", L"b1", L"b2", L"e"}, {0, 0, 0, 0, 0}},
        {"to top below the rows", -1, 0, {L"a1", L"b1", L"a2", L"e", L"b2"}, {0, 0, 0, 0, 0}},
        {"to end below the rows", -1, 1, {L"a1", L"b1", L"a2", L"e", L"b2"}, {0, 0, 0, 0, 0}},
        {"label to top below the rows", -1, 2, {L"a1", L"b1", L"a2", L"e", L"b2"}, {0, 0, 0, 0, 0}},
        {"label to end below the rows", -1, 3, {L"a1", L"b1", L"a2", L"e", L"b2"}, {0, 0, 0, 0, 0}},
        {"hide all", -1, 6, {L"a1", L"b1", L"a2", L"e", L"b2"}, {1, 1, 1, 1, 1}},
        {"show all", -1, 5, {L"a1", L"b1", L"a2", L"e", L"b2"}, {0, 0, 0, 0, 0}, {2, 0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs fresh definitions, because the OK before it rewrote the orders and hide
        // values. The previous dialog is already destroyed, so none of its rows can refer to the
        // definitions dropped here.
        defines.clear();
        makeDefines();
        for (std::size_t i = 0; i < defines.size(); ++i) {
            // Must follow makeDefines(), which creates every definition with hide 0.
            defines[i]->hide = c.before[i];
        }
        TestMenuDialog dialog(defines);
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            runContextEntry(dialog, c.line, c.entry);
            Platform::Ui::pressDialogCommand(window, 6);
        });
        ASSERT_TRUE(dialog.show());
        EXPECT_EQ(namesByOrder(), c.order);
        std::vector<std::int32_t> hides;
        for (const auto& define : defines) {
            hides.push_back(define->hide);
        }
        EXPECT_EQ(hides, c.hides);
    }
}

}  // namespace
