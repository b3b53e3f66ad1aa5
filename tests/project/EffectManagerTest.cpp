/*
 * Checks how an object's ordered effect list is built and edited: which effects may join it, where
 * they land, and what is refused. Table-driven tests build a list from definitions in a fixture
 * catalogue, run one operation, then compare names, positions or error text. Later tests go
 * through objects, layers and the selection, covering stored defaults, control ranges, matching
 * effects and item values at a frame. List order carries meaning throughout: an input stands at
 * the front, its output follows and filters come after, so the tests index straight into the list.
 */
#include "project/EffectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CatalogFixture.h"
#include "core/FileName.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/LinearSpeed.h"
#include "effect/object/MoveEffect.h"
#include "project/SceneView.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"

namespace {

using Edit::EffectManager;

// Flattens the list to names in list order, so one vector comparison checks content, order and
// length together. It doesn't show whether the effect objects are the same ones; tests that care
// compare the pointers instead.
std::vector<std::wstring> names(const EffectManager& effects)
{
    std::vector<std::wstring> result;
    for (const auto& effect : effects.list) {
        result.emplace_back(effect->name);
    }
    return result;
}

// Runs the call and keeps the first line of a std::runtime_error. Text without a newline is kept
// whole, because find then gives npos. Other exception types pass through to the test framework,
// and a call that throws nothing reaches the last return.
std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        return text.substr(0, text.find('\n'));
    }
    return "";
}

class EffectListTest : public testing::Test {
protected:
    // A list built without the placement rules.
    EffectManager make(const std::vector<std::wstring>& list)
    {
        // Pushes straight into the list, so neither setEffectByDefine's checks nor its added
        // partner effects apply. Tests can therefore form lists such as a lone output, but
        // controlObject isn't set here either; a test that needs it must set it by hand.
        EffectManager effects(catalog.service);
        for (const auto& name : list) {
            effects.list.push_back(catalog.get(name).createEffect());
        }
        return effects;
    }

    // The framework builds a new fixture object for each TEST_F, so each of those tests starts
    // with its own Catalog.
    Fixture::Catalog catalog;
};

// One row of the placement table. A row with an empty message is expected to succeed, and then
// after and position are compared; otherwise the message is compared and those two fields are
// ignored.
struct PlacementCase {
    std::vector<std::wstring> before;
    std::wstring placed;
    std::vector<std::wstring> after;
    std::string message;
    std::size_t position;
};

// (list before, definition placed) -> list after or the message.
const std::vector<PlacementCase>& placementCases()
{
    // The position is that of the placed effect, not of a partner brought in with it: パーティクル出力 on
    // an empty list gets 図形 in front and reports 1, while 画像ファイル gets 標準描画 behind it and reports
    // 0. Replacing an input reports 0 and an output 1, while an appended filter reports its index
    // at the end.
    static const std::vector<PlacementCase> cases = {
        {{}, L"画像ファイル", {L"画像ファイル", L"標準描画"}, "", 0},
        {{}, L"動画ファイル", {L"動画ファイル", L"映像再生"}, "", 0},
        {{}, L"音声ファイル", {L"音声ファイル", L"音声再生"}, "", 0},
        {{}, L"フレームバッファ", {L"フレームバッファ", L"基本出力"}, "", 0},
        {{}, L"パーティクル出力", {L"図形", L"パーティクル出力"}, "", 1},
        {{}, L"標準描画", {}, "not exist input effect.", 0},
        {{}, L"音声再生", {}, "not exist input effect.", 0},
        {{}, L"色調補正", {L"色調補正"}, "", 0},
        {{}, L"グループ制御", {L"グループ制御"}, "", 0},
        {{}, L"種別不明", {}, "invalid effect type.", 0},
        {{}, L"カメラ入力", {}, "invalid input effect type.", 0},
        {{L"音声ファイル", L"音声再生"}, L"色調補正", {}, "different effect type.", 0},
        {{L"音声ファイル", L"音声再生"}, L"映像音声フィルタ", {L"音声ファイル", L"音声再生", L"映像音声フィルタ"}, "", 2},
        {{L"音声ファイル", L"音声再生"}, L"音量調整", {L"音声ファイル", L"音声再生", L"音量調整"}, "", 2},
        {{L"動画ファイル", L"映像再生"}, L"色調補正", {L"動画ファイル", L"映像再生", L"色調補正"}, "", 2},
        {{L"動画ファイル", L"映像再生"}, L"音量調整", {L"動画ファイル", L"映像再生", L"音量調整"}, "", 2},
        {{L"動画ファイル", L"映像再生"}, L"並行光源(カメラ制御)", {}, "different effect type.", 0},
        {{L"カメラ制御"}, L"並行光源(カメラ制御)", {L"カメラ制御", L"並行光源(カメラ制御)"}, "", 1},
        {{L"カメラ制御"}, L"音量調整", {}, "different effect type.", 0},
        {{L"グループ制御"}, L"カメラ制御", {}, "can not change control effect.", 0},
        {{L"シーンチェンジ", L"色調補正"}, L"カメラ制御", {L"カメラ制御"}, "", 0},
        {{L"時間制御(オブジェクト)"}, L"グループ制御", {L"グループ制御"}, "", 0},
        {{L"画像ファイル", L"標準描画", L"色調補正"}, L"動画ファイル", {L"動画ファイル", L"標準描画", L"色調補正"}, "", 0},
        {{L"画像ファイル", L"標準描画", L"音量調整"}, L"動画ファイル", {}, "different filter effect type.", 0},
        {{L"色調補正"}, L"画像ファイル", {}, "different effect type.", 0},
        {{L"画像ファイル", L"標準描画"}, L"映像再生", {L"画像ファイル", L"映像再生"}, "", 1},
        {{L"画像ファイル", L"標準描画"}, L"標準描画", {L"画像ファイル", L"標準描画"}, "", 1},
        {{L"画像ファイル"}, L"基本出力", {L"画像ファイル", L"基本出力"}, "", 1},
        {{L"音声ファイル", L"音声再生"}, L"標準描画", {}, "different effect type.", 0},
        {{L"色調補正"}, L"標準描画", {}, "different effect type.", 0},
    };
    return cases;
}

