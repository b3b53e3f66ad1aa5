#include "dialog/DialogItemListView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "ListViewInput.h"
#include "dialog/DialogItemComboBox.h"
#include "dialog/DialogTemplate.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "platform/ui/dialog/ListView.h"
#include "window/ToolTips.h"

// After the program's headers: the toolkit defines words they use.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeView>

namespace {

using Dialog::DialogTemplate;

struct Row : Dialog::DialogItemListViewBase::Item {
    Row(std::wstring name_, std::wstring label_ = {}, bool checked_ = false)
        : name(std::move(name_)), label(std::move(label_)), checked(checked_)
    {
    }
    std::wstring getText(int column) override { return column == 0 ? name : column == 1 ? label : L""; }
    void beginEdit(int, Dialog::DialogItem& editor) override
    {
        static_cast<Dialog::DialogItemComboBox&>(editor).text = label;
    }
    void endEdit(int, Dialog::DialogItem& editor) override
    {
        label = static_cast<Dialog::DialogItemComboBox&>(editor).text;
    }
    void setChecked(bool value) override { checked = value; }
    bool isChecked() override { return checked; }

    std::wstring name;
    std::wstring label;
    bool checked;
};

// A row of another class, which the typed lists refuse.
struct OtherRow : Dialog::DialogItemListViewBase::Item {
    std::wstring getText(int) override { return L"x"; }
};

using List = Dialog::DialogItemListView<Row>;

// "row0", "row1", ...
std::vector<std::wstring> numbered(int count)
{
    std::vector<std::wstring> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(L"row" + std::to_wstring(i));
    }
    return result;
}

std::vector<std::wstring> names(const std::vector<Row*>& rows)
{
    std::vector<std::wstring> result;
    for (const Row* row : rows) {
        result.push_back(row->name);
    }
    return result;
}

// A move carries the button as held.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    const bool move = type == QEvent::MouseMove;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), move ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class DialogItemListViewTest : public DialogTest::DialogFixture {
protected:
    // A list of the names with a header, in a dialog of its own.
    List* addList(DialogTemplate& dialog, const std::vector<std::wstring>& rowNames, int listHeight, bool dragMove)
    {
        List* list = dialog.add<List>(listHeight, dragMove, true);
        list->addColumn(L"項目", 200);
        list->addColumn(L"ラベル", 120);
        for (const std::wstring& name : rowNames) {
            list->rows.push_back(std::make_unique<Row>(name));
        }
        return list;
    }

    static QTreeView* treeOf(QDialog& window) { return window.findChild<QTreeView*>(); }
    // The middle of a cell.
    static QPoint cell(List& list, int line, int column)
    {
        const auto rect = list.listView()->lineRect(line, column);
        return {rect.x + rect.width / 2, rect.y + rect.height / 2};
    }
    static std::wstring tip() { return Window::ToolTips::isShown() ? Window::ToolTips::getText() : L""; }
};

