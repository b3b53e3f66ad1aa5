/*
 * Fills popup menus with effects, colours, movements, fonts and presets and checks their layout,
 * their marks and what a chosen entry does. lines flattens a menu and its sub-menus into text for
 * comparison, and choose runs an entry by its caption, so results show up in the object or in a
 * callback. The catalogue is the shared input: tests change labels, hiding and flags on its
 * definitions first and build the menu afterwards. Effect hooks lead from the menu entries to the
 * edit commands.
 */
#include "command/PopupMenuBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "command/EditCommand.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemNumber.h"
#include "media/Direct2DService.h"
#include "platform/ui/Menu.h"
#include "project/CatalogFixture.h"
#include "project/EditFixture.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/PopupMenu.h"

namespace {

using Fixture::effectNames;

// The builders over the test catalogue, with the effect hooks that the
// program sets, so that chosen entries run the real edit commands.
class PopupMenuBuilderTest : public Fixture::EditTest {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    PopupMenuBuilderTest()
    {
        // This local reference hides the member of the same name. Members are constructed before
        // the body runs, so the ScopedHooks member exists before the functions are replaced.
        auto& hooks = Effect::effectHooks();
        hooks.createObject = [](const wchar_t* name, std::int32_t layer, std::int32_t frame,
                                std::function<void(Edit::Object&)> callback) {
            Edit::EditCommand::createObject(name, layer, frame, callback);
        };
        hooks.addEffect = [](Edit::Object& object, const wchar_t* name) { object.addEffect(name); };
        hooks.setEffect = &Edit::EditCommand::setEffect;
        // Nothing else carries these labels, so each list is the test's own.
        for (const wchar_t* name : {L"テスト補正", L"テストぼかし", L"テスト座標"}) {
            catalog.get(name).label = L"試験";
        }
    }

    // Each entry as "path/caption", with "(r)" for a radio bullet and "*" for a check mark.
    static std::vector<std::string> lines(const Platform::Ui::MenuHandle& menu, const std::string& path = "")
    {
        // Walks depth first: the lines of a sub-menu follow directly after its own entry, so the
        // result keeps the order of the menu.
        std::vector<std::string> out;
        for (int i = 0; i < Platform::Ui::itemCount(menu); ++i) {
            if (Platform::Ui::isSeparatorAt(menu, i)) {
                out.push_back(path + "-");
                continue;
            }
            std::string line = path + System::wideToUtf8(Platform::Ui::positionText(menu, i));
            const auto sub = Platform::Ui::subMenuAt(menu, i);
            line += sub.isAlive() ? ">" : "";
            line += Platform::Ui::isPositionRadio(menu, i) ? "(r)" : "";
            line += Platform::Ui::isPositionChecked(menu, i) ? "*" : "";
            out.push_back(line);
            if (sub.isAlive()) {
                // The path takes the bare caption, not the line with its marks, so "試験>(r)*" is
                // followed by "試験/文字入力(r)*".
                const auto inner = lines(sub, path + System::wideToUtf8(Platform::Ui::positionText(menu, i)) + "/");
                out.insert(out.end(), inner.begin(), inner.end());
            }
        }
        return out;
    }