void checkPlacement(Fixture::Catalog& catalog, const PlacementCase& item)
{
    // Many rows share this helper, so the trace names the row in a failure report.
    SCOPED_TRACE(System::wideToUtf8(item.placed) + " onto " + std::to_string(item.before.size()) + " effects");
    EffectManager effects(catalog.service);
    for (const auto& name : item.before) {
        effects.list.push_back(catalog.get(name).createEffect());
    }
    // Copies the pointers, not the effects. The comparison in the refused branch thus demands the
    // very same effect objects in the same order, which a list rebuilt with equal names would not
    // satisfy.
    const auto before = effects.list;
    // Assigned inside the lambda, since messageOf returns just the text. It stays 0 when the
    // placement throws, and is not examined in that case.
    std::size_t position = 0;
    const std::string message = messageOf([&] { position = effects.setEffectByDefine(catalog.get(item.placed)); });
    EXPECT_EQ(message, item.message);
    if (item.message.empty()) {
        EXPECT_EQ(names(effects), item.after);
        EXPECT_EQ(position, item.position);
    } else {
        EXPECT_EQ(effects.list, before) << "a refused placement changes nothing";
    }
}

// Names the fixture adds for cases the built-in catalogue has no effect for.
bool isTestOnly(const std::wstring& name)
{
    // Must list the fixture names that the built-in catalogue lacks. PlacementAndFixtureSpecs uses
    // it both to expect nullptr from the service and to pick the rows it can run.
    static const std::vector<std::wstring> testOnly = {L"映像音声フィルタ", L"テスト補正", L"テストぼかし", L"テスト座標",
                                                       L"種別不明",         L"カメラ入力", L"文字入力"};
    return std::find(testOnly.begin(), testOnly.end(), name) != testOnly.end();
}

TEST_F(EffectListTest, Placement)
{
    for (const auto& item : placementCases()) {
        checkPlacement(catalog, item);
    }
}

// The same table with nothing registered but the built-in catalogue, so its
// names, kinds and media are the shipped ones and no test effect stands in.
TEST(RegisteredCatalogueTest, PlacementAndFixtureSpecs)
{
    Fixture::Catalog catalog(false);
    for (const auto& spec : Fixture::builtinSpecs()) {
        SCOPED_TRACE(System::wideToUtf8(spec.name));
        if (isTestOnly(spec.name)) {
            // With no test effects registered the service must answer nullptr for such a name, so
            // there is no prototype to compare and the loop moves on.
            EXPECT_EQ(catalog.service->createEffect(spec.name), nullptr);
            continue;
        }
        auto& define = catalog.get(spec.name);
        // A prototype of the fixture's own class here would mean the comparisons below test the
        // fixture against itself.
        EXPECT_EQ(dynamic_cast<Fixture::TestEffect*>(define.prototype.get()), nullptr);
        EXPECT_EQ(define.prototype->kind, spec.kind);
        EXPECT_EQ(define.prototype->media, spec.media);
        EXPECT_EQ(define.prototype->filterMedia, spec.filterMedia);
    }

    std::size_t checked = 0;
    for (const auto& item : placementCases()) {
        // Scans the names a row starts from plus the one it places. The after list needs no scan,
        // as its names come from these two or are built-in partners.
        auto uses = item.before;
        uses.push_back(item.placed);
        if (std::none_of(uses.begin(), uses.end(), isTestOnly)) {
            checkPlacement(catalog, item);
            ++checked;
        }
    }
    // Keeps the filter from silently dropping rows. The three left out place 種別不明, カメラ入力 and
    // 映像音声フィルタ; a new row using a test-only name changes this number.
    EXPECT_EQ(checked, placementCases().size() - 3) << "only the rows of test-only effects are left out";
}

