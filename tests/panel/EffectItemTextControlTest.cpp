/*
 * Checks the rows that edit an effect's text, namely the four-line editor and the one-line string
 * row, and the separator that just shows a name. Rows come from the item's own createControl, with
 * the real control maker hooked in. Characters go straight to the row's editor, and the tests
 * follow them into the item, the undo history and the changes the effect heard. In the other
 * direction, a value written directly to the item reaches the editor through updateValue. Two
 * objects are selected, so a change spreading to the second would show.
 */
#include "panel/property/EffectItemTextControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PropertyRowFixture.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemSeparator.h"
#include "effect/item/EffectItemString.h"
#include "panel/property/EffectItemControlMaker.h"
#include "panel/property/EffectItemSeparatorControl.h"
#include "panel/property/EffectItemStringControl.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/Menu.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/widget/EditControl.h"
#include "window/widget/EditScrollBarControl.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/TextControl.h"

namespace {

using PropertyRowTest::PropertyRowFixture;

// An input with a text that tells its effect, a string that would, a check and a separator.
class WordsEffect : public PropertyRowTest::HeardEffect<WordsEffect> {
public:
    // Both items ask for notification, so when the string row stays silent later, that is the
    // row's doing and not a missing flag.
    WordsEffect() : HeardEffect(L"テスト文字", Effect::EffectKind::Input, Effect::EffectMedia::Video)
    {
        text.notifyChange = true;
        word.notifyChange = true;
    }

    // The row's label is the part after the double colon, テキスト, whereas the separator below shows
    // its name whole.
    Effect::EffectItemText text{items, L"本文::テキスト", L""};
    Effect::EffectItemString word{items, L"名前", L""};
    // Gives the undo test a step that belongs to another item of the same effect.
    Effect::EffectItemCheck check{items, L"反転", false, true};
    Effect::EffectItemSeparator separator{items, L"装飾::詳細"};
};

// The virtual key code of a letter equals its capital ASCII code, so a character literal can stand
// for the key.
constexpr int kKeyZ = 'Z';
constexpr int kKeyQ = 'Q';

class EffectItemTextControlTest : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        // Holds the instance that shortcuts() reaches through getInstance, so it has to exist
        // before the first registration.
        shortcuts_ = std::make_unique<System::Singleton<Window::ShortcutManager>>();
        // The default keys of undo and redo, as the Edit menu registers them.
        shortcuts().registerShortcut(L"編集:元に戻す", EffectItemTextControl::kUndoCode, [] {}, {}, 0);
        // Both callbacks are empty, so an undo seen in a test comes from the row itself and not
        // from the registered shortcut.
        shortcuts().registerShortcut(L"編集:やり直し", EffectItemTextControl::kRedoCode, [] {}, {}, 0);
        effect = std::make_shared<WordsEffect>();
        other = std::make_shared<WordsEffect>();
        object = addObject(0, 29, {effect});
        otherObject = addObject(1, 29, {other});
        select({object, otherObject});
        target(object);
        // createControl needs this hook to produce a row, so it is set before a test calls make.
        hooks->makeItemControl = &Component::EffectItemControlMaker::make;
    }
    void TearDown() override
    {
        Platform::Ui::noteKeyModifiers(false, false, false);
        // The rows look up their undo and redo keys in the shortcut manager, so they are released
        // before it goes.
        rows.clear();
        shortcuts_.reset();
        PropertyRowFixture::TearDown();
    }

    using EffectItemTextControl = Component::EffectItemTextControl;

    Window::ShortcutManager& shortcuts() { return *System::Singleton<Window::ShortcutManager>::getInstance(); }

    template <class Row>
    Row& make(Effect::EffectItem& item)
    {
        // The item decides which row class it gets, and the cast checks that it is the expected
        // one. The rows list keeps the control alive behind the returned reference.
        auto made = item.createControl(nullptr, list(), effect);
        auto* row = dynamic_cast<Row*>(made.get());
        EXPECT_NE(row, nullptr);
        rows.push_back(made);
        list().updateRect();
        return *row;
    }
    // Hands over one code point at a time, so a backspace or carriage return in the string acts as
    // that key and each accepted character is an edit of its own.
    static void type(Control::EditControl& editor, const std::u32string& characters)
    {
        for (const char32_t c : characters) {
            editor.onChar(c);
        }
    }
    // A key with Ctrl (and Shift) held, offered to the row before its editor.
    static bool key(EffectItemTextControl& row, int virtualKey, bool shift)
    {
        // The modifiers are global, so they are cleared again before returning; otherwise the next
        // key would still count as a Ctrl combination.
        Platform::Ui::noteKeyModifiers(shift, true, false);
        const bool used = row.editor.onKeyDown(virtualKey);
        Platform::Ui::noteKeyModifiers(false, false, false);
        return used;
    }

    std::shared_ptr<WordsEffect> effect;
    std::shared_ptr<WordsEffect> other;
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Edit::Object> otherObject;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};