    // Only the lines of the test's labels "試験" and "深".
    static std::vector<std::string> ofTests(const std::vector<std::string>& all)
    {
        // Searches the whole line including the path, so an entry inside a labelled sub-menu is
        // kept even if its own caption has no label.
        std::vector<std::string> out;
        for (const auto& line : all) {
            if (line.find("試験") != std::string::npos || line.find("深") != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    // Runs the entry whose text is the caption.
    static void choose(Window::PopupMenu& menu, const std::wstring& caption)
    {
        // The commands of sub-menus are in the same map, so nested entries are found by their own
        // caption without a path. Of two equal captions the first in the map's order runs, so a
        // test needs a caption that occurs once.
        for (const auto& [id, command] : menu.commands) {
            if (Platform::Ui::itemText(menu.menu, id) == caption) {
                command();
                return;
            }
        }
        // Records the failure without ending the test, so later expectations still run.
        ADD_FAILURE() << "no entry " << System::wideToUtf8(caption);
    }

    Fixture::Catalog catalog;
    // Declared after catalog, so it is constructed after it and destroyed before it.
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
};

// Whether a definition of media e qualifies for the media m.
TEST_F(PopupMenuBuilderTest, MediaCompatibilityOfEveryPair)
{
    // Rows m = 0 … 5, columns e = 1 video, 2 audio, 3 both, 4 camera.
    const bool expected[6][4] = {
        {true, true, true, true},     // 0: everything
        {true, false, true, false},   // video
        {false, true, true, false},   // audio
        {true, true, true, false},    // both
        {false, false, false, true},  // camera
        {false, false, false, false}, // 5: nothing
    };
    // Runs one past the camera value to cover a medium that nothing fits. Definitions start at 1,
    // hence the column e - 1.
    for (std::uint8_t m = 0; m <= 5; ++m) {
        for (std::uint8_t e = 1; e <= 4; ++e) {
            EXPECT_EQ(Effect::fits(m, e), expected[m][e - 1]) << "m " << int(m) << " e " << int(e);
        }
    }
    // The builders filter through it: an audio object's filter list has no video filter.
    auto object = createObject(L"音声ファイル", 0, 0, 9);
    Window::PopupMenu audio;
    Menu::insertEffectChangeMenu(audio, object, Effect::MenuKind::Filter, Effect::EffectMedia::Audio, nullptr);
    const auto shown = lines(audio.menu);
    // Finds a whole caption at the top level or as the last part of a path. For "bc" in "a/bc" it
    // compares three characters from index 4 - 2 - 1 = 1, that is "/bc". The size is tested first,
    // since the unsigned subtraction would wrap for a shorter line.
    const auto has = [&shown](const std::string& name) {
        return std::any_of(shown.begin(), shown.end(), [&name](const std::string& line) {
            return line == name || (line.size() > name.size() && line.compare(line.size() - name.size() - 1,
                                                                                name.size() + 1, "/" + name) == 0);
        });
    };
    EXPECT_TRUE(has("音量調整"));
    EXPECT_FALSE(has("テスト補正"));
    // The label's sub-menu is missing as well, not just the filter inside it.
    EXPECT_FALSE(has("試験>"));
}

// "A\B" and "A" give one sub-menu A holding B and the second entry; hidden
// definitions give nothing, not even an empty sub-menu.
TEST_F(PopupMenuBuilderTest, LabelsNestIntoSharedSubMenus)
{
    // Preset colours are the named colours of the palettes.
    auto& palettes = catalog.service->paletteManager;
    palettes.loadPalettes();
    auto* palette = palettes.findPalette(L"default");
    ASSERT_NE(palette, nullptr);
    struct Entry {
        const wchar_t* name;
        const wchar_t* label;
        std::int32_t order;
        std::int32_t hide;
    };
    const Entry entries[] = {
        {L"赤", L"A\\B", 1, 0}, {L"青", L"A", 2, 0}, {L"緑", L"", 3, 0}, {L"黒", L"C", 4, 1}, {L"白", L"A\\B", 5, 0},
    };
    // Renames the colours by position: the first five take the names of the table and the others
    // lose theirs, so the expected list can be complete.
    for (std::size_t i = 0; i < palette->palette->colors.size(); ++i) {
        palette->palette->colors[i].name = i < std::size(entries) ? entries[i].name : L"";
    }
    // The definitions come from the palette's names, so this runs after the renaming and before
    // the lookups. Label, order and hide belong to the definitions and are set after it.
    palettes.reloadPresetColor();
    for (const Entry& entry : entries) {
        auto* define = palettes.findPresetColor(entry.name);
        ASSERT_NE(define, nullptr);
        define->label = entry.label;
        define->order = entry.order;
        define->hide = entry.hide;
    }
    Window::PopupMenu menu;
    std::vector<std::wstring> chosen;
    Menu::insertPresetColorMenu(menu, [&](Effect::PresetColorDefine& define) { chosen.push_back(define.getName()); });
    // A sub-menu stands where its first entry falls. 赤 with order 1 opens A and B, so 白 joins B
    // ahead of 青 although its order is 5. The hidden 黒 was the only one in C, so C is missing.
    EXPECT_EQ(lines(menu.menu), (std::vector<std::string>{"A>", "A/B>", "A/B/赤", "A/B/白", "A/青", "緑"}));
    choose(menu, L"白");
    EXPECT_EQ(chosen, std::vector<std::wstring>{L"白"});
}

// The current input carries the check; a first-level sub-menu's entry is
// checked with it, a deeper one is not.
TEST_F(PopupMenuBuilderTest, CurrentEffectCarriesTheRadioCheck)
{
    auto object = createObject(L"文字入力", 0, 0, 9);
    struct Case {
        const wchar_t* label;
        std::vector<std::string> lines;
    };
    // The same input is tried one and two levels deep. Its entry is marked in both cases, but only
    // the one-level label passes the mark on to its sub-menu.
    const Case cases[] = {
        {L"試験", {"試験>(r)*", "試験/文字入力(r)*"}},
        {L"試験\\深", {"試験>", "試験/深>", "試験/深/文字入力(r)*"}},
    };
    for (const Case& c : cases) {
        catalog.get(L"文字入力").label = c.label;
        Window::PopupMenu menu;
        Menu::insertEffectChangeMenu(menu, object, Effect::EffectKind::Input, Effect::EffectMedia::Video, nullptr);
        // The menu also takes in inputs with other labels, so just the lines with the test's own
        // are compared.
        EXPECT_EQ(ofTests(lines(menu.menu)), c.lines) << System::wideToUtf8(c.label);
    }
}

// Switching a filter lists its category only, checks it, and replaces it.
TEST_F(PopupMenuBuilderTest, FilterSwitchListsTheCategoryAndReplaces)
{
    auto object = createObject(L"文字入力", 0, 0, 9);
    object->addEffect(L"テスト補正");
    auto filter = object->effects.list.back();
    Window::PopupMenu menu;
    Menu::insertFilterChangeMenu(menu, object, *filter);
    const auto shown = lines(menu.menu);
    // The three filters share the label set in the constructor. The label chooses what is listed
    // but makes no sub-menu here, so the entries lie flat, each with a radio bullet and only the
    // current one with a check.
    EXPECT_EQ(shown, (std::vector<std::string>{"テスト補正(r)*", "テストぼかし(r)", "テスト座標(r)"}));
    choose(menu, L"テストぼかし");
    // The new filter takes the place of the old one at the end of the list; input and output in
    // front of it stay.
    EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"文字入力", L"標準描画", L"テストぼかし"}));
}

// Inputs of the input's category, a separator, outputs of the output's; an
// input that no menu offers gives no input entries and then no separator.
TEST_F(PopupMenuBuilderTest, InputOutputSwitchListsBothCategories)
{
    catalog.get(L"文字入力").label = L"試験";
    catalog.get(L"テキスト").label = L"試験";
    catalog.get(L"標準描画").label = L"出力試験";
    catalog.get(L"基本出力").label = L"出力試験";
    auto object = createObject(L"文字入力", 0, 0, 9);
    // Indexes 0 and 1 are used below as input and output, so a shorter list ends the test here.
    ASSERT_GE(object->effects.list.size(), 2u);
    {
        Window::PopupMenu menu;
        Menu::insertInputOutputChangeMenu(menu, object, *object->effects.list[0], object->effects.list[1].get());
        EXPECT_EQ(lines(menu.menu),
                  (std::vector<std::string>{"テキスト(r)", "文字入力(r)*", "-", "標準描画(r)*", "基本出力(r)"}));
        // Changes the object itself, so the second menu below is built for テキスト as the current
        // input.
        choose(menu, L"テキスト");
        EXPECT_EQ(effectNames(*object).front(), L"テキスト");
    }
    // Hides the input that the object now has. 文字入力 shares its label and is still visible, yet it
    // is not listed either: the hidden current input drops the whole input part.
    catalog.get(L"テキスト").hiddenFromMenus = true;
    {
        Window::PopupMenu menu;
        Menu::insertInputOutputChangeMenu(menu, object, *object->effects.list[0], object->effects.list[1].get());
        EXPECT_EQ(lines(menu.menu), (std::vector<std::string>{"標準描画(r)*", "基本出力(r)"}));
    }
}

TEST_F(PopupMenuBuilderTest, ControlSwitchListsTheObjectControlsOfTheCategory)
{
    // All three get the same label and flag, so neither can be what keeps an entry out of the
    // list.
    for (const wchar_t* name : {L"時間制御(オブジェクト)", L"シーンチェンジ", L"グループ制御"}) {
        catalog.get(name).label = L"試験";
        catalog.get(name).prototype->filterObject = true;
    }
    auto object = createObject(L"時間制御(オブジェクト)", 0, 0, 9);
    Window::PopupMenu menu;
    Menu::insertControlChangeMenu(menu, object, *object->effects.list.front());
    // The group control is no class-5 control; the scene change has video media only.
    EXPECT_EQ(lines(menu.menu), (std::vector<std::string>{"時間制御(オブジェクト)(r)*", "シーンチェンジ(r)"}));
}

// The timeline's three add menus: filter objects are filter objects, filter effects objects of their own.
TEST_F(PopupMenuBuilderTest, AddMenusCreateObjectsOfTheirKind)
{
    // Set before the menus are built, so that the filter qualifies for the filter object menu of
    // the first case.
    catalog.get(L"テスト補正").prototype->filterObject = true;
    struct Case {
        std::uint8_t kind;
        std::int32_t layer;
        std::vector<std::wstring> effects;
    };
    // The same caption gives different objects: the first kind puts フィルタオブジェクト in front of the
    // chosen effect, the second creates an object with the chosen effect alone. Each case has its
    // own layer, so exactly one object is expected there.
    const Case cases[] = {
        {Effect::MenuKind::FilterObject, 1, {L"フィルタオブジェクト", L"テスト補正"}},
        {Effect::MenuKind::Filter, 2, {L"テスト補正"}},
    };
    for (const Case& c : cases) {
        Window::PopupMenu menu;
        Menu::insertObjectAddMenu(menu, 30, c.layer, c.kind);
        choose(menu, L"テスト補正");
        ASSERT_EQ(objectsOf(c.layer).size(), 1u) << int(c.kind);
        EXPECT_EQ(objectsOf(c.layer).front()->frame.start, 30);
        EXPECT_EQ(effectNames(*objectsOf(c.layer).front()), c.effects);
    }
}

// An entry chosen after its object was deleted still finds the object and
// the effect alive: the menu holds them.
TEST_F(PopupMenuBuilderTest, ActionsHoldWhatTheyNeed)
{
    auto object = createObject(L"文字入力", 0, 0, 9);
    object->addEffect(L"テスト補正");
    // Weak pointers show whether something still holds the object and the filter without holding
    // them themselves.
    std::weak_ptr<Edit::Object> weakObject = object;
    std::weak_ptr<Effect::EffectBase> weakFilter = object->effects.list.back();
    {
        // The block ends the life of the menu before the last check, which expects the filter to
        // be gone.
        Window::PopupMenu menu;
        Menu::insertEffectChangeMenu(menu, object, Effect::MenuKind::Filter, Effect::EffectMedia::Video,
                                     object->effects.list.back().get());
        // deleteObject takes its target from the focus, so the object is made the focus object
        // first.
        scene().view.focusObject = object;
        Edit::EditCommand::deleteObject();
        // Drops the other holders one by one: the focus, the object's own effect list and the
        // local pointer. What is still alive after that is held by the menu's entries.
        scene().view.focusObject.reset();
        object->effects.list.pop_back();
        object.reset();
        EXPECT_FALSE(weakObject.expired());
        EXPECT_FALSE(weakFilter.expired());
        // The command now runs on an object that was deleted and whose list no longer contains the
        // filter to be replaced. It has to cope with that, and the menu must go on holding the
        // filter afterwards.
        choose(menu, L"テストぼかし");
        EXPECT_FALSE(weakFilter.expired());
    }
    EXPECT_TRUE(weakFilter.expired()) << "released with the menu";
}

TEST_F(PopupMenuBuilderTest, MovementMenuChecksTheTracksMovement)
{
    auto object = createObject(L"テスト座標", 0, 0, 9);
    auto& track = Fixture::numberItem(*object->effects.list.front(), L"X");
    const auto list = catalog.service->getMovementList();
    ASSERT_GE(list.size(), 2u);
    // Sets the movement directly on the track before the menu is built, so the marks must follow
    // the track's state.
    track.movement = list[1]->movement.get();
    Window::PopupMenu menu;
    Effect::MovementDefine* chosen = nullptr;
    Menu::insertMovementMenu(menu, track, [&](Effect::MovementDefine& define) { chosen = &define; });
    int checked = 0;
    for (const auto& line : lines(menu.menu)) {
        checked += line.back() == '*' ? 1 : 0;
        // The line of a sub-menu may carry the check too and is left out by its ">". Any other
        // checked line must name the movement set above.
        if (line.back() == '*' && line.find('>') == std::string::npos) {
            EXPECT_NE(line.find(System::wideToUtf8(list[1]->getDisplayName())), std::string::npos) << line;
        }
    }
    // At least one, not exactly one, because a checked sub-menu line counts as well.
    EXPECT_GE(checked, 1);
    choose(menu, list[0]->getDisplayName());
    EXPECT_EQ(chosen, list[0]);
}

// The play positions of the file inputs add "再生範囲" through their track's list hook and start on it;
// a plain number track lists the ordinary modes only. Choosing an entry hands it to the callback.
TEST_F(PopupMenuBuilderTest, MovementMenuOffersWhatTheTracksHookAdds)
{
    struct Case {
        const wchar_t* effect;
        const wchar_t* item;
        std::vector<std::string> entries;
    };
    const std::vector<std::string> ordinary = {"移動無し", "直線移動", "直線移動(時間制御)", "直線移動(回転)",
                                               "補間移動", "補間移動(時間制御)", "補間移動(回転)", "ランダム移動",
                                               "瞬間移動", "移動量指定"};
    // Takes the list by value, so ordinary and withRange stay unmarked for the next case. The
    // entry equal to current gets both marks and the rest stay plain.
    const auto marked = [](std::vector<std::string> entries, const std::string& current) {
        for (auto& entry : entries) {
            entry += entry == current ? "(r)*" : "";
        }
        return entries;
    };
    std::vector<std::string> withRange = ordinary;
    // The added mode comes second, directly after "移動無し", with the other modes in their usual
    // order.
    withRange.insert(withRange.begin() + 1, "再生範囲");
    const std::vector<Case> cases = {
        {L"動画ファイル", L"再生位置", marked(withRange, "再生範囲")},
        {L"音声ファイル", L"再生位置", marked(withRange, "再生範囲")},
        {L"テスト座標", L"X", marked(ordinary, "移動無し")},
    };
    std::int32_t layer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.effect));
        // Each case gets a layer of its own, because all the objects cover frames 0 to 9 and would
        // overlap on one layer.
        auto object = createObject(c.effect, layer++, 0, 9);
        Effect::EffectItemNumber* track = nullptr;
        for (Effect::EffectItem* item : object->effects.list.front()->items) {
            if (item->name == c.item) {
                // Gives null if the item of that name is not a number item; the check after the
                // loop catches this as well as a missing name.
                track = dynamic_cast<Effect::EffectItemNumber*>(item);
            }
        }
        ASSERT_NE(track, nullptr);
        Window::PopupMenu menu;
        Effect::MovementDefine* chosen = nullptr;
        Menu::insertMovementMenu(menu, *track, [&](Effect::MovementDefine& define) { chosen = &define; });
        EXPECT_EQ(lines(menu.menu), c.entries);
        // Captions are compared whole, so "直線移動(時間制御)" and "直線移動(回転)" are not taken for this
        // entry.
        choose(menu, L"直線移動");
        ASSERT_NE(chosen, nullptr);
        // Compares addresses: the callback must receive the service's own definition, not a copy
        // of it.
        EXPECT_EQ(chosen, &catalog.service->findMovement(L"直線移動"));
    }
}