TEST_F(EffectListTest, SameEffectIsKeptAndControlFlagFollowsTheDefinition)
{
    auto effects = make({L"画像ファイル", L"標準描画"});
    const auto input = effects.list[0];
    const auto output = effects.list[1];
    // Placing the definition that is already in that slot must keep the existing effect object, so
    // the pointers taken above still match afterwards.
    effects.setEffectByDefine(catalog.get(L"画像ファイル"));
    effects.setEffectByDefine(catalog.get(L"標準描画"));
    EXPECT_EQ(effects.list[0], input);
    EXPECT_EQ(effects.list[1], output);

    struct Case {
        std::wstring name;
        bool control;
    };
    for (const Case& item : std::vector<Case>{{L"画像合成(オブジェクト)", true},
                                              {L"グループ制御", true},
                                              {L"カメラ制御", true},
                                              {L"グループ制御(音声)", true},
                                              {L"時間制御(オブジェクト)", true},
                                              {L"部分フィルタ", false},
                                              {L"画像ファイル", false},
                                              {L"色調補正", false}}) {
        EXPECT_EQ(EffectManager::isControlObject(catalog.get(item.name)), item.control);
        // A fresh, empty list per row, so the flag read below results from this single placement
        // and not from an earlier one.
        EffectManager placed(catalog.service);
        placed.setEffectByDefine(catalog.get(item.name));
        EXPECT_EQ(placed.controlObject, item.control);
    }
}

