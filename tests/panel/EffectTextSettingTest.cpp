/*
 * Checks the text panel and its editor on an object with a text item. Typing, keys and drops in
 * the editor change the bound item and record undo steps, while refreshText() carries outside
 * changes of the item into the editor. The tests compare the item, the editor and the number of
 * steps. The panel has to be visible when an object is bound, since a hidden panel holds no item.
 */
#include "panel/tool/EffectTextSettingComponent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PropertyRowFixture.h"
#include "core/FileName.h"
#include "core/ScopedHooks.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemText.h"
#include "panel/property/EffectItemTextControl.h"
#include "panel/tool/EffectTextSettingControl.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/WindowMessage.h"
#include "project/ProjectHooks.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"

namespace {

using PropertyRowTest::PropertyRowFixture;
using Component::EffectTextSettingComponent;

// The check item lets a test make a step that changes the same effect but not its text.
class PanelTextInput : public Effect::EffectBase {
public:
    PanelTextInput() : EffectBase(L"テスト文章", Effect::EffectKind::Input, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelTextInput>(); }

    Effect::EffectItemText text{items, L"テキスト", L"abc"};
    Effect::EffectItemCheck check{items, L"反転", false, true};
};

constexpr int kLetterZ = 'Z';
constexpr int kArrowRight = 0x27;

class EffectTextSettingTest : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        shortcuts_ = std::make_unique<System::Singleton<Window::ShortcutManager>>();
        // The two shortcuts supply the key codes but do nothing when run, so an undo seen in a
        // test was not done by them.
        shortcuts().registerShortcut(L"編集:元に戻す", Component::EffectItemTextControl::kUndoCode, [] {}, {}, 0);
        shortcuts().registerShortcut(L"編集:やり直し", Component::EffectItemTextControl::kRedoCode, [] {}, {}, 0);
        panel_ = std::make_unique<System::Singleton<EffectTextSettingComponent>>();
        hooks_.emplace(Edit::projectHooks(), Edit::projectHooks());
        (*hooks_)->refreshText = [this] { panel().refreshText(); };
        (*hooks_)->postStatusMessage = [this](const std::wstring& text) { statusTexts.push_back(text); };
        effect = std::make_shared<PanelTextInput>();
        object = addObject(0, 29, {effect});
        // Toggling would hide a panel that is already visible.
        if (panel().isHidden()) {
            service().toggleClientVisible(&panel());
        }
        panel().bindFocusObject(object);
    }
    void TearDown() override
    {
        Platform::Ui::noteKeyModifiers(false, false, false);
        // Taken down in the opposite order of SetUp(): the refreshText hook calls panel(), so the
        // hooks go before the panel.
        hooks_.reset();
        panel_.reset();
        shortcuts_.reset();
        Window::ToolTips::reset();
        PropertyRowFixture::TearDown();
    }

    // Valid between SetUp() and TearDown(), while panel_ holds the singleton.
    EffectTextSettingComponent& panel() { return *System::Singleton<EffectTextSettingComponent>::getInstance(); }
    Component::EffectTextSettingControl& editor() { return *panel().editor; }
    Window::ShortcutManager& shortcuts() { return *System::Singleton<Window::ShortcutManager>::getInstance(); }
    void type(const std::u32string& characters)
    {
        for (const char32_t c : characters) {
            editor().onChar(c);
        }
    }
    // A key with Ctrl held (and Shift), offered to the editor.
    bool key(int virtualKey, bool shift = false)
    {
        Platform::Ui::noteKeyModifiers(shift, true, false);
        const bool used = editor().onKeyDown(virtualKey);
        Platform::Ui::noteKeyModifiers(false, false, false);
        return used;
    }
    Platform::Ui::DropData dropOf(const std::filesystem::path& path)
    {
        Platform::Ui::DropData drop;
        drop.files.push_back(path.wstring());
        return drop;
    }

    std::shared_ptr<PanelTextInput> effect;
    std::shared_ptr<Edit::Object> object;
    std::vector<std::wstring> statusTexts;

private:
    std::unique_ptr<System::Singleton<Window::ShortcutManager>> shortcuts_;
    std::unique_ptr<System::Singleton<EffectTextSettingComponent>> panel_;
    std::optional<System::ScopedHooks<Edit::ProjectHooks>> hooks_;
};

TEST_F(EffectTextSettingTest, FocusBindsTheTextOfATextObjectOnly)
{
    EXPECT_EQ(editor().getText(), L"abc");
    EXPECT_TRUE(editor().enabled);
    EXPECT_EQ(editor().caret, 0);
    auto filter = std::make_shared<PropertyRowTest::RowEffect>();
    const auto other = addObject(1, 29, {filter});
    panel().bindFocusObject(other);
    EXPECT_EQ(editor().target.item, nullptr);
    EXPECT_EQ(editor().getText(), L"");
    EXPECT_FALSE(editor().enabled);
    // Hidden, the panel holds nothing.
    panel().bindFocusObject(object);
    // The object was bound again just before, so the empty target comes from hiding the panel.
    service().toggleClientVisible(&panel());
    EXPECT_EQ(editor().target.item, nullptr);
}