// Exact names only: a name differing in case marks nothing.
TEST_F(PopupMenuBuilderTest, FontMenuChecksTheExactName)
{
    // Lives to the end of the test, past the last use of the font definition.
    System::Singleton<Media::Direct2DService> drawing;
    auto& fonts = System::Singleton<Media::Direct2DService>::getInstance()->fontManager.fonts;
    // try_emplace returns the entry whether it was added or already there, so the label is set in
    // both cases. The label puts the font into a sub-menu.
    fonts.try_emplace(L"TestFace", L"TestFace", -1000, nullptr, true).first->second.label = L"試験";
    for (const auto& [current, marked] : std::vector<std::pair<std::wstring, bool>>{{L"TestFace", true},
                                                                                    {L"testface", false}}) {
        Window::PopupMenu menu;
        Media::FontDefine* chosen = nullptr;
        Menu::insertFontMenu(menu, [&](Media::FontDefine& define) { chosen = &define; }, current);
        int checked = 0;
        for (const auto& line : lines(menu.menu)) {
            checked += line.back() == '*' ? 1 : 0;
        }
        // Two marks for the matching name, since the check passes on to a first-level sub-menu.
        // With the other spelling no line is marked, not even for another font.
        EXPECT_EQ(checked, marked ? 2 : 0) << System::wideToUtf8(current) << ": the entry and its sub-menu";
        // Choosing works the same for both names: current decides the marks, not which entries are
        // offered.
        choose(menu, L"TestFace");
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->name, L"TestFace");
    }
}

}  // namespace