private:
    std::unique_ptr<System::Singleton<Window::ShortcutManager>> shortcuts_;
};

TEST_F(EffectItemTextControlTest, TheTextRowIsAFourLineEditorWithItsLabelAsTooltip)
{
    effect->text.text = L"一行目\n二行目";
    auto& row = make<EffectItemTextControl>(effect->text);
    EXPECT_EQ(row.fullRect.height, 4 * Setting::Metric::settingRowHeight);
    EXPECT_EQ(row.editor.getText(), L"一行目\n二行目");
    // This compares addresses: the editor points at the brush inside the row's own set and holds
    // no copy.
    EXPECT_EQ(row.editor.backgroundBrush, &row.brushes->grouping);
    // The editor leaves the scroll bar's width at the right.
    EXPECT_EQ(row.scrollBar.fullRect.width, Setting::Metric::scrollBarSize);
    EXPECT_EQ(row.editor.fullRect.x + row.editor.fullRect.width, row.scrollBar.fullRect.x);
    EXPECT_EQ(row.label, L"テキスト");
    row.editor.onMouseHover();
    EXPECT_EQ(Window::ToolTips::getText(), L"テキスト");
    EXPECT_EQ(Window::ToolTips::getDuration(), -1);
}

TEST_F(EffectItemTextControlTest, EveryChangeIsOneStepOfThisObjectAndTellsTheEffect)
{
    auto& row = make<EffectItemTextControl>(effect->text);
    row.editor.takeFocus();
    // Three characters make three undo steps and three notifications, each naming the text item.
    // The other object stays empty although it is selected.
    type(row.editor, U"abc");
    EXPECT_EQ(effect->text.text, L"abc");
    EXPECT_EQ(undoSteps(), 3u);
    EXPECT_TRUE(other->text.text.empty());
    EXPECT_EQ(effect->heardItems(), (std::vector<const void*>(3, &effect->text)));
    // A variation selector is refused and changes nothing.
    type(row.editor, U"\uFE0F");
    EXPECT_EQ(effect->text.text, L"abc");
    EXPECT_EQ(undoSteps(), 3u);
    // Backspace at the start changes nothing either.
    row.editor.setSelection(0, 0);
    type(row.editor, U"\b");
    EXPECT_EQ(undoSteps(), 3u);
}

TEST_F(EffectItemTextControlTest, UndoAndRedoKeysInsideTheRowTakeOnlyThisItemsText)
{
    auto& row = make<EffectItemTextControl>(effect->text);
    row.editor.takeFocus();
    type(row.editor, U"abc");
    // Each key press takes back one typed character, and both the item and the editor must show it
    // without a call to updateValue.
    for (const wchar_t* expected : {L"ab", L"a", L""}) {
        EXPECT_TRUE(key(row, kKeyZ, false));
        EXPECT_EQ(effect->text.text, expected);
        EXPECT_EQ(row.editor.getText(), expected);
    }
    // With Shift the same key is redo, which brings the characters back in typing order: a, then
    // ab.
    EXPECT_TRUE(key(row, kKeyZ, true));
    EXPECT_EQ(effect->text.text, L"a");
    EXPECT_EQ(row.editor.getText(), L"a");
    EXPECT_TRUE(key(row, kKeyZ, true));
    EXPECT_EQ(row.editor.getText(), L"ab");

    // A step of another item on top: the row's undo leaves it and the text alone.
    undo().beginGroup();
    // The effect is pushed before the check changes, so the step holds the state to return to.
    undo().pushEffectUpdate(effect);
    effect->check.value = true;
    undo().commit();
    // The key counts as used even though nothing is undone, so it is not passed on to the editor
    // as ordinary input.
    EXPECT_TRUE(key(row, kKeyZ, false));
    EXPECT_TRUE(effect->check.value);
    EXPECT_EQ(row.editor.getText(), L"ab");
    // Other keys go to the editor.
    EXPECT_FALSE(row.filterKey('A'));
}

TEST_F(EffectItemTextControlTest, TheKeysBoundToUndoAndRedoAreTheOnesTaken)
{
    auto& row = make<EffectItemTextControl>(effect->text);
    row.editor.takeFocus();
    type(row.editor, U"xy");
    // The user moved undo to Ctrl+Q: Ctrl+Z is no longer undo, Ctrl+Q is.
    for (auto& entry : shortcuts().getEntries()) {
        // The default code identifies the entry because it stays the same when the user picks
        // another key; the current binding is in code.
        if (entry.defaultCode == EffectItemTextControl::kUndoCode) {
            // 0x4000 is the Ctrl bit and Q is 0x51, so the new binding is 0x4051.
            entry.code = 0x4000 | kKeyQ;
        }
    }
    // filterKey is called directly here, without the key helper, so Ctrl has to be noted by hand
    // and cleared afterwards.
    Platform::Ui::noteKeyModifiers(false, true, false);
    EXPECT_FALSE(row.filterKey(kKeyZ));
    EXPECT_TRUE(row.filterKey(kKeyQ));
    Platform::Ui::noteKeyModifiers(false, false, false);
    // One of the two typed characters is gone: Ctrl+Q undid one step and Ctrl+Z none.
    EXPECT_EQ(row.editor.getText(), L"x");
}

