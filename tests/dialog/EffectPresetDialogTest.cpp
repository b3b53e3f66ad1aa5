/*
 * Runs EffectPresetDialog with a scripted driver and checks what it shows and what it hands back
 * through the arguments of show. The driver plays the user: it types a name and label, switches
 * the scope, clicks marks in the list and presses OK or Cancel by id. Names, labels and scope are
 * judged after show returns, while the marks live in the target list that the caller passes in and
 * the dialog edits directly.
 */
#include "dialog/EffectPresetDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "ListViewInput.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/ToolTips.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QTreeView>

namespace {

class EffectPresetDialogTest : public DialogTest::DialogFixture {
protected:
    // An own range of one effect with two items, and a later effect with one.
    static Effect::EffectPresetTargetList targets()
    {
        Effect::EffectPresetTargetList list;
        list.targets.push_back({L"ぼかし", true, {{L"範囲", true}, {L"縦横比", false}}});
        list.targets.push_back({L"座標", false, {{L"X", true}}});
        return list;
    }

    // An empty result means no tip is showing, which keeps an old text from passing for a new one.
    static std::wstring tip() { return Window::ToolTips::isShown() ? Window::ToolTips::getText() : L""; }
};

TEST_F(EffectPresetDialogTest, RefusesEmptyAndForbiddenNamesThenAnswersNameLabelScopeAndChecks)
{
    auto list = targets();
    std::wstring title;
    std::vector<std::wstring> tips;
    std::vector<int> rowCounts;
    int treeHeight = 0;
    int firstColumn = 0;
    int secondColumn = 0;
    int clientWidth = 0;
    std::vector<std::wstring> offered;
    bool followingChecked = true;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        title = window.windowTitle().toStdWString();
        clientWidth = window.width();
        const auto inputs = Platform::Ui::dialogInputs(window);
        // The inputs are used by position: 0 is the name, 1 the label, 2 the scope. A failed
        // ASSERT leaves only the driver, not the test body.
        ASSERT_GE(inputs.size(), 3u);
        auto* tree = window.findChild<QTreeView*>();
        ASSERT_NE(tree, nullptr);
        treeHeight = tree->height();
        firstColumn = tree->header()->sectionSize(0);
        secondColumn = tree->header()->sectionSize(1);
        rowCounts.push_back(TestSupport::listLineCount(window));

        // The name is still empty here, so the press must be refused. If the window closed after
        // all, "accepted" is recorded in place of the tip.
        Platform::Ui::pressDialogCommand(window, 6);
        tips.push_back(window.isVisible() ? tip() : L"accepted");
        // The full stop is among the forbidden characters that the second tip lists.
        Platform::Ui::setControlText(inputs[0], L"a.b");
        Platform::Ui::pressDialogCommand(window, 6);
        tips.push_back(window.isVisible() ? tip() : L"accepted");

        // The name list offers the presets under the label typed so far.
        Platform::Ui::setControlText(inputs[1], L"x");
        auto* names = qobject_cast<QComboBox*>(inputs[0]);
        ASSERT_NE(names, nullptr);
        // With x as the label, the preset a, which has an empty label, drops out and b and c
        // remain.
        names->showPopup();
        for (int i = 0; i < names->count(); ++i) {
            offered.push_back(names->itemText(i).toStdWString());
        }
        names->hidePopup();

        // Scope all shows every target; the marks go straight into the list and
        // survive switching the scope back and forth.
        auto* scope = qobject_cast<QComboBox*>(inputs[2]);
        ASSERT_NE(scope, nullptr);
        scope->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the
        // signal is sent by hand at each switch.
        emit scope->activated(1);
        rowCounts.push_back(TestSupport::listLineCount(window));
        // Unticks X, which was ticked. The line disappears at scope 0, and its mark is read again
        // after the return to scope 1.
        TestSupport::clickListCell(window, 2, 0);
        scope->setCurrentIndex(0);
        emit scope->activated(0);
        rowCounts.push_back(TestSupport::listLineCount(window));
        scope->setCurrentIndex(1);
        emit scope->activated(1);
        rowCounts.push_back(TestSupport::listLineCount(window));
        followingChecked = TestSupport::isListLineChecked(window, 2);
        // A click in the second column changes the mark too: 縦横比 goes from unticked to ticked.
        TestSupport::clickListCell(window, 1, 1);

        Platform::Ui::setControlText(inputs[0], L"強め");
        Platform::Ui::pressDialogCommand(window, 6);
    });
    Dialog::EffectPresetDialog dialog(L"ぼかし");
    std::wstring name;
    std::wstring label;
    bool scopeAll = false;
    // The list is changed in place, so it has to outlive the dialog's run.
    ASSERT_TRUE(dialog.show(name, label, scopeAll, list, {{L"a", L""}, {L"b", L"x"}, {L"c", L"x"}}, {L"x"}));
    EXPECT_EQ(title, L"プリセットを作成 - ぼかし");
    EXPECT_GE(clientWidth, 640);
    EXPECT_EQ(treeHeight, 480);
    EXPECT_EQ(firstColumn, 400);
    EXPECT_EQ(secondColumn, 200);
    EXPECT_EQ(tips, (std::vector<std::wstring>{L"必須項目です",
                                                L"使用できない文字が含まれています   \\ / :*? \"'<>|%=,."}));
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"b", L"c"}));
    // Own range, all, own range, all: two lines without X, three with it.
    EXPECT_EQ(rowCounts, (std::vector<int>{2, 3, 2, 3}));
    EXPECT_FALSE(followingChecked);
    EXPECT_EQ(name, L"強め");
    EXPECT_EQ(label, L"x");
    // Index 1 was the last scope chosen before the accepting press.
    EXPECT_TRUE(scopeAll);
    EXPECT_TRUE(list.targets[0].items[1].checked);
    EXPECT_FALSE(list.targets[1].items[0].checked);
}

TEST_F(EffectPresetDialogTest, CancelKeepsTheValuesButNotTheMarks)
{
    auto list = targets();
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        // Unticks 範囲 before the cancel, so the marks differ from the start when the dialog closes.
        TestSupport::clickListCell(window, 0, 0);
        Platform::Ui::setControlText(Platform::Ui::dialogInputs(window)[0], L"捨てる");
        Platform::Ui::pressDialogCommand(window, 2);
    });
    Dialog::EffectPresetDialog dialog(L"ぼかし");
    std::wstring name = L"元";
    std::wstring label;
    bool scopeAll = false;
    EXPECT_FALSE(dialog.show(name, label, scopeAll, list, {}, {}));
    // The typed 捨てる is thrown away, as name is written back on acceptance only.
    EXPECT_EQ(name, L"元");
    // The marks are the caller's to store as exclusions on Cancel as well.
    EXPECT_FALSE(list.targets[0].items[0].checked);
}

}  // namespace