namespace {

TEST_F(PopupMenuBuilderTest, PresetMenuListsLabelsFirstThenTheCreateEntry)
{
    auto object = createObject(L"文字入力", 0, 0, 9);
    // Adds the filter at the end of the list, which is why the next line takes the last effect.
    object->effects.setEffectByDefine(catalog.get(L"テスト補正"));
    const auto effect = object->effects.list.back();
    int created = 0;
    {
        Window::PopupMenu menu;
        Menu::insertEffectPresetMenu(menu, object, effect, [&] { ++created; });
        // Without a preset there is no separator either, just the create entry.
        EXPECT_EQ(lines(menu.menu), (std::vector<std::string>{"現在の設定でプリセットを作成"}));
        choose(menu, L"現在の設定でプリセットを作成");
        EXPECT_EQ(created, 1);
    }
    const auto folder = catalog.root / "data" / "Preset";
    std::filesystem::create_directories(folder);
    // The file name starts with the effect's name; parts between dots after it become sub-menus
    // and the last part the caption. "テスト補正.x.b.preset" gives x/b and "テスト補正.a.preset" gives a.
    // The last file belongs to another effect and must not appear.
    for (const char* name : {"テスト補正.a.preset", "テスト補正.x.b.preset", "テスト補正.x.c.preset", "テスト座標.d.preset"}) {
        // The cast to char8_t makes path read the name as UTF-8 instead of the system's narrow
        // encoding, and binary mode keeps the written line ends. The temporary stream closes at
        // the end of the statement, before the menu is built.
        std::ofstream(folder / std::filesystem::path(reinterpret_cast<const char8_t*>(name)), std::ios::binary)
            << "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=テスト補正\r\nX=3\r\n";
    }
    Window::PopupMenu menu;
    Menu::insertEffectPresetMenu(menu, object, effect, [&] { ++created; });
    // The sub-menu x comes before the plain entry a, although a sorts first by name. The separator
    // appears now that there are presets above the create entry.
    EXPECT_EQ(lines(menu.menu),
              (std::vector<std::string>{"x>", "x/b", "x/c", "a", "-", "現在の設定でプリセットを作成"}));
    // Applies the preset to the existing effect: X=3 from the file is read back through the
    // pointer taken before. The create callback is not run, so created stays at 1.
    choose(menu, L"b");
    EXPECT_DOUBLE_EQ(Fixture::numberItem(*effect, L"X").getPointValueDouble(0), 3.0);
    EXPECT_EQ(created, 1);
}

}  // namespace
