/*
 * Checks how the setting panel turns the focused object's effects into blocks and what those
 * blocks then do to the object. Apart from the table for fitsObject(), the tests put an object
 * with named effects on the scene, focus it through show() and drive its blocks by direct calls or
 * clicks. Results are read back from the effect list, the panel's clipboard and the number of undo
 * steps. An input and its output share one block, so with both present effects.list[2] belongs to
 * block 1.
 */
#include "SettingComponentFixture.h"

#include <string>
#include <vector>

#include <filesystem>

#include "core/FileName.h"
#include "core/Text.h"
#include "platform/os/PosixFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKey.h"
#include "effect/EffectEvent.h"
#include "effect/item/EffectItemFile.h"
#include "window/widget/BitmapButtonControl.h"
#include "window/widget/CheckBitmapButtonControl.h"
#include "window/widget/CheckButtonControl.h"
#include "window/widget/IconButtonControl.h"

namespace {

using Component::EffectSetting;
using Component::EffectSettingHeader;
using SettingPanelTest::PanelFilter;
using SettingPanelTest::SettingComponentFixture;

class EffectSettingTest : public SettingComponentFixture {
protected:
    Component::SettingComponent& show(const std::shared_ptr<Edit::Object>& object)
    {
        scene().view.focusObject = object;
        Component::SettingComponent& p = makePanel();
        p.setVisible(true);
        return p;
    }
    // Looks the block up on each call, so it gives the current one after a paste or undo; an index
    // past the end throws instead of reading outside the vector.
    EffectSetting& block(std::size_t i) { return *panel().getBlocks().at(i); }
    // The cast is to a reference, so an effect of another class throws std::bad_cast instead of
    // giving null.
    static PanelFilter& filter(const std::shared_ptr<Effect::EffectBase>& effect)
    {
        return dynamic_cast<PanelFilter&>(*effect);
    }
};

// The list holds an input, an output, a filter with items and one without, which give blocks 0, 1
// and 2. The prepare functions use the list index, the cases the block index: the same filter is
// list[2] and block 1.
TEST_F(EffectSettingTest, BlocksShowTheirRowsByLabelsAndFolds)
{
    using Words = std::vector<std::wstring>;
    struct Case {
        const char* name;
        // 0 leaves out the label rows and the group's end. A fold then has no effect: with
        // group.hidden set, 三 and 四 are missing at 1 but shown at 0, where no label could unfold
        // them.
        std::int32_t visibleLabels;
        std::function<void(Edit::Object&)> prepare;
        std::size_t block;
        Words words;
        EffectSettingHeader::Fold fold;
    };
    const Case cases[] = {
        {"an input block shows the output's rows first", 1, {}, 0,
         {L"<テスト出力>", L"出力A", L"<テスト入力>", L"入力A", L"入力B"}, EffectSettingHeader::Fold::Unfolded},
        {"a filter with its group and the group's end", 1, {}, 1,
         {L"一", L"二", L"<グループ>", L"三", L"四", L"|", L"五"}, EffectSettingHeader::Fold::Unfolded},
        {"a folded group leaves out its rows", 1,
         [](Edit::Object& o) { dynamic_cast<PanelFilter&>(*o.effects.list[2]).group.hidden = true; }, 1,
         {L"一", L"二", L"<グループ>", L"|", L"五"}, EffectSettingHeader::Fold::Unfolded},
        {"without labels every row shows", 0,
         [](Edit::Object& o) { dynamic_cast<PanelFilter&>(*o.effects.list[2]).group.hidden = true; }, 1,
         {L"一", L"二", L"三", L"四", L"五"}, EffectSettingHeader::Fold::Unfolded},
        {"without labels an input block shows both effects' rows", 0, {}, 0, {L"出力A", L"入力A", L"入力B"},
         EffectSettingHeader::Fold::Unfolded},
        {"the output's leading rows folded by its first item", 1,
         [](Edit::Object& o) { o.effects.list[1]->items.front()->hidden = true; }, 0,
         {L"<テスト出力>", L"<テスト入力>", L"入力A", L"入力B"}, EffectSettingHeader::Fold::Unfolded},
        {"a folded effect shows its header only", 1, [](Edit::Object& o) { o.effects.list[2]->hide = true; }, 1, {},
         EffectSettingHeader::Fold::Folded},
        {"an effect without items has no fold icon", 1, {}, 2, {}, EffectSettingHeader::Fold::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().layers.clear();
        const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA", L"テスト空"});
        if (c.prepare) {
            c.prepare(*object);
        }
        Component::SettingComponent& p = show(object);
        // As the option menu's item does.
        p.visibleSubGroupLabel = c.visibleLabels;
        p.rebuildAfterOptionChange();
        ASSERT_EQ(p.getBlocks().size(), 3u);
        EXPECT_EQ(rowWords(block(c.block)), c.words);
        EXPECT_EQ(block(c.block).header->fold, c.fold);
        // A folded block keeps its icon enabled as well, since the icon is what unfolds it again.
        EXPECT_EQ(block(c.block).header->foldIcon->enabled, c.fold == EffectSettingHeader::Fold::None ? 0 : 1);
    }
}

// Four effects give three blocks, because the output is held in the output member of the input's
// block and named in brackets in its header. For a filter's block that member is null.
TEST_F(EffectSettingTest, AnOutputNeverGetsABlockOfItsOwn)
{
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA", L"テストB"});
    Component::SettingComponent& p = show(object);
    ASSERT_EQ(p.getBlocks().size(), 3u);
    EXPECT_EQ(block(0).output, object->effects.list[1]);
    EXPECT_EQ(block(1).effect, object->effects.list[2]);
    EXPECT_EQ(block(1).output, nullptr);
    EXPECT_EQ(block(2).effect, object->effects.list[3]);
    EXPECT_EQ(block(0).header->nameLabel->text, L"テスト入力 [テスト出力]");
    EXPECT_EQ(block(1).header->nameLabel->text, L"テストA");
    // findItemControl finds the row of an item, and nothing for an item without a row.
    auto& a = filter(object->effects.list[2]);
    ASSERT_NE(block(1).findItemControl(&a.third), nullptr);
    EXPECT_EQ(block(1).findItemControl(&a.third)->getItem(), &a.third);
    EXPECT_EQ(block(1).findItemControl(&a.group), nullptr);
}

// The expected names run from the right edge, starting with slot 1. Left-out controls leave no
// gap: an audio object has no lock, so its switch moves from slot 3 to slot 2.
TEST_F(EffectSettingTest, HeaderTogglesArePlacedFromTheRight)
{
    struct Case {
        const char* name;
        std::vector<const wchar_t*> effects;
        std::size_t block;
        // The placed controls from the right.
        std::vector<std::string> placed;
        std::wstring enableTip;
        std::wstring groupTip;
    };
    const Case cases[] = {
        {"a video object", {L"テスト入力", L"テスト出力"}, 0,
         {"enable", "lock", "switch", "preset", "clipping", "group", "camera"}, L"オブジェクトの表示・非表示",
         L"グループ制御の対象"},
        {"an audio object", {L"テスト音声入力", L"テスト音声出力"}, 0, {"enable", "switch", "preset", "group"},
         L"オブジェクトの表示・非表示", L"グループ制御の対象"},
        {"an output that is 基本出力", {L"テスト入力", L"基本出力"}, 0, {"enable", "lock", "switch", "preset", "group"},
         L"オブジェクトの表示・非表示", L"グループ制御の対象"},
        {"a filter", {L"テスト入力", L"テスト出力", L"テストA"}, 1, {"enable", "lock", "switch", "preset"},
         L"フィルタ効果の有効・無効", L""},
        {"a filter without items", {L"テスト入力", L"テスト出力", L"テスト空"}, 1, {"enable", "lock", "switch"},
         L"フィルタ効果の有効・無効", L""},
        {"a filter object's first filter", {L"テストA"}, 0, {"enable", "lock", "switch", "preset"},
         L"フィルタ効果の有効・無効", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().layers.clear();
        show(addObject(0, 0, 29, c.effects));
        const EffectSettingHeader& h = *block(c.block).header;
        const std::int32_t item = h.itemHeight;
        const std::pair<const char*, Window::WindowControl*> controls[] = {
            {"enable", h.enableCheck.get()},     {"lock", h.lockToggle.get()},   {"switch", h.switchButton.get()},
            {"preset", h.presetButton.get()},    {"clipping", h.clippingToggle.get()},
            {"group", h.groupToggle.get()},      {"camera", h.cameraToggle.get()},
        };
        // Slots start as empty names, so a missing control shows up as an empty entry in the
        // comparison, and one placed too far left stops at the bound check below.
        std::vector<std::string> placed(c.placed.size());
        for (const auto& [name, control] : controls) {
            if (control == nullptr) {
                continue;
            }
            // Turns the negative offset from the right edge into a slot number. At an item height
            // of 24, layoutX -48 gives slot 2 and index 1; the division drops a remainder.
            const std::int32_t k = -control->layoutX / item;
            ASSERT_GE(k, 1) << name;
            ASSERT_LE(std::size_t(k), placed.size()) << name;
            placed[std::size_t(k - 1)] = name;
            EXPECT_EQ(control->layoutWidth, item - 6);
        }
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(h.placedCount, std::int32_t(c.placed.size()));
        EXPECT_EQ(h.nameLabel->layoutWidth, -h.placedCount * item);
        EXPECT_EQ(h.enableCheck->toolTipText, c.enableTip);
        EXPECT_EQ(h.groupToggle ? h.groupToggle->toolTipText : L"", c.groupTip);
    }
}

// The pairs follow a bit rule: 0 fits each object value listed, and other filter values need a bit
// in common with the object's. So 3 fits 1 through the shared bit, while 4 does not fit 3, nor 3
// fit 4.
TEST_F(EffectSettingTest, PasteTakesOnlyFiltersThatFitTheObject)
{
    struct Case {
        std::uint8_t filter;
        std::uint8_t object;
        bool fits;
    };
    const Case cases[] = {
        {1, 1, true},  {2, 2, true},  {0, 1, true},  {0, 2, true},  {3, 1, true},  {3, 2, true},  {1, 2, false},
        {2, 1, false}, {1, 3, true},  {2, 3, true},  {3, 3, true},  {4, 3, false}, {4, 4, true},  {1, 4, false},
        {3, 4, false}, {0, 4, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EffectSetting::fitsObject(c.filter, c.object), c.fits) << int(c.filter) << " on " << int(c.object);
    }
}

// The filters that fit go before the given effect in clipboard order. With the old A at index 2,
// the new B lands at 2, the new A at 3 and the old A moves to 4, all in one undo step.
TEST_F(EffectSettingTest, PastedFiltersKeepTheirOrderBeforeTheChosenBlock)
{
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA", L"テストB"}, {10});
    Component::SettingComponent& p = show(object);
    // An input left by a cut-after of later blocks is skipped like the audio filter.
    p.clipboard = {effects().createEffect(L"テストB"), effects().createEffect(L"テスト音声"),
                   effects().createEffect(L"テスト入力"), effects().createEffect(L"テストA")};
    filter(p.clipboard[0]).first.value = true;
    const auto oldA = object->effects.list[2];
    const std::size_t steps = undoSteps();
    EffectSetting::pasteEffect(p, oldA.get());
    EXPECT_EQ(names(*object), (std::vector<std::wstring>{L"テスト入力", L"テスト出力", L"テストB", L"テストA",
                                                          L"テストA", L"テストB"}));
    EXPECT_EQ(object->effects.list[4], oldA);
    EXPECT_TRUE(filter(object->effects.list[2]).first.value) << "the values come with the paste";
    EXPECT_NE(object->effects.list[2], p.clipboard[0]) << "a paste inserts new instances";
    EXPECT_EQ(undoSteps(), steps + 1);
    undo().undo();
    EXPECT_EQ(names(*object), (std::vector<std::wstring>{L"テスト入力", L"テスト出力", L"テストA", L"テストB"}));
    // Without a position the filters go last.
    EffectSetting::pasteEffect(panel(), nullptr);
    EXPECT_EQ(names(*object), (std::vector<std::wstring>{L"テスト入力", L"テスト出力", L"テストA", L"テストB",
                                                          L"テストB", L"テストA"}));
}

// The block's own effect counts as well, so block 1 takes both A and B. Copying and cutting must
// each store new instances: undoing the cut puts the originals back in the object, and a shared
// one would let later edits change what is pasted.
TEST_F(EffectSettingTest, CutAndCopyAfterPutCopiesInTheClipboard)
{
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA", L"テストB"});
    Component::SettingComponent& p = show(object);
    const auto a = object->effects.list[2];
    const auto b = object->effects.list[3];
    filter(a).first.value = true;
    block(1).copyAfterEffect();
    ASSERT_EQ(p.clipboard.size(), 2u);
    EXPECT_NE(p.clipboard[0], a);
    EXPECT_NE(p.clipboard[1], b);
    EXPECT_TRUE(filter(p.clipboard[0]).first.value);

    const std::size_t steps = undoSteps();
    block(1).cutAfterEffect();
    EXPECT_EQ(names(*object), (std::vector<std::wstring>{L"テスト入力", L"テスト出力"}));
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_EQ(p.clipboard.size(), 2u);
    undo().undo();
    ASSERT_EQ(object->effects.list.size(), 4u);
    // The restored instances are the object's again; editing them leaves the clipboard alone.
    filter(object->effects.list[2]).first.value = false;
    EXPECT_TRUE(filter(p.clipboard[0]).first.value);
    for (const auto& held : p.clipboard) {
        for (const auto& effect : object->effects.list) {
            EXPECT_NE(held, effect);
        }
    }
}

// This object has no input, so block 0 is a filter's and is refused for its place alone. A refused
// cut records no step and leaves the clipboard empty.
TEST_F(EffectSettingTest, TheFirstBlockRefusesCutDeleteAndCopyKeysButTakesPaste)
{
    const auto object = addObject(0, 0, 29, {L"テストA", L"テストB"});
    Component::SettingComponent& p = show(object);
    ASSERT_EQ(p.getBlocks().size(), 2u);
    const std::size_t steps = undoSteps();
    block(0).cutEffect();
    block(0).cutAfterEffect();
    EXPECT_EQ(names(*object), (std::vector<std::wstring>{L"テストA", L"テストB"}));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(p.clipboard.empty());

    // Offers a key while the press on the first block is held. pressHeld is set on each call
    // because a paste can put another block first, and the modifiers are cleared since they are
    // global state that later keys would see.
    const auto key = [&](int code, bool ctrl) {
        Platform::Ui::noteKeyModifiers(false, ctrl, false);
        block(0).pressHeld = true;
        const bool used = block(0).onDragKeyDown(code);
        Platform::Ui::noteKeyModifiers(false, false, false);
        return used;
    };
    EXPECT_FALSE(key(46, false));
    EXPECT_FALSE(key('C', true));
    EXPECT_FALSE(key('X', true));
    EXPECT_FALSE(key('V', true)) << "nothing to paste";
    EXPECT_EQ(names(*object), (std::vector<std::wstring>{L"テストA", L"テストB"}));
    p.clipboard = {effects().createEffect(L"テストB")};
    EXPECT_TRUE(key('V', true));
    EXPECT_EQ(names(*object), (std::vector<std::wstring>{L"テストB", L"テストA", L"テストB"}));
    // The second block takes Delete.
    ASSERT_EQ(p.getBlocks().size(), 3u);
    // The paste moved the original B from block 1 to 2. Paste and Delete are one step each, which
    // makes the two counted below.
    block(2).pressHeld = true;
    EXPECT_TRUE(block(2).onDragKeyDown(46));
    EXPECT_EQ(names(*object), (std::vector<std::wstring>{L"テストB", L"テストA"}));
    EXPECT_EQ(undoSteps(), steps + 2);
}

// A and B are tall, the filter without items is low. Each swap waits for a threshold built from
// the two heights, and the values tried lie on both sides of it.
TEST_F(EffectSettingTest, AReorderDragSwapsFiltersPastThresholdsInOneStep)
{
    const auto object =
        addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA", L"テストB", L"テスト空"});
    Component::SettingComponent& p = show(object);
    ASSERT_EQ(p.getBlocks().size(), 4u);
    const auto a = object->effects.list[2];
    const auto b = object->effects.list[3];
    const auto empty = object->effects.list[4];
    const std::int32_t tall = block(1).fullRect.height;
    const std::int32_t low = block(3).fullRect.height;
    // With equal heights the formulas below would agree and the test could not tell them apart.
    ASSERT_GT(tall, low);
    const std::size_t steps = undoSteps();

    // The first filter never moves above the input block.
    block(1).moveByPointer(-1000);
    EXPECT_EQ(object->effects.list[2], a);
    // The low block moves above the tall one only past half their difference and 4 more.
    EffectSetting& last = block(3);
    // With heights 100 and 20 this is (20 - 100) / 2 - 4 = -44, which is not enough; -45 swaps.
    last.moveByPointer((low - tall) / 2 - 4);
    EXPECT_EQ(object->effects.list[4], empty);
    last.moveByPointer((low - tall) / 2 - 5);
    EXPECT_EQ(object->effects.list[3], empty);
    // A swap moves the existing block within the panel's list, so a reference taken before the
    // drag still points to the same block.
    EXPECT_EQ(p.getBlocks()[2].get(), &last);
    // Down over the tall block again: past the low block's height... here the tall one's.
    last.moveByPointer(low + 4);
    EXPECT_EQ(object->effects.list[3], empty);
    // For 100 and 20 this is min(100, 60) + 5 = 65, while the 24 tried before was too short.
    last.moveByPointer(std::min(tall, (tall + low) / 2) + 5);
    EXPECT_EQ(object->effects.list[4], empty);
    // The tall filter above the low one: past the smaller of the next height and the mean.
    EffectSetting& second = *p.getBlocks()[2];
    ASSERT_EQ(second.effect, b);
    // Now the low block is the next one: min(20, 60) + 4 = 24 leaves the order alone and 25 swaps.
    second.moveByPointer(std::min(low, (tall + low) / 2) + 4);
    EXPECT_EQ(object->effects.list[3], b);
    second.moveByPointer(std::min(low, (tall + low) / 2) + 5);
    EXPECT_EQ(object->effects.list[4], b);
    EXPECT_EQ(undoSteps(), steps) << "the drag commits at its end";
    // The drags made three swaps, which become a single step at the end of the capture, so one
    // undo restores the first order.
    second.onCaptureEnd();
    EXPECT_EQ(undoSteps(), steps + 1);
    undo().undo();
    EXPECT_EQ(object->effects.list[2], a);
    EXPECT_EQ(object->effects.list[3], b);
    EXPECT_EQ(object->effects.list[4], empty);
}

TEST_F(EffectSettingTest, AGroupLabelClickFoldsItsRowsWithoutAnUndoStep)
{
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA", L"テストB"});
    Component::SettingComponent& p = show(object);
    const std::size_t steps = undoSteps();
    const std::int32_t heightBefore = block(1).fullRect.height;
    const std::int32_t nextBefore = block(2).fullRect.y;
    const auto& label = *block(1).rows[2];
    ASSERT_NE(dynamic_cast<const Component::EffectItemGroupLabelControl*>(&label), nullptr);
    click(label.fullRect.x + label.fullRect.width / 2, label.fullRect.y + label.fullRect.height / 2);
    EXPECT_TRUE(filter(object->effects.list[2]).group.hidden);
    EXPECT_EQ(rowWords(block(1)), (std::vector<std::wstring>{L"一", L"二", L"<グループ>", L"|", L"五"}));
    const std::int32_t r = Setting::Metric::settingRowHeight;
    // 三 and 四 go, the label and the group's end stay: two row heights less.
    EXPECT_EQ(block(1).fullRect.height, heightBefore - 2 * r);
    EXPECT_EQ(block(2).fullRect.y, nextBefore - 2 * r) << "the following blocks move up";
    EXPECT_EQ(undoSteps(), steps);
    // The fold icon of the header folds the whole effect.
    p.scrollTo(block(2).fullRect.y - p.headerHeight + p.scrollPosition);
    // The scroll above put the block just below the panel's header, where the icon can be hit.
    // fullRect.y has the scroll position taken off, so it is added back: y 300, header 40 and
    // position 50 give 310.
    const auto& icon = *block(2).header->foldIcon;
    click(icon.fullRect.x + icon.fullRect.width / 2, icon.fullRect.y + icon.fullRect.height / 2);
    EXPECT_TRUE(object->effects.list[3]->hide);
    EXPECT_TRUE(block(2).rows.empty());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(p.getBlocks().size(), 3u);
}

TEST_F(EffectSettingTest, DefaultsResetTheEffectInOneStep)
{
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA"}, {10});
    show(object);
    auto& a = filter(object->effects.list[2]);
    a.first.value = true;
    const std::size_t steps = undoSteps();
    block(1).setDefaultSetting();
    EXPECT_FALSE(filter(object->effects.list[2]).first.value);
    EXPECT_EQ(undoSteps(), steps + 1);
    undo().undo();
    EXPECT_TRUE(filter(object->effects.list[2]).first.value);
}

}  // namespace

namespace {

// Follows one defaults file through saving, applying and removing. The value is changed between
// saving and applying, so the result has to come from the file, or from the standard value once
// the file is gone.
TEST_F(EffectSettingTest, DefaultsFilesAreWrittenAndRemovedAndABadNameIsShown)
{
    std::vector<std::wstring> boxes;
    Platform::Ui::setMessageBoxSink([&boxes](const Platform::Ui::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return Platform::Ui::kResultOk;
    });
    // The effect name becomes part of the file name, and this one would lead to the folder above
    // the defaults.
    effects().registerEffect<PanelFilter>(L"../escape");
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA", L"../escape"});
    show(object);
    ASSERT_EQ(panel().getBlocks().size(), 3u);
    const std::filesystem::path file =
        Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%Default%/テストA.effect"));
    // The current values become the defaults that "設定を初期化" applies.
    filter(object->effects.list[2]).first.value = true;
    block(1).saveDefaultSetting();
    EXPECT_TRUE(std::filesystem::exists(file));
    filter(object->effects.list[2]).first.value = false;
    block(1).setDefaultSetting();
    EXPECT_TRUE(filter(object->effects.list[2]).first.value);
    // Back to the standard: future defaults only, the shown effect keeps its values.
    block(1).resetDefaultSetting();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(filter(object->effects.list[2]).first.value);
    block(1).setDefaultSetting();
    EXPECT_FALSE(filter(object->effects.list[2]).first.value);
    EXPECT_TRUE(boxes.empty());

    const std::filesystem::path outside =
        Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%Default%/../escape.effect"));
    // Saving and resetting both refuse the name with one box each, and no file appears outside the
    // folder.
    block(2).saveDefaultSetting();
    EXPECT_FALSE(std::filesystem::exists(outside));
    block(2).resetDefaultSetting();
    ASSERT_EQ(boxes.size(), 2u);
    for (const std::wstring& text : boxes) {
        EXPECT_NE(text.find(L"invalid effect name."), std::wstring::npos) << System::wideToUtf8(text);
    }
    // The sink refers to the local boxes, so it is taken out before they go.
    Platform::Ui::setMessageBoxSink({});
}

// The check shows the opposite of the effect's disable flag. The two are stored apart, so the
// check has to be brought back in line after the undo as well.
TEST_F(EffectSettingTest, TheEnableCheckIsOneStepAndFollowsUndo)
{
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA"});
    show(object);
    EffectSetting* filterBlock = &block(1);
    const auto& check = *filterBlock->header->enableCheck;
    ASSERT_TRUE(check.checkState);
    const std::size_t steps = undoSteps();
    click(check.fullRect.x + check.fullRect.width / 2, check.fullRect.y + check.fullRect.height / 2);
    EXPECT_TRUE(object->effects.list[2]->disable);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The blocks stay; the close of the edit copies the flag into the check.
    ASSERT_EQ(&block(1), filterBlock);
    undo().undo();
    EXPECT_FALSE(object->effects.list[2]->disable);
    EXPECT_TRUE(block(1).header->enableCheck->checkState);
}

// A filter with a file row that takes pictures only.
class FileFilter : public Effect::EffectBase {
public:
    FileFilter() : EffectBase(L"テストファイル", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<FileFilter>(); }
    // Looks at the first path alone and compares its ending with case; an empty list is refused.
    // The pointer is noted before the answer, so it can be checked whatever the answer is.
    bool acceptsFileExtension(Effect::EffectEvent& event, const std::vector<std::wstring>& paths) override
    {
        asked = event.argument.pointer;
        return !paths.empty() && paths.front().ends_with(L".png");
    }
    // Members are built in the order of declaration, so this item comes before the file item and
    // the search for a file row has to pass over it.
    Effect::EffectItemCheck check{items, L"反転", false, true};
    Effect::EffectItemFile file{items, L"ファイル", L"", L"Image (*.png)"};
    const void* asked = nullptr;
};

// A drop needs a file row in the block and the effect's consent. The first half has the row and
// varies the file, the second offers a picture to blocks without such a row.
TEST_F(EffectSettingTest, DroppedFilesReachOnlyAFileRowTheEffectAccepts)
{
    effects().registerEffect<FileFilter>();
    {
        const auto object = addObject(1, 0, 29, {L"テストファイル"});
        show(object);
        auto& effect = dynamic_cast<FileFilter&>(*object->effects.list[0]);
        ASSERT_NE(block(0).findFileRow(), nullptr);
        EXPECT_EQ(block(0).findFileRow()->getItem(), &effect.file);
        Platform::Ui::DropData picture;
        picture.files = {L"/tmp/a.png"};
        EXPECT_TRUE(block(0).onDragOver(0, 0, picture));
        EXPECT_EQ(effect.asked, &effect.file) << "the effect is asked for the file row's item";
        Platform::Ui::DropData text;
        text.files = {L"/tmp/a.txt"};
        EXPECT_FALSE(block(0).onDragOver(0, 0, text));
        EXPECT_FALSE(block(0).onDrop(0, 0, text));
    }
    scene().layers.clear();
    scene().view.focusObject = nullptr;

    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA"});
    show(object);
    Platform::Ui::DropData drop;
    drop.files = {L"/tmp/a.png"};
    // Neither block has a file row.
    EXPECT_FALSE(block(0).onDragOver(0, 0, drop));
    EXPECT_FALSE(block(1).onDrop(0, 0, drop));
    EXPECT_EQ(block(1).findFileRow(), nullptr);
}

}  // namespace