TEST_F(EffectListTest, NormaliseAfterTheInputIsReplaced)
{
    struct Case {
        std::vector<std::wstring> before;
        std::wstring input;
        std::vector<std::wstring> after;
    };
    // In the third row 映像再生 survives the change to 音声ファイル because that output is accepted with the
    // new input, so just 色調補正 leaves. In the first row 標準描画 does not fit and is exchanged for
    // 音声再生.
    const std::vector<Case> cases = {
        // The video output and filter leave; the audio output comes in.
        {{L"画像ファイル", L"標準描画", L"色調補正"}, L"音声ファイル", {L"音声ファイル", L"音声再生"}},
        // A filter that fits both stays behind the restored output.
        {{L"画像ファイル", L"標準描画", L"映像音声フィルタ"},
         L"音声ファイル",
         {L"音声ファイル", L"音声再生", L"映像音声フィルタ"}},
        {{L"動画ファイル", L"映像再生", L"色調補正", L"音量調整"},
         L"音声ファイル",
         {L"音声ファイル", L"映像再生", L"音量調整"}},
        {{L"画像ファイル", L"標準描画", L"色調補正"}, L"図形", {L"図形", L"標準描画", L"色調補正"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(System::wideToUtf8(item.input));
        auto effects = make(item.before);
        // The new input has to be in place first, because normalizeEffects judges the output and
        // filters against the input at the front.
        effects.setInputEffect(catalog.get(item.input));
        effects.normalizeEffects();
        EXPECT_EQ(names(effects), item.after);
    }
}

TEST_F(EffectListTest, RemoveAndMove)
{
    auto object = std::make_shared<Edit::Object>(0, 0, 9);
    // A reference to the object's own manager, so assigning effects.list below changes what
    // object->removeEffect works on.
    auto& effects = object->effects;
    effects.list = make({L"色調補正", L"ぼかし"}).list;
    // Removing the first of two filters works because another filter can take the front. The
    // second call meets a lone filter and leaves it.
    object->removeEffect(*effects.list[0]);
    EXPECT_EQ(names(effects), (std::vector<std::wstring>{L"ぼかし"}));
    object->removeEffect(*effects.list[0]);
    EXPECT_EQ(names(effects), (std::vector<std::wstring>{L"ぼかし"})) << "a lone filter stays";

    effects.list = make({L"画像ファイル", L"標準描画"}).list;
    // With an input at the front the rule differs: the input can't be removed, even though an
    // effect stands behind it.
    object->removeEffect(*effects.list[0]);
    EXPECT_EQ(effects.list.size(), 2u);

    effects.list = make({L"画像ファイル", L"標準描画", L"色調補正", L"ぼかし", L"座標"}).list;
    // Held as pointers so an effect can be followed while its index changes. The list starts as
    // input, output, a, b, c.
    const auto a = effects.list[2];
    const auto b = effects.list[3];
    const auto c = effects.list[4];
    effects.moveEffectUp(*a);
    EXPECT_EQ(effects.list[2], a) << "the output in front is not a filter";
    // Gives b, a, c behind the output, and the move down restores a, b, c. Moving c down then has
    // no effect because it is already last.
    effects.moveEffectUp(*b);
    EXPECT_EQ(effects.list[2], b);
    effects.moveEffectDown(*b);
    EXPECT_EQ(effects.list[3], b);
    effects.moveEffectDown(*c);
    EXPECT_EQ(effects.list[4], c);

    // c is last and goes in front of a, giving c, a, b. The repeated call changes nothing, as b is
    // now the last effect.
    effects.moveLastEffectBefore(*c, *a);
    EXPECT_EQ(names(effects), (std::vector<std::wstring>{L"画像ファイル", L"標準描画", L"座標", L"色調補正", L"ぼかし"}));
    effects.moveLastEffectBefore(*c, *a);
    EXPECT_EQ(effects.list[2], c) << "only the last effect moves";
    // The target is the output at index 1, but b may not pass it and lands at index 2, giving b,
    // c, a.
    effects.moveLastEffectBefore(*b, *effects.list[1]);
    EXPECT_EQ(names(effects), (std::vector<std::wstring>{L"画像ファイル", L"標準描画", L"ぼかし", L"座標", L"色調補正"}))
        << "stops at the first effect that is not a filter";
    // Index 3 holds c at this point, so a moves from the end to just before it: b, a, c.
    effects.moveLastEffectBefore(*a, *effects.list[3]);
    EXPECT_EQ(names(effects), (std::vector<std::wstring>{L"画像ファイル", L"標準描画", L"ぼかし", L"色調補正", L"座標"}));

    object->removeEffect(*effects.list[1]);
    EXPECT_EQ(effects.list.size(), 4u) << "any effect after the first is simply taken out";
}

TEST_F(EffectListTest, FindEffectItemCountsAcrossSameNamedEffects)
{
    // テスト補正 sits between the two テストぼかし and has an X of its own, which must not be counted when
    // the search asks for テストぼかし.
    auto effects = make({L"画像ファイル", L"標準描画", L"テストぼかし", L"テスト補正", L"テストぼかし"});
    const auto& first = Fixture::asTest(*effects.list[2]);
    const auto& second = Fixture::asTest(*effects.list[4]);
    // Each "テストぼかし" holds the number X, a hidden integer X (200), an integer X
    // (0) and a group label X (203): only the number and the integer count.
    struct Case {
        std::wstring item;
        std::int32_t n;
        const Effect::EffectItem* want;
    };
    // The count runs on through effects of the same name: X has two matches in the first effect,
    // so n = 2 is the first match in the second one. Y occurs once per effect, so n = 1 already
    // reaches the second, and n = 4 for X is past the end.
    const std::vector<Case> cases = {
        {L"X", 0, first.x.get()},         {L"X", 1, first.plain[1].get()}, {L"X", 2, second.x.get()},
        {L"X", 3, second.plain[1].get()}, {L"X", 4, nullptr},              {L"Y", 1, second.y.get()},
        {L"Z", 0, nullptr},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.n);
        EXPECT_EQ(effects.findEffectItem(item.item, L"テストぼかし", item.n), item.want);
    }
    EXPECT_EQ(effects.findEffectItem(L"X", L"テスト補正", 0), Fixture::asTest(*effects.list[3]).x.get());
    EXPECT_EQ(effects.findEffectItem(L"X", L"テスト座標", 0), nullptr);
}

TEST_F(EffectListTest, ObjectTypes)
{
    struct Case {
        std::vector<std::wstring> list;
        std::int32_t code;
        std::string message;
    };
    // The front effect alone doesn't settle the code. 画像ファイル gives 1 with its output but 3
    // without, and フィルタオブジェクト gives 4, 5 or 6 depending on the filter behind it. 音声ファイル stays at 2
    // even with 映像再生 as its output.
    const std::vector<Case> cases = {
        {{L"画像ファイル", L"標準描画"}, 1, ""},
        {{L"音声ファイル", L"音声再生"}, 2, ""},
        {{L"動画ファイル", L"映像再生"}, 3, ""},
        {{L"音声ファイル", L"映像再生"}, 2, ""},
        {{L"画像ファイル"}, 3, ""},
        {{L"フィルタオブジェクト", L"色調補正"}, 4, ""},
        {{L"フィルタオブジェクト", L"音量調整"}, 5, ""},
        {{L"フィルタオブジェクト"}, 6, ""},
        {{L"色調補正"}, 7, ""},
        {{L"音量調整", L"映像音声フィルタ"}, 8, ""},
        {{L"並行光源(カメラ制御)"}, 9, ""},
        {{L"グループ制御"}, 10, ""},
        {{L"シーンチェンジ"}, 10, ""},
        {{}, 0, "not exist effect."},
        {{L"標準描画"}, 0, "illegal top effect."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.code);
        const auto effects = make(item.list);
        // Stays 0 when getObjectType throws, which is why the rows with a message carry code 0.
        std::int32_t code = 0;
        EXPECT_EQ(messageOf([&] { code = effects.getObjectType(); }), item.message);
        EXPECT_EQ(code, item.code);
    }
}

TEST_F(EffectListTest, MoveEffect)
{
    struct Case {
        std::vector<std::wstring> list;
        // Position of the effect the preview moves, or -1 for none.
        int position;
    };
    // The moved effect is either an output at index 1 or a control effect at index 0. An output
    // alone isn't enough: 基本出力 and 音声再生 yield none, and neither does an input whose output is
    // absent.
    const std::vector<Case> cases = {
        {{L"図形", L"標準描画", L"色調補正"}, 1},
        {{L"動画ファイル", L"映像再生"}, 1},
        {{L"図形", L"パーティクル出力"}, 1},
        {{L"フレームバッファ", L"基本出力"}, -1},
        {{L"音声ファイル", L"音声再生"}, -1},
        {{L"図形"}, -1},
        {{L"図形", L"色調補正"}, -1},
        {{L"グループ制御", L"色調補正"}, 0},
        {{L"カメラ制御", L"並行光源(カメラ制御)"}, 0},
        {{L"フィルタオブジェクト", L"色調補正"}, -1},
        {{L"色調補正", L"ぼかし"}, -1},
        {{L"部分フィルタ"}, -1},
        {{L"シーンチェンジ"}, -1},
        {{L"時間制御(オブジェクト)"}, -1},
        {{}, -1},
    };
    for (const auto& item : cases) {
        // front() on an empty vector is undefined, so the empty row needs its own label.
        SCOPED_TRACE(item.list.empty() ? std::string("empty") : System::wideToUtf8(item.list.front()));
        const auto effects = make(item.list);
        const auto found = effects.getMoveEffect();
        if (item.position < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            // Stops the test before the null pointer would be used; the rows after it are then not
            // run.
            ASSERT_NE(found, nullptr);
            // Both sides are brought to EffectBase pointers so that the same object compares equal
            // whatever class the returned pointer has.
            EXPECT_EQ(static_cast<Effect::EffectBase*>(found.get()), effects.list[std::size_t(item.position)].get());
        }
    }

    // An object made by name through the catalogue: its default output is moved.
    auto object = std::make_shared<Edit::Object>(0, 0, 9);
    object->addEffect(L"図形");
    ASSERT_EQ(names(object->effects), (std::vector<std::wstring>{L"図形", L"標準描画"}));
    ASSERT_NE(object->effects.getMoveEffect(), nullptr);
    EXPECT_EQ(static_cast<Effect::EffectBase*>(object->effects.getMoveEffect().get()), object->effects.list[1].get());
    EXPECT_NE(object->effects.getMoveEffect()->positionGroup, nullptr);
}

TEST_F(EffectListTest, CopyToKeepsDisabledAndHiddenButNotLocked)
{
    auto source = make({L"画像ファイル", L"標準描画", L"テスト補正"});
    // make leaves the flag alone, and this list would not be a control object by its effects.
    // Setting it shows that copyTo carries the flag itself over.
    source.controlObject = true;
    auto& filter = Fixture::asTest(*source.list[2]);
    filter.disable = true;
    filter.hide = true;
    filter.lock = true;
    filter.x->setValueAt(12.5, 0);
    filter.y->hidden = true;
    // Starts with a different effect, so the name comparison also proves that copyTo replaces the
    // old list rather than appending to it.
    EffectManager target = make({L"グループ制御"});
    source.copyTo(target);
    ASSERT_EQ(names(target), names(source));
    EXPECT_TRUE(target.controlObject);
    for (std::size_t i = 0; i < source.list.size(); ++i) {
        // The copy must own separate effect objects; sharing them would make an edit to one object
        // alter the other.
        EXPECT_NE(target.list[i], source.list[i]);
        EXPECT_EQ(target.list[i]->name, source.list[i]->name);
    }
    auto& copy = Fixture::asTest(*target.list[2]);
    EXPECT_TRUE(copy.disable);
    EXPECT_TRUE(copy.hide);
    EXPECT_FALSE(copy.lock);
    EXPECT_DOUBLE_EQ(copy.x->getPointValue(0), 12.5);
    EXPECT_TRUE(copy.y->hidden);
}

TEST_F(EffectListTest, AddEffectLoadsDefaultsAndSectionCounts)
{
    // Changes the registered prototype, so it has to happen before the output is created. The 7.0
    // serves to recognise a value that came from the prototype.
    Fixture::numberItem(*catalog.get(L"標準描画").prototype, L"X").setValueAt(7.0, 0);
    const std::filesystem::path defaults(System::wideToUtf8(System::FileName::expandedPath(L"%Default%")));
    std::filesystem::create_directories(defaults);
    // The stream is a temporary, so the file is closed at the end of this statement and is
    // complete before addEffect reads it. It has a section for the input but none for the output.
    std::ofstream(defaults / "文字入力.effect", std::ios::binary)
        << "[Effect.0]\r\neffect.name=文字入力\r\nX=5.0,6.0,直線移動,0\r\n";

    Edit::LayerObjectManager layers;
    layers.addObject(0, 0, 99);
    auto object = layers.entries[0]->objects[0];
    // Two inner section points plus the start and end make four points, though the stored X has
    // just two values. The offsets must be set before addEffect, which sizes the points.
    object->frame.sectionOffsets = {10, 20};
    auto input = object->addEffect(L"文字入力");
    ASSERT_EQ(names(object->effects), (std::vector<std::wstring>{L"文字入力", L"標準描画"}));
    auto& placed = Fixture::asTest(*input);
    EXPECT_EQ(placed.x->points.size(), 4u) << "one value per point of an object with two section points";
    EXPECT_DOUBLE_EQ(placed.x->getPointValue(0), 5.0) << "the stored defaults";
    auto& output = Fixture::numberItem(*object->effects.list[1], L"X");
    EXPECT_DOUBLE_EQ(output.getPointValue(0), 7.0) << "the registered prototype of the output";

    // The output stored with the input's defaults wins over the registered prototype.
    std::ofstream(defaults / "文字入力.effect", std::ios::binary)
        << "[Effect.0]\r\neffect.name=文字入力\r\nX=5.0\r\n"
        << "[Effect.1]\r\neffect.name=標準描画\r\nX=9.0\r\n";
    // Saving marks the loaded defaults stale; the file is then written by hand again.
    auto& inputDefine = catalog.get(L"文字入力");
    inputDefine.saveDefaultParameter(*inputDefine.prototype, nullptr);
    std::ofstream(defaults / "文字入力.effect", std::ios::binary)
        << "[Effect.0]\r\neffect.name=文字入力\r\nX=5.0\r\n"
        << "[Effect.1]\r\neffect.name=標準描画\r\nX=9.0\r\n";
    // A new object picks up X=9.0 from the [Effect.1] section, although the prototype of 標準描画
    // still holds 7.0.
    auto second = std::make_shared<Edit::Object>(0, 0, 9);
    second->addEffect(L"文字入力");
    EXPECT_DOUBLE_EQ(Fixture::numberItem(*second->effects.list[1], L"X").getPointValue(0), 9.0);

    // Placed before a given filter.
    auto a = object->addEffect(L"色調補正");
    object->addEffect(L"ぼかし", a.get());
    EXPECT_EQ(names(object->effects), (std::vector<std::wstring>{L"文字入力", L"標準描画", L"ぼかし", L"色調補正"}));
    EXPECT_EQ(messageOf([&] { object->addEffect(L"未登録"); }), "not found effect.");
}

TEST_F(EffectListTest, CreateObjectFilesControlRanges)
{
    Edit::LayerObjectManager layers;
    const std::size_t all = layers.createObject(L"グループ制御", 2, 0, 9);
    const std::size_t three = layers.createObject(L"グループ制御", 2, 20, 29);
    // Written directly to the item after creation, so the filed ranges need updateLayerObjectList
    // before they show it. The first group keeps its default, which is filed as AllLayers.
    layers.entries[2]->objects[three]->effects.list[0]->getLayerRange().value = 3;
    const std::size_t camera = layers.createObject(L"カメラ制御", 0, 50, 59);
    layers.entries[0]->objects[camera]->effects.list[0]->getLayerRange().value = 1;
    EXPECT_EQ(all, 0u);
    EXPECT_TRUE(layers.entries[2]->rangesDirty);
    EXPECT_EQ(messageOf([&] { layers.createObject(L"未登録", 4, 0, 9); }), "not found effect.");
    EXPECT_TRUE(layers.entries[4]->objects.empty()) << "the half-made object is taken out again";
    EXPECT_EQ(messageOf([&] { layers.createObject(L"標準描画", 5, 0, 9); }), "not exist input effect.");
    EXPECT_TRUE(layers.entries[5]->objects.empty());
    layers.updateLayerObjectList();
    ASSERT_EQ(layers.entries[2]->controlRanges.size(), 2u);
    EXPECT_EQ(layers.entries[2]->controlRanges[0].layerCount, Edit::LayerObjectManager::AllLayers);
    EXPECT_EQ(layers.entries[2]->controlRanges[1].layerCount, 3);
    // Layers 4 and 5 were touched by refused creations but hold no objects, so layer 2 is the last
    // one in use.
    EXPECT_EQ(layers.lastLayer, 2);

    struct Visit {
        std::int32_t start, end;
        bool last;
        // Lets EXPECT_EQ compare whole vectors of visits, including their order.
        bool operator==(const Visit&) const = default;
    };
    auto visit = [&layers](std::int32_t target, std::int32_t first, std::int32_t last) {
        std::vector<Visit> visits;
        layers.forEachControlRange(target, first, last,
                                   [&visits](std::int32_t s, std::int32_t e, bool l) { visits.push_back({s, e, l}); });
        return visits;
    };
    struct Case {
        std::int32_t target, first, last;
        std::vector<Visit> want;
    };
    // A range covers the layers below its own, not its own: layer 2 sees neither group. The
    // limited group on layer 2 with count 3 reaches layers 3 to 5, so its flag is true at 5; the
    // unlimited one reports false even at 9999. Frame bounds are inclusive, so 9..20 touches both
    // groups and 10..19 neither, and the ranges come back unclipped, as 25..25 yields 20 to 29.
    const std::vector<Case> cases = {
        {1, 0, 100, {{50, 59, true}}},
        {2, 0, 100, {}},
        {3, 0, 100, {{0, 9, false}, {20, 29, false}}},
        {5, 0, 100, {{0, 9, false}, {20, 29, true}}},
        {6, 0, 100, {{0, 9, false}}},
        {9999, 0, 100, {{0, 9, false}}},
        {4, 10, 19, {}},
        {4, 9, 20, {{0, 9, false}, {20, 29, false}}},
        {4, 25, 25, {{20, 29, false}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.target << " " << item.first << ".." << item.last);
        EXPECT_EQ(visit(item.target, item.first, item.last), item.want);
    }
}

TEST_F(EffectListTest, TextObjectItem)
{
    auto text = std::make_shared<Edit::Object>(0, 0, 9);
    text->addEffect(L"文字入力");
    const auto found = Edit::getTextObjectItem(text);
    EXPECT_EQ(found.object, text);
    EXPECT_EQ(found.effect, text->effects.list[0]);
    ASSERT_NE(found.item, nullptr);
    EXPECT_EQ(found.item->typeCode, Effect::EffectItemType::Text);

    auto image = std::make_shared<Edit::Object>(0, 0, 9);
    image->addEffect(L"画像ファイル");
    // An object without a text item gives an empty result, not an exception.
    EXPECT_EQ(Edit::getTextObjectItem(image).object, nullptr);
    EXPECT_EQ(Edit::getTextObjectItem(image).item, nullptr);
}

}  // namespace

namespace {

TEST_F(EffectListTest, SameEffectsOfTheSelection)
{
    Edit::LayerObjectManager layers;
    // Adding an input also brings its output, so the listed filter ends up at index 2 and the
    // output at index 1. The lookups below depend on these positions.
    auto object = [&layers](std::int32_t layer, const std::vector<std::wstring>& list) {
        const std::size_t position = layers.addObject(layer, 0, 9);
        auto placed = layers.entries[std::size_t(layer)]->objects[position];
        for (const auto& name : list) {
            placed->addEffect(name);
        }
        return placed;
    };
    auto video = object(0, {L"動画ファイル", L"色調補正"});
    auto audio = object(1, {L"音声ファイル", L"音量調整"});
    auto other = object(2, {L"動画ファイル", L"ぼかし"});
    auto image = object(3, {L"画像ファイル"});
    Edit::SceneView view;
    EXPECT_TRUE(view.findSameEffects(*video, *video->effects.list[1]).empty()) << "nothing selected";
    for (const auto& selected : {video, audio, other, image}) {
        view.selection.addObject(selected, layers);
    }
    // The movie output and the audio output come from different definitions.
    const auto outputs = view.findSameEffectPairs(*video, *video->effects.list[1]);
    // The object asked about is selected too but is not reported, which leaves the other movie
    // object as the sole match.
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].first, other);
    EXPECT_EQ(outputs[0].second, other->effects.list[1]);
    EXPECT_TRUE(view.findSameEffects(*video, *video->effects.list[2]).empty()) << "different filters";
    // Made from the same definition as the filter in video, yet it belongs to no object, so the
    // search has no position to match from.
    auto stray = catalog.get(L"色調補正").createEffect();
    EXPECT_TRUE(view.findSameEffects(*video, *stray).empty()) << "not in the object's list";

    const auto kinds = view.findSameKindObjects(*video);
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0].first, other);
    // Matching by kind concerns whole objects, so the effect half of the pair stays null.
    EXPECT_EQ(kinds[0].second, nullptr);

    auto audioTwin = object(4, {L"音声ファイル", L"音量調整"});
    // Until now audio had no counterpart in the selection; its twin supplies one, and audio itself
    // is again left out.
    view.selection.addObject(audioTwin, layers);
    EXPECT_EQ(view.findSameEffects(*audio, *audio->effects.list[1]), (std::vector<std::shared_ptr<Effect::EffectBase>>{audioTwin->effects.list[1]}));
}