// A header click sorts ascending in natural order, the next one descending.
TEST_F(DialogItemListViewTest, HeaderClicksSortNaturallyThenDescending)
{
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    const struct {
        const char* name;
        std::vector<std::wstring> rows;
        std::vector<std::wstring> ascending;
    } cases[] = {
        {"digits as numbers", {L"10", L"2", L"1"}, {L"1", L"2", L"10"}},
        {"width and case", {L"\xFF42", L"A", L"\xFF23"}, {L"A", L"\xFF42", L"\xFF23"}},
        {"kana type", {L"\x3046", L"\x30A4", L"\x3042"}, {L"\x3042", L"\x30A4", L"\x3046"}},
        {"symbols", {L"-b", L"#c", L"a"}, {L"a", L"-b", L"#c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int clicks : {1, 2}) {
            DialogTemplate dialog;
            List* list = addList(dialog, c.rows, 200, false);
            Platform::Ui::setDialogDriver([&](QDialog& window) {
                for (int i = 0; i < clicks; ++i) {
                    TestSupport::clickListHeader(window, 0);
                }
                Platform::Ui::pressDialogCommand(window, 6);
            });
            ASSERT_TRUE(dialog.create(400));
            std::vector<std::wstring> expected = c.ascending;
            if (clicks == 2) {
                std::reverse(expected.begin(), expected.end());
            }
            EXPECT_EQ(names(list->getItemViewList()), expected) << clicks;
            // The creation order stays.
            EXPECT_EQ(names(list->getItemList()), c.rows);
        }
    }
}

// Dragged above the top edge the list scrolls up and the row keeps moving with the top line;
// below the bottom edge it scrolls down; released outside, the row stays where it got.
TEST_F(DialogItemListViewTest, RowsDraggedAcrossTheEdgesScrollAndKeepMoving)
{
    DialogTemplate dialog;
    List* list = addList(dialog, numbered(40), 160, true);
    std::vector<int> topsUp;
    std::vector<int> linesUp;
    int lastLine = -1;
    int bottomLine = -1;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        QWidget* area = treeOf(window)->viewport();
        Platform::Ui::ListView& view = *list->listView();
        list->scrollToLine(20);
        const int top = view.topLine();
        ASSERT_EQ(top, 20);
        const QPoint start = cell(*list, top + 1, 0);
        sendMouse(area, QEvent::MouseButtonPress, start, Qt::LeftButton);
        EXPECT_TRUE(list->dragging);
        for (int i = 0; i < 3; ++i) {
            sendMouse(area, QEvent::MouseMove, {start.x(), -view.lineRect(0).height}, Qt::LeftButton);
            topsUp.push_back(view.topLine());
            linesUp.push_back(list->getItemLine(list->rows[21].get()));
        }
        // Down past the bottom edge.
        for (int i = 0; i < 40; ++i) {
            sendMouse(area, QEvent::MouseMove, {start.x(), view.rowsHeight() + 30}, Qt::LeftButton);
        }
        lastLine = list->getItemLine(list->rows[21].get());
        bottomLine = view.rowCount() - 1;
        sendMouse(area, QEvent::MouseButtonRelease, {start.x(), view.rowsHeight() + 30}, Qt::LeftButton);
        EXPECT_FALSE(list->dragging);
        Platform::Ui::pressDialogCommand(window, 6);
    });
    ASSERT_TRUE(dialog.create(400));
    ASSERT_EQ(topsUp.size(), 3u);
    EXPECT_LT(topsUp[0], 20);
    EXPECT_LT(topsUp[2], topsUp[0]);
    EXPECT_EQ(linesUp, topsUp);
    EXPECT_EQ(lastLine, bottomLine);
    // After the dialog closed, the order the user left.
    const auto order = names(list->getItemViewList());
    ASSERT_EQ(order.size(), 40u);
    EXPECT_EQ(order.back(), L"row21");
    EXPECT_EQ(order.front(), L"row0");
}

// A check changes only through the row: with dragMove off a click anywhere on the row toggles
// it, with dragMove on only the box does; the control cannot set a mark by itself.
TEST_F(DialogItemListViewTest, ChecksToggleThroughTheRowOnly)
{
    const struct {
        bool dragMove;
        bool onBox;
        bool toggles;
    } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragMove << c.onBox);
        DialogTemplate dialog;
        List* list = addList(dialog, {L"a", L"b"}, 120, c.dragMove);
        list->checkBoxes = true;
        bool refused = false;
        bool shownChecked = false;
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            QTreeView* tree = treeOf(window);
            Platform::Ui::ListView& view = *list->listView();
            // The first point of line 0 on the check box, or the name's middle.
            QPoint at = cell(*list, 0, 1);
            if (c.onBox) {
                const auto rect = view.lineRect(0, 0);
                for (int x = rect.x; x < rect.x + rect.width; ++x) {
                    if (view.hitTest(x, rect.y + rect.height / 2).onCheckBox) {
                        at = {x + 2, rect.y + rect.height / 2};
                        break;
                    }
                }
                ASSERT_TRUE(view.hitTest(at.x(), at.y()).onCheckBox);
            }
            TestSupport::clickAt(tree->viewport(), at);
            const QModelIndex first = tree->model()->index(1, 0);
            refused = !tree->model()->setData(first, Qt::Checked, Qt::CheckStateRole);
            shownChecked = tree->model()->data(first, Qt::CheckStateRole).toInt() == Qt::Checked;
            Platform::Ui::pressDialogCommand(window, 6);
        });
        ASSERT_TRUE(dialog.create(400));
        EXPECT_EQ(list->getItemList()[0]->checked, c.toggles);
        EXPECT_FALSE(list->getItemList()[1]->checked);
        EXPECT_TRUE(refused);
        EXPECT_FALSE(shownChecked);
    }
}