TEST_F(EffectTextSettingTest, EveryChangeIsOneStepAndTheUndoKeysTakeOnlyThisItemsSteps)
{
    editor().takeFocus();
    editor().setSelection(3, 3);
    type(U"de");
    EXPECT_EQ(effect->text.text, L"abcde");
    EXPECT_EQ(undoSteps(), 2u);
    // A variation selector is refused.
    type(U"\uFE0F");
    EXPECT_EQ(effect->text.text, L"abcde");
    EXPECT_EQ(undoSteps(), 2u);

    // d and e were typed as separate steps, so one key takes back e alone.
    EXPECT_TRUE(key(kLetterZ));
    EXPECT_EQ(effect->text.text, L"abcd");
    EXPECT_EQ(editor().getText(), L"abcd");
    EXPECT_TRUE(key(kLetterZ, true));
    EXPECT_EQ(editor().getText(), L"abcde");

    // A step of another item on top is left alone.
    undo().beginGroup();
    // The effect is recorded before its value changes, so the step holds the old state.
    undo().pushEffectUpdate(effect);
    effect->check.value = true;
    undo().commit();
    // The key counts as used even though the text stays as it is.
    EXPECT_TRUE(key(kLetterZ));
    EXPECT_EQ(effect->text.text, L"abcde");
    EXPECT_FALSE(editor().onAssistKey('A'));
}

TEST_F(EffectTextSettingTest, AssistKeysWrapTheSelectionInOnePairOfPositionTags)
{
    // Set past the editor, so the refresh has to bring Hello in before 0 to 5 can be selected.
    effect->text.text = L"Hello";
    panel().refreshText();
    editor().takeFocus();
    editor().setSelection(0, 5);
    EXPECT_TRUE(key(kArrowRight));
    EXPECT_TRUE(key(kArrowRight));
    // The second press adds to the tags of the first. The opening tag is 8 characters long, which
    // puts Hello at 8 to 13, and each press is a step of its own.
    EXPECT_EQ(effect->text.text, L"<p+2,+0>Hello<p-2,+0>");
    EXPECT_EQ(editor().selectBegin, 8);
    EXPECT_EQ(editor().selectEnd, 13);
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(EffectTextSettingTest, TheRefreshFollowsTheItemAndClearsWhenItsObjectOrEffectWent)
{
    editor().setSelection(1, 3);
    effect->text.text = L"x";
    panel().refreshText();
    EXPECT_EQ(editor().getText(), L"x");
    // The selection 1 to 3 is cut to the new length of 1.
    EXPECT_EQ(editor().selectBegin, 1);
    EXPECT_EQ(editor().selectEnd, 1);

    // Another effect of the same class takes the place of the bound one. The target is cleared all
    // the same, so the instance counts and not the class.
    object->effects.list = {std::make_shared<PanelTextInput>()};
    panel().refreshText();
    EXPECT_EQ(editor().target.item, nullptr);
    EXPECT_FALSE(editor().enabled);

    panel().bindFocusObject(object);
    ASSERT_NE(editor().target.item, nullptr);
    // With layer -1 the object counts as gone, although the test still holds it.
    object->layer = -1;
    panel().refreshText();
    EXPECT_EQ(editor().target.item, nullptr);
}

TEST_F(EffectTextSettingTest, DroppedTextFilesAreInsertedAtTheCaret)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_text_drop";
    std::filesystem::create_directories(folder);
    const auto upper = folder / "shift.TXT";
    {
        // "テスト" in CP932.
        std::ofstream file(upper, std::ios::binary);
        // The stream closes at the end of this scope, so the bytes are written before the drop
        // reads them.
        file << "\x83\x65\x83\x58\x83\x67";
    }
    auto drop = dropOf(upper);
    EXPECT_TRUE(editor().onDragOver(0, 0, drop));
    auto other = dropOf(folder / "picture.png");
    EXPECT_FALSE(editor().onDragOver(0, 0, other));
    editor().setSelection(1, 1);
    // The six bytes become three characters and go in at 1, between a and bc.
    EXPECT_TRUE(editor().onDrop(0, 0, drop));
    EXPECT_EQ(effect->text.text, L"aテストbc");
    EXPECT_EQ(undoSteps(), 1u);

    // A folder where the file should be cannot be read.
    const auto unreadable = folder / "folder.txt";
    // The name ends in .txt, so the failure comes from the reading itself: the drop returns false,
    // a status message is posted and the text stays.
    std::filesystem::create_directories(unreadable);
    auto failing = dropOf(unreadable);
    EXPECT_FALSE(editor().onDrop(0, 0, failing));
    EXPECT_EQ(statusTexts, std::vector<std::wstring>{L"ファイルの読み込みに失敗しました"});
    EXPECT_EQ(effect->text.text, L"aテストbc");
    std::filesystem::remove_all(folder);

    // Unbound, nothing is accepted.
    editor().clearTarget();
    EXPECT_FALSE(editor().onDragOver(0, 0, drop));
}

}  // namespace