// A change of the same length made elsewhere (an undo outside the row, the text panel, a
// script) shows at once, and the next keystroke builds on it.
TEST_F(EffectItemTextControlTest, AChangeMadeElsewhereIsReloadedWithTheCaretKept)
{
    auto& row = make<EffectItemTextControl>(effect->text);
    row.editor.takeFocus();
    type(row.editor, U"abc");
    // Written straight into the item, with no undo step and no word to the row, so the row has to
    // be told to re-read it.
    effect->text.text = L"xyz";
    row.updateValue();
    EXPECT_EQ(row.editor.getText(), L"xyz");
    EXPECT_EQ(row.editor.caret, 3);
    type(row.editor, U"d");
    EXPECT_EQ(effect->text.text, L"xyzd");

    // A shorter text: caret and selection are clamped, not reset.
    row.editor.setSelection(1, 4);
    effect->text.text = L"pq";
    row.updateValue();
    EXPECT_EQ(row.editor.getText(), L"pq");
    EXPECT_EQ(row.editor.caret, 2);
    EXPECT_EQ(row.editor.selectBegin, 1);
    EXPECT_EQ(row.editor.selectEnd, 2);

    // A paint draws what the row holds; the edit's close has the row re-read its value.
    effect->text.text = L"mn";
    row.procPaint();
    EXPECT_EQ(row.editor.getText(), L"pq");
    row.updateValue();
    EXPECT_EQ(row.editor.getText(), L"mn");
    // Line ends of a file read as the editor keeps them: no reload.
    effect->text.text = L"m\r\nn";
    // The item now has four characters and the editor three, but they differ just in the line end,
    // so updateValue has to treat them as equal.
    row.editor.setText(L"m\nn");
    row.editor.setSelection(1, 1);
    row.updateValue();
    EXPECT_EQ(row.editor.caret, 1);
    // The four steps are the typed a, b, c and d; the direct writes, the reloads and setText add
    // none.
    EXPECT_EQ(undoSteps(), 4u);
}

TEST_F(EffectItemTextControlTest, TheStringRowRefusesLineBreaksAndTellsNothing)
{
    effect->word.value = L"初め";
    auto& row = make<Component::EffectItemStringControl>(effect->word);
    EXPECT_EQ(row.label.text, L"名前");
    EXPECT_EQ(row.editor.getText(), L"初め");
    EXPECT_EQ(row.fullRect.height, Setting::Metric::settingRowHeight);
    row.editor.takeFocus();
    row.editor.setSelection(2, 2);
    // A line break is tried both as a typed character and as input method text, because the two
    // arrive through different calls.
    type(row.editor, U"\r");
    row.editor.onImeString(L"\n");
    EXPECT_EQ(row.editor.getText(), L"初め");
    EXPECT_EQ(undoSteps(), 0u);
    type(row.editor, U"xy");
    // The break is dropped and the rest kept, so this goes in as 12 in one step; with x and y that
    // makes three.
    row.editor.onImeString(L"1\n2");
    EXPECT_EQ(effect->word.value, L"初めxy12");
    EXPECT_EQ(undoSteps(), 3u);
    // Neither told nor propagated.
    EXPECT_TRUE(effect->heard.empty());
    EXPECT_TRUE(other->word.value.empty());
    // Takes back 12 as a whole, since the input method text was a single step.
    undo().undo();
    EXPECT_EQ(effect->word.value, L"初めxy");
    // The undo changed the item, and the row shows it after re-reading its value.
    row.updateValue();
    EXPECT_EQ(row.editor.getText(), L"初めxy");
}

TEST_F(EffectItemTextControlTest, TheSeparatorShowsTheWholeNameAndDoesNothing)
{
    auto& row = make<Component::EffectItemSeparatorControl>(effect->separator);
    // A separator has no value to edit, so it reports no item even though it was made from one.
    EXPECT_EQ(row.getItem(), nullptr);
    EXPECT_EQ(row.caption.text, L"装飾::詳細");
    EXPECT_EQ(row.icon.fullRect.width, Setting::Metric::settingItemHeight);
    EXPECT_EQ(row.caption.fullRect.x, row.icon.fullRect.x + Setting::Metric::settingItemHeight + 2);
    // Takes the clipped rectangle, the part left visible, so that the click lands on the icon
    // itself.
    const int x = row.icon.clippedRect.x + 2;
    const int y = row.icon.clippedRect.y + 2;
    click(x, y);
    click(row.caption.clippedRect.x + 2, y);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_TRUE(effect->heard.empty());
}

}  // namespace