// An editor opens on its cell; a refused value keeps it open and blocks OK; a header
// click, a scroll and OK each end the edit and take the value.
TEST_F(DialogItemListViewTest, CellEditorOpensRefusesAndClosesByScrollHeaderOrOk)
{
    DialogTemplate dialog;
    List* list = addList(dialog, numbered(20), 120, true);
    list->columns[1].editor = std::make_unique<Dialog::DialogItemNameFolderComboBox>(nullptr, L"", false);
    QWidget* editor = nullptr;
    bool placed = false;
    std::vector<bool> openAfter;
    std::wstring refusal;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        QTreeView* tree = treeOf(window);
        QWidget* area = tree->viewport();
        editor = list->columns[1].editor->hwnd;
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(editor->isVisible());

        // A header click ends the edit.
        TestSupport::clickAt(area, cell(*list, 0, 1));
        const auto rect = list->listView()->lineRect(0, 1);
        placed = editor->isVisible() && editor->geometry() == QRect(rect.x, rect.y, rect.width, rect.height);
        Platform::Ui::setControlText(editor, L"A");
        TestSupport::clickListHeader(window, 1);
        openAfter.push_back(editor->isVisible());

        // A scroll of the wheel ends it.
        TestSupport::clickAt(area, cell(*list, 1, 1));
        Platform::Ui::setControlText(editor, L"B");
        QWheelEvent wheel(QPointF(10, 10), QPointF(area->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &wheel);
        openAfter.push_back(editor->isVisible());

        // A refused value keeps the cell open and the dialog too.
        list->scrollToLine(0);
        TestSupport::clickAt(area, cell(*list, 2, 1));
        Platform::Ui::setControlText(editor, L"a.b");
        Platform::Ui::pressDialogCommand(window, 6);
        refusal = tip();
        openAfter.push_back(editor->isVisible() && window.isVisible());
        // Nothing is sorted under a refusing cell: its value stays with its row.
        TestSupport::clickListHeader(window, 0);
        openAfter.push_back(editor->isVisible());
        Platform::Ui::setControlText(editor, L"C\\D");
        Platform::Ui::pressDialogCommand(window, 6);
    });
    ASSERT_TRUE(dialog.create(400));
    EXPECT_TRUE(placed);
    EXPECT_EQ(openAfter, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(refusal.rfind(L"使用できない文字が含まれています", 0), 0u);
    // The header click sorted by the labels after taking "A": "row0" went last, and the
    // click on the names while "a.b" was refused sorted nothing.
    std::vector<std::wstring> labels;
    for (Row* row : list->getItemList()) {
        if (!row->label.empty()) {
            labels.push_back(row->name + L"=" + row->label);
        }
    }
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], L"row0=A");
    EXPECT_EQ(list->getItemViewList().back()->name, L"row0");
    int seenB = 0;
    int seenCD = 0;
    for (const auto& text : labels) {
        seenB += text.ends_with(L"=B") ? 1 : 0;
        seenCD += text.ends_with(L"=C\\D") ? 1 : 0;
    }
    EXPECT_EQ(seenB, 1);
    EXPECT_EQ(seenCD, 1);
}

// Search: no hit greys both arrows; hits are highlighted and the first comes to the top;
// Return steps down and wraps, Shift+Return steps up and wraps.
TEST_F(DialogItemListViewTest, SearchHighlightsAndStepsWithWrap)
{
    std::vector<std::wstring> rowNames;
    for (int i = 0; i < 40; ++i) {
        const bool hit = (i % 10 == 3 && i < 30) || i == 38;
        rowNames.push_back((hit ? L"hit" : L"row") + std::to_wstring(i));
    }
    DialogTemplate dialog;
    List* list = addList(dialog, rowNames, 160, false);
    list->searchBar = true;
    bool greyed = false;
    std::vector<int> tops;
    std::vector<bool> highlighted;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        Platform::Ui::ListView& view = *list->listView();
        auto* edit = qobject_cast<QLineEdit*>(list->searchEdit);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->placeholderText().toStdWString(), L"検索");
        EXPECT_EQ(Platform::Ui::controlText(list->previousButton), L"\u25B2");
        EXPECT_EQ(Platform::Ui::controlText(list->nextButton), L"\u25BC");
        edit->setFocus();
        edit->setText(QStringLiteral("nothing"));
        greyed = !list->previousButton->isEnabled() && !list->nextButton->isEnabled();
        edit->setText(QStringLiteral("hit"));
        EXPECT_TRUE(list->nextButton->isEnabled());
        for (int line : {3, 4, 13}) {
            highlighted.push_back(view.isDropHighlighted(line));
        }
        tops.push_back(view.topLine());
        for (int i = 0; i < 4; ++i) {
            Platform::Ui::sendDialogKey(window, Qt::Key_Return, Qt::NoModifier);
            tops.push_back(view.topLine());
        }
        Platform::Ui::sendDialogKey(window, Qt::Key_Return, Qt::ShiftModifier);
        tops.push_back(view.topLine());
        EXPECT_TRUE(window.isVisible());
        Platform::Ui::pressDialogCommand(window, 6);
    });
    ASSERT_TRUE(dialog.create(400));
    EXPECT_TRUE(greyed);
    EXPECT_EQ(highlighted, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(tops.size(), 6u);
    EXPECT_EQ(tops[0], 3);
    EXPECT_EQ(tops[1], 13);
    EXPECT_EQ(tops[2], 23);
    // The last hit, near the end, cannot come to the top: the next step wraps to the first.
    EXPECT_GT(tops[3], 23);
    EXPECT_LT(tops[3], 38);
    EXPECT_EQ(tops[4], 3);
    // Up from the first hit wraps to the last.
    EXPECT_GT(tops[5], 23);
}