TEST_F(EffectListTest, ValuesOfTimeCurveItems)
{
    // The items are given the addresses of these two, so they are declared ahead of layers and
    // outlive the objects in it.
    Effect::LinearMove linear;
    Effect::LinearSpeed speed;
    Edit::LayerObjectManager layers;
    layers.addObject(0, 0, 100);
    auto object = layers.entries[0]->objects[0];
    // Splits the object into sections 0 to 50 and 50 to 100, hence the three values set for x and
    // y below.
    object->frame.sectionOffsets = {50};
    object->addEffect(L"テスト座標");
    auto& effect = Fixture::asTest(*object->effects.list[0]);
    effect.x->setMovement(&speed, *object);
    effect.x->setValueAt(0, 0);
    effect.x->setValueAt(100, 1);
    effect.x->setValueAt(300, 2);
    effect.y->setMovement(&linear, *object);
    effect.y->setValueAt(10, 0);
    effect.y->setValueAt(20, 1);
    effect.y->setValueAt(40, 2);

    // Interpolated: the stored points of the frame's section, by the position in it.
    auto values = object->effects.getItemValuesAtFrame(layers, object, 25, true);
    // Frame 25 is halfway through the first section: x lies between 0 and 100 at 50, y between 10
    // and 20 at 15. Frame 75 is halfway through the second, where x runs from 100 to 300 and gives
    // 200.
    EXPECT_DOUBLE_EQ(values.at(effect.x.get()).value, 50.0);
    EXPECT_EQ(values.at(effect.x.get()).index, -1);
    EXPECT_DOUBLE_EQ(values.at(effect.y.get()).value, 15.0);
    values = object->effects.getItemValuesAtFrame(layers, object, 75, true);
    EXPECT_DOUBLE_EQ(values.at(effect.x.get()).value, 200.0);

    // Not interpolated: the movement's own value and section, which goes by distance.
    values = object->effects.getItemValuesAtFrame(layers, object, 25, false);
    // LinearSpeed covers the total distance of 300 in 100 frames, 3 per frame, so frame 25 gives
    // 75. At frame 50 the value is 150, already past the middle point of 100, so the index becomes
    // 1.
    EXPECT_NEAR(values.at(effect.x.get()).value, 75.0, 1e-9);
    EXPECT_EQ(values.at(effect.x.get()).index, 0);
    values = object->effects.getItemValuesAtFrame(layers, object, 50, false);
    EXPECT_EQ(values.at(effect.x.get()).index, 1);
    EXPECT_EQ(values.at(effect.y.get()).index, -1);

    // Ignoring the middle points, a track reads the whole object as one section: 25 of 100 frames.
    effect.y->moveFlags = Effect::EffectItemNumber::ignoreMiddlePoints;
    effect.y->setValueCount(3);
    effect.y->setValueAt(10, 0);
    effect.y->setValueAt(30, 1);
    values = object->effects.getItemValuesAtFrame(layers, object, 25, false);
    // Points 0 and 1 now span the whole object: 10 + (30 - 10) * 25 / 100 = 15. The frame's own
    // section no longer matters.
    EXPECT_DOUBLE_EQ(values.at(effect.y.get()).value, 15.0);
    EXPECT_EQ(values.at(effect.y.get()).index, -1);

    // With no stored points, interpolation has nothing to read at the section's index and must
    // throw instead of returning a value.
    effect.x->points.clear();
    EXPECT_EQ(messageOf([&] { object->effects.getItemValuesAtFrame(layers, object, 25, true); }),
              "item value index out of range.");
}

}  // namespace