// The pointer selects the line it is over; the hand shows over rows that can be dragged or
// edited, the vertical move cursor while a row is dragged, the arrow elsewhere. A search hit's
// line is painted as selected.
TEST_F(DialogItemListViewTest, PointerShapesHoverSelectionAndHighlightPaint)
{
    for (const bool dragMove : {true, false}) {
        SCOPED_TRACE(dragMove);
        DialogTemplate dialog;
        List* list = addList(dialog, numbered(6), 200, dragMove);
        list->columns[1].editor = std::make_unique<Dialog::DialogItemNameFolderComboBox>(nullptr, L"", false);
        std::vector<int> selected;
        std::vector<Qt::CursorShape> shapes;
        QRgb plain = 0;
        QRgb marked = 0;
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            QWidget* area = treeOf(window)->viewport();
            Platform::Ui::ListView& view = *list->listView();
            const auto shape = [&] {
                shapes.push_back(area->testAttribute(Qt::WA_SetCursor) ? area->cursor().shape() : Qt::ArrowCursor);
            };
            sendMouse(area, QEvent::MouseMove, cell(*list, 2, 0), Qt::NoButton);
            selected.push_back(view.selectedLine());
            shape();
            sendMouse(area, QEvent::MouseMove, cell(*list, 4, 1), Qt::NoButton);
            selected.push_back(view.selectedLine());
            shape();
            // Below the last line.
            sendMouse(area, QEvent::MouseMove, {cell(*list, 0, 0).x(), view.rowsHeight() - 2}, Qt::NoButton);
            shape();
            sendMouse(area, QEvent::MouseButtonPress, cell(*list, 1, 0), Qt::LeftButton);
            sendMouse(area, QEvent::MouseMove, cell(*list, 3, 0), Qt::LeftButton);
            shape();
            sendMouse(area, QEvent::MouseButtonRelease, cell(*list, 3, 0), Qt::LeftButton);

            // An empty stretch of the second column: the background alone.
            view.clearSelection();
            view.setDropHighlight(5, true);
            const QImage image = area->grab().toImage();
            const auto rect = view.lineRect(5, 1);
            const QPoint spot(rect.x + rect.width - 4, rect.y + rect.height / 2);
            marked = image.pixel(spot);
            plain = image.pixel(spot.x(), view.lineRect(4, 1).y + rect.height / 2);
            Platform::Ui::pressDialogCommand(window, 6);
        });
        ASSERT_TRUE(dialog.create(400));
        EXPECT_EQ(selected, (std::vector<int>{2, 4}));
        const Qt::CursorShape overName = dragMove ? Qt::PointingHandCursor : Qt::ArrowCursor;
        const Qt::CursorShape dragged = dragMove ? Qt::SizeVerCursor : Qt::ArrowCursor;
        EXPECT_EQ(shapes, (std::vector<Qt::CursorShape>{overName, Qt::PointingHandCursor, Qt::ArrowCursor, dragged}));
        EXPECT_NE(marked, plain);
        if (dragMove) {
            EXPECT_EQ(list->getItemViewList()[3]->name, L"row1");
        }
    }
}

TEST_F(DialogItemListViewTest, TypedListsRefuseRowsOfAnotherClass)
{
    List list(100, false, true);
    list.rows.push_back(std::make_unique<Row>(L"a"));
    list.rows.push_back(std::make_unique<OtherRow>());
    try {
        list.getItemList();
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("invalid item class."), std::string::npos);
    }
}

}  // namespace
