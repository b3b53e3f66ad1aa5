// The built-in input, output and control effects: what menus, files and object
// creation read of them beyond their catalogue rows.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "core/IniFile.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/item/EffectItem.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/item/EffectItemTimeRangeNumber.h"
#include "effect/FontFamilyList.h"
#include "effect/movement/MovementBase.h"
#include "effect/object/CameraState.h"
#include "effect/object/InputMovieEffect.h"
#include "project/Scene.h"

namespace object_effect_catalogue_test {

namespace {

using Effect::EffectItemType::Button;
using Effect::EffectItemType::Check;
using Effect::EffectItemType::CheckButton;
using Effect::EffectItemType::Color;
using Effect::EffectItemType::File;
using Effect::EffectItemType::FigureSelect;
using Effect::EffectItemType::FontSelect;
using Effect::EffectItemType::FrameNumber;
using Effect::EffectItemType::GroupLabel;
using Effect::EffectItemType::HiddenInteger;
using Effect::EffectItemType::Integer;
using Effect::EffectItemType::LayerRange;
using Effect::EffectItemType::MaskSelect;
using Effect::EffectItemType::Number;
using Effect::EffectItemType::NumberGroup;
using Effect::EffectItemType::Scene;
using Effect::EffectItemType::Select;
using Effect::EffectItemType::SelectButton;
using Effect::EffectItemType::SpeedNumber;
using Effect::EffectItemType::Text;
using Effect::EffectItemType::TimeRangeNumber;
using Effect::EffectItemType::YUV;

struct ItemRow {
    const wchar_t* name;
    std::uint8_t type;
    // The default value as an effect section writes it.
    const char* text;
};

struct EffectRow {
    // Its row, order and fields are the golden catalogue's, checked by the catalogue test.
    const wchar_t* name;
    std::vector<ItemRow> items;
    // Where a new instance differs from the registered prototype.
    std::vector<ItemRow> freshItems = {};
};

// Play positions start under "再生範囲", whose two points are the play range.
const char* const kRange = "0.000,0.000,再生範囲,0";

const std::vector<ItemRow> kBasicOutputItems = {
    {L"描画", GroupLabel, ""},
    {L"X", Number, "0.00"},
    {L"Y", Number, "0.00"},
    {L"Z", Number, "0.00"},
    {L"Group", NumberGroup, "1"},
    {L"中心X", Number, "0.00"},
    {L"中心Y", Number, "0.00"},
    {L"中心Z", Number, "0.00"},
    {L"X軸回転", Number, "0.00"},
    {L"Y軸回転", Number, "0.00"},
    {L"Z軸回転", Number, "0.00"},
    {L"Group2", NumberGroup, "1"},
    {L"拡大率", Number, "100.000"},
    {L"縦横比", Number, "0.000"},
    {L"透明度", Number, "0.00"},
    {L"合成モード", Select, "通常"},
};

std::vector<ItemRow> withAudio(std::vector<ItemRow> items)
{
    items.push_back({L"音声", GroupLabel, ""});
    items.push_back({L"音量", Number, "100.00"});
    items.push_back({L"左右", Number, "0.00"});
    return items;
}

const std::vector<EffectRow> kRows = {
    {L"動画ファイル",
     {{L"再生位置", TimeRangeNumber, kRange},
      {L"再生速度", SpeedNumber, "100.00"},
      {L"ファイル", File, ""},
      {L"トラック", Integer, "0"},
      {L"ループ再生", Check, "0"},
      {L"音声付き", HiddenInteger, "0"},
      {L"YUV", YUV, ""}}},
    {L"画像ファイル",
     {{L"ファイル", File, ""},
      {L"表示番号", FrameNumber, "0,0,再生範囲,0"},
      {L"再生速度", SpeedNumber, "100.00"},
      {L"ループ再生", Check, "0"},
      {L"連番ファイル", Check, "0"}}},
    {L"音声ファイル",
     {{L"再生位置", Number, kRange},
      {L"再生速度", SpeedNumber, "100.00"},
      {L"ファイル", File, ""},
      {L"トラック", Integer, "0"},
      {L"ループ再生", Check, "0"}}},
    {L"モデルファイル", {{L"ファイル", File, ""}, {L"座標系を調整", Check, "0"}}},
    {L"テキスト",
     {{L"サイズ", Number, "40.00"},
      {L"字間", Number, "0.00"},
      {L"行間", Number, "0.00"},
      {L"表示速度", Number, "0.00"},
      {L"フォント", FontSelect, "Noto Sans"},
      {L"文字色", Color, "ffffff"},
      {L"影・縁色", Color, "000000"},
      {L"文字装飾", SelectButton, "標準文字"},
      {L"文字揃え", SelectButton, "左寄せ[上]"},
      {L"B", CheckButton, "0"},
      {L"I", CheckButton, "0"},
      {L"テキスト", Text, ""},
      {L"文字毎に個別オブジェクト", Check, "0"},
      {L"自動スクロール", Check, "0"},
      {L"移動座標上に表示", Check, "0"},
      {L"オブジェクトの長さを自動調節", Check, "0"}}},
    {L"図形",
     {{L"図形の種類", FigureSelect, "円"},
      {L"サイズ", Number, "100"},
      {L"縦横比", Number, "0.00"},
      {L"ライン幅", Number, "4000"},
      {L"色", Color, "ffffff"},
      {L"角を丸くする", Check, "0"}}},
    {L"シーン",
     {{L"再生位置", TimeRangeNumber, kRange},
      {L"再生速度", SpeedNumber, "100.00"},
      {L"シーン", Scene, "0"},
      {L"ループ再生", Check, "0"}}},
    {L"フレームバッファ",
     {{L"アルファチャンネルを維持", Check, "1"}, {L"フレームバッファをクリア", Check, "0"}}},
    {L"オーディオバッファ", {{L"オーディオバッファをクリア", Check, "1"}}},
    {L"直前オブジェクト", {}},
    {L"標準描画", kBasicOutputItems},
    {L"音声再生",
     {{L"音声", GroupLabel, ""}, {L"音量", Number, "100.00"}, {L"左右", Number, "0.00"}}},
    {L"映像再生", withAudio(kBasicOutputItems)},
    {L"基本出力",
     {{L"描画", GroupLabel, ""},
      {L"X", Number, "0"},
      {L"Y", Number, "0"},
      {L"Group", NumberGroup, "1"},
      {L"拡大率", Number, "100.000"},
      {L"透明度", Number, "0.00"},
      {L"合成モード", Select, "通常"}}},
    {L"パーティクル出力",
     {{L"パーティクル", GroupLabel, ""},
      {L"X", Number, "0.00"},
      {L"Y", Number, "0.00"},
      {L"Z", Number, "0.00"},
      {L"Group", NumberGroup, "1"},
      {L"出力頻度", Number, "20.0"},
      {L"出力速度", Number, "400.0"},
      {L"加速度", Number, "0.0"},
      {L"出力方向", Number, "0.00"},
      {L"拡散角度", Number, "30.00"},
      {L"透過率", Number, "0.00"},
      {L"透過速度", Number, "0.00"},
      {L"拡大率", Number, "100.000"},
      {L"拡大速度", Number, "0.000"},
      {L"回転角", Number, "0.00"},
      {L"回転速度", Number, "0.00"},
      {L"重力", Number, "0.00"},
      {L"生存時間", Number, "0.0"},
      {L"出力終了調整", Number, "0.0"},
      {L"合成モード", Select, "通常"},
      {L"移動範囲の座標からランダムに出力", Check, "0"},
      {L"出力方向の基準を移動方向にする", Check, "0"},
      {L"回転角の基準を移動方向にする", Check, "0"},
      {L"3Dランダム回転", Check, "0"}}},
    {L"仮想バッファ出力", {}},
    {L"グループ制御",
     {{L"X", Number, "0.00"},
      {L"Y", Number, "0.00"},
      {L"Z", Number, "0.00"},
      {L"Group", NumberGroup, "1"},
      {L"X軸回転", Number, "0.00"},
      {L"Y軸回転", Number, "0.00"},
      {L"Z軸回転", Number, "0.00"},
      {L"拡大率", Number, "100.000"},
      {L"対象レイヤー数", LayerRange, "0"}}},
    {L"グループ制御(音声)",
     {{L"音量", Number, "100.00"}, {L"左右", Number, "0.00"}, {L"対象レイヤー数", LayerRange, "0"}}},
    {L"カメラ制御",
     {{L"X", Number, "0.00"},
      {L"Y", Number, "0.00"},
      {L"Z", Number, "-1024.00"},
      {L"Group", NumberGroup, "1"},
      {L"目標X", Number, "0.00"},
      {L"目標Y", Number, "0.00"},
      {L"目標Z", Number, "0.00"},
      {L"Group2", NumberGroup, "1"},
      {L"目標レイヤー", Number, "0"},
      {L"焦点レイヤー", Number, "0"},
      {L"傾き", Number, "0.00"},
      {L"深度ぼけ", Number, "0.00"},
      {L"視野角", Number, "0.00"},
      {L"対象レイヤー数", LayerRange, "0"}}},
    {L"時間制御(オブジェクト)",
     {{L"位置", Number, "0.000,100.000,直線移動(時間制御),0"},
      {L"繰り返し", Integer, "1"},
      {L"コマ落ち", Integer, "1"},
      {L"対象レイヤー数", LayerRange, "0"}},
     // Only the prototype's "位置" is set up as the time line.
     {{L"位置", Number, "0.000"},
      {L"繰り返し", Integer, "1"},
      {L"コマ落ち", Integer, "1"},
      {L"対象レイヤー数", LayerRange, "0"}}},
    {L"画像合成(オブジェクト)", {{L"対象レイヤー数", LayerRange, "0"}}},
    {L"部分フィルタ",
     {{L"X", Number, "0"},
      {L"Y", Number, "0"},
      {L"Group", NumberGroup, "1"},
      {L"回転", Number, "0.00"},
      {L"サイズ", Number, "100"},
      {L"縦横比", Number, "0.00"},
      {L"ぼかし", Number, "0"},
      {L"マスクの種類", MaskSelect, "円"},
      {L"シーンの長さを合わせる", Check, "0"},
      {L"マスクの反転", Check, "0"}}},
    {L"音声波形表示",
     {{L"横幅", Number, "800"},
      {L"高さ", Number, "400"},
      {L"再生位置", Number, kRange},
      {L"再生速度", SpeedNumber, "100.00"},
      {L"音量", Number, "100.00"},
      {L"ファイル", File, ""},
      {L"波形の色", Color, "ffffff"},
      {L"波形のプリセット", Button, ""},
      {L"スペクトラム表示", CheckButton, "0"},
      {L"ミラー表示", CheckButton, "0"},
      {L"横解像度", Integer, "0"},
      {L"縦解像度", Integer, "0"},
      {L"横スペース", Integer, "0"},
      {L"縦スペース", Integer, "0"}}},
    {L"シーンチェンジ",
     {{L"種類", Select, "クロスフェード"},
      {L"角度", Number, "0"},
      {L"分割数", Number, "5"},
      {L"ぼかし", Number, "2"},
      {L"縦方向", Check, "0"},
      {L"反転", Check, "0"},
      {L"縦横比固定", Check, "1"}}},
    {L"並行光源(カメラ制御)",
     {{L"緯度", Number, "0.00"},
      {L"経度", Number, "0.00"},
      {L"傾き", Number, "0.00"},
      {L"明るさ", Number, "50.00"},
      {L"色", Color, "ffffff"},
      {L"影を付ける", Check, "1"},
      {L"影の範囲", Integer, "20000"}}},
    {L"環境光(カメラ制御)", {{L"明るさ", Number, "50.00"}, {L"色", Color, "ffffff"}}},
    {L"ライトブルーム(カメラ制御)",
     {{L"強さ", Number, "100.0"}, {L"拡散", Number, "400"}}},
    {L"フィルタオブジェクト", {}},
};

class ObjectEffectCatalogueTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // The font rows name the first family when the style's default family is not installed.
        Effect::FontFamilyList::setNames({L"Noto Sans", L"Noto Sans CJK JP"});
        Effect::EffectItemFontSelect::resetFontList();
    }

    void TearDown() override
    {
        RegistryFixture::TearDown();
        Effect::EffectItemFontSelect::resetFontList();
    }
};

std::string utf8(const std::wstring& text)
{
    return System::wideToUtf8(text);
}

void expectItems(const Effect::EffectBase& effect, const std::vector<ItemRow>& expected)
{
    ASSERT_EQ(effect.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Effect::EffectItem& item = *effect.items[i];
        SCOPED_TRACE(utf8(expected[i].name));
        EXPECT_EQ(item.name, expected[i].name);
        EXPECT_EQ(item.typeCode, expected[i].type);
        EXPECT_EQ(item.toString(), expected[i].text);
    }
}

TEST_F(ObjectEffectCatalogueTest, EachClassBuildsItsItemsInDisplayOrder)
{
    Effect::EffectService& service = start();
    EXPECT_TRUE(errors.empty()) << utf8(errors.empty() ? L"" : errors.front());
    for (const EffectRow& row : kRows) {
        SCOPED_TRACE(utf8(row.name));
        Effect::EffectDefine& define = service.findEffect(row.name);
        const Effect::EffectBase& prototype = *define.prototype;
        EXPECT_EQ(std::wstring(prototype.name), row.name);
        expectItems(prototype, row.items);

        // A new instance shares the name text, gets its own serial number and the built-in values.
        const std::shared_ptr<Effect::EffectBase> fresh = service.createEffect(row.name);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->name, prototype.name);
        EXPECT_NE(fresh->serialId, prototype.serialId);
        expectItems(*fresh, row.freshItems.empty() ? row.items : row.freshItems);
    }
}

// The defaults as a section body read back into a new instance unchanged and
// without a rejected value: the text forms of every item kind used here agree.
TEST_F(ObjectEffectCatalogueTest, DefaultBodiesReadBackIntoNewInstances)
{
    Effect::EffectService& service = start();
    for (const EffectRow& row : kRows) {
        SCOPED_TRACE(utf8(row.name));
        const Effect::EffectBase& prototype = *service.findEffect(row.name).prototype;
        const std::filesystem::path path = root / "body.section";
        {
            System::IniFile::Save writer(path.wstring());
            prototype.saveIniSectionParameter(writer);
            writer.finish();
        }
        System::IniFile file;
        file.loadMemory("[effect]\r\n" + readText(path));
        auto loaded = service.createEffect(row.name);
        log.lines.clear();
        loaded->loadIniSectionParameter(file.getSection("effect"));
        EXPECT_TRUE(messagesFrom("Effect::EffectBase::loadIniSectionParameter").empty());
        ASSERT_EQ(loaded->items.size(), prototype.items.size());
        for (std::size_t i = 0; i < prototype.items.size(); ++i) {
            SCOPED_TRACE(utf8(prototype.items[i]->name));
            EXPECT_TRUE(loaded->items[i]->equals(*prototype.items[i]));
        }
    }
}

TEST_F(ObjectEffectCatalogueTest, SelectItemsOfferTheirListsInValueOrder)
{
    struct ListRow {
        const wchar_t* effect;
        std::size_t item;
        std::vector<const wchar_t*> names;
    };
    const std::vector<const wchar_t*> blend = {L"通常", L"加算",     L"減算",     L"乗算",     L"スクリーン",
                                               L"オーバーレイ", L"比較(明)", L"比較(暗)", L"輝度", L"色差",
                                               L"陰影",   L"明暗",     L"差分"};
    const std::vector<ListRow> lists = {
        {L"標準描画", 15, blend},
        {L"映像再生", 15, blend},
        {L"基本出力", 6, blend},
        {L"パーティクル出力", 19, blend},
        {L"テキスト", 7,
         {L"標準文字", L"影付き文字", L"影付き文字(薄)", L"縁取り文字", L"縁取り文字(細)", L"縁取り文字(太)",
          L"縁取り文字(角)"}},
        {L"テキスト", 8,
         {L"左寄せ[上]", L"中央揃え[上]", L"右寄せ[上]", L"左寄せ[中]", L"中央揃え[中]", L"右寄せ[中]",
          L"左寄せ[下]", L"中央揃え[下]", L"右寄せ[下]", L"縦書 上寄[右]", L"縦書 中央[右]", L"縦書 下寄[右]",
          L"縦書 上寄[中]", L"縦書 中央[中]", L"縦書 下寄[中]", L"縦書 上寄[左]", L"縦書 中央[左]",
          L"縦書 下寄[左]"}},
        {L"シーンチェンジ", 0,
         {L"クロスフェード", L"暗転", L"ホワイトアウト", L"スライス", L"ランダムライン", L"スライド", L"押し出し",
          L"スワップ", L"縮小回転", L"回転", L"キューブ回転", L"放射ブラー", L"ぼかし", L"ワイプ(円)", L"ワイプ(四角)",
          L"ワイプ(時計)", L"ワイプ(横)", L"ワイプ(縦)", L"ワイプ(星型)", L"ワイプ(ハート)"}},
    };
    Effect::EffectService& service = start();
    for (const ListRow& row : lists) {
        SCOPED_TRACE(utf8(row.effect) + " item " + std::to_string(row.item));
        const Effect::EffectBase& prototype = *service.findEffect(row.effect).prototype;
        ASSERT_LT(row.item, prototype.items.size());
        const auto& item = Effect::EffectItem::to<Effect::EffectItemSelect>(*prototype.items[row.item]);
        std::vector<std::wstring> names;
        std::int32_t expectedValue = 0;
        for (const auto& [value, name] : item.list->getNames()) {
            EXPECT_EQ(value, expectedValue++);
            names.emplace_back(name);
        }
        EXPECT_EQ(names, std::vector<std::wstring>(row.names.begin(), row.names.end()));
    }
}

TEST_F(ObjectEffectCatalogueTest, OperationsThatMenusAndRowsReadAnswerWithoutProcessing)
{
    Effect::EffectService& service = start();

    // A new particle object starts with the figure input.
    auto particle = service.createEffect(L"パーティクル出力");
    EXPECT_EQ(particle->getDefaultInputEffect(), &service.findEffect(L"図形"));
    EXPECT_EQ(service.createEffect(L"標準描画")->getDefaultInputEffect(), nullptr);

    // Controls over a range of layers hand out their "対象レイヤー数".
    for (const wchar_t* name : {L"グループ制御", L"グループ制御(音声)", L"カメラ制御", L"時間制御(オブジェクト)",
                                L"画像合成(オブジェクト)"}) {
        SCOPED_TRACE(utf8(name));
        auto control = service.createEffect(name);
        Effect::EffectItem& range = control->getLayerRange();
        EXPECT_EQ(range.name, L"対象レイヤー数");
        EXPECT_EQ(&range, control->items.back());
    }

    // Time-based inputs drive their play position, which moves by "再生範囲" and offers it in its menu.
    for (const wchar_t* name : {L"動画ファイル", L"画像ファイル", L"音声ファイル", L"シーン", L"音声波形表示"}) {
        SCOPED_TRACE(utf8(name));
        auto input = service.createEffect(name);
        Effect::InputMovieEffect* movie = input->getInputMovieEffect();
        ASSERT_NE(movie, nullptr);
        ASSERT_NE(movie->positionItem, nullptr);
        EXPECT_EQ(movie->positionItem->movement, service.findMovement(L"再生範囲").movement.get());
        EXPECT_TRUE(movie->speedItem->notifyChange);
        std::vector<Effect::MovementDefine*> menu;
        movie->positionItem->movementListHook(menu);
        ASSERT_EQ(menu.size(), 1u);
        EXPECT_EQ(menu.front(), &service.findMovement(L"再生範囲"));
    }
    EXPECT_EQ(service.createEffect(L"図形")->getInputMovieEffect(), nullptr);

    // Play positions in seconds are shown through their own effect.
    for (const wchar_t* name : {L"動画ファイル", L"シーン"}) {
        SCOPED_TRACE(utf8(name));
        auto input = service.createEffect(name);
        auto& position = Effect::EffectItem::to<Effect::EffectItemTimeRangeNumber>(*input->items[0]);
        EXPECT_EQ(position.converter, input->getInputMovieEffect());
    }

    // File inputs show the file name without its folder, else their translated name.
    auto movie = service.createEffect(L"動画ファイル");
    EXPECT_EQ(movie->getDisplayName(), L"動画ファイル");
    movie->items[2]->setFilePath(L"/media/clips/夏.avi");
    EXPECT_EQ(movie->getDisplayName(), L"夏.avi");
    EXPECT_EQ(service.createEffect(L"図形")->getDisplayName(), L"円");

    auto sceneInput = service.createEffect(L"シーン");
    EXPECT_EQ(sceneInput->getAudioTrackInfo(0), 1);
    EXPECT_EQ(sceneInput->getAudioTrackInfo(1), 0);
    Edit::Scene three(3, 3);
    Edit::Scene root(0, 0);
    EXPECT_FALSE(sceneInput->usesReferenceScene(root)) << "no scene chosen";
    sceneInput->items[2]->fromString("3");
    EXPECT_EQ(sceneInput->getReferenceSceneIndex(), 3);
    EXPECT_TRUE(sceneInput->usesReferenceScene(three));
    EXPECT_FALSE(sceneInput->usesReferenceScene(root));

    Effect::EffectEvent event;
    EXPECT_TRUE(service.createEffect(L"モデルファイル")->acceptsFileExtension(event, {L"/a/Robot.OBJ"}));
    EXPECT_FALSE(service.createEffect(L"モデルファイル")->acceptsFileExtension(event, {L"/a/robot.mtl"}));
    EXPECT_TRUE(service.createEffect(L"図形")->acceptsFileExtension(event, {L"star.svg"}));
    EXPECT_FALSE(service.createEffect(L"図形")->acceptsFileExtension(event, {}));
}

// Which rows an effect shows, from its values: number items by createsRow,
// checks and integers by hasRow. The list gives the items with a row.
std::vector<std::wstring> rowsShown(Effect::EffectBase& effect)
{
    effect.updateItemVisibility();
    std::vector<std::wstring> shown;
    for (Effect::EffectItem* item : effect.items) {
        bool row = true;
        if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item)) {
            row = number->createsRow != 0;
        } else if (auto* check = dynamic_cast<Effect::EffectItemCheck*>(item)) {
            row = check->hasRow;
        } else if (auto* integer = dynamic_cast<Effect::EffectItemInteger*>(item)) {
            row = integer->hasRow;
        }
        if (row) {
            shown.push_back(item->name);
        }
    }
    return shown;
}

TEST_F(ObjectEffectCatalogueTest, RowsShownFollowTheValuesThatChooseThem)
{
    struct VisibilityRow {
        const wchar_t* effect;
        // Item index and value text written before the rows are chosen.
        std::size_t item;
        const char* value;
        std::vector<std::wstring> shown;
    };
    const std::vector<VisibilityRow> rows = {
        {L"画像ファイル", 4, "0", {L"ファイル", L"連番ファイル"}},
        {L"画像ファイル", 4, "1", {L"ファイル", L"表示番号", L"再生速度", L"ループ再生", L"連番ファイル"}},
        {L"並行光源(カメラ制御)", 5, "1", {L"緯度", L"経度", L"傾き", L"明るさ", L"色", L"影を付ける", L"影の範囲"}},
        {L"並行光源(カメラ制御)", 5, "0", {L"緯度", L"経度", L"傾き", L"明るさ", L"色", L"影を付ける"}},
        {L"テキスト", 12, "0",
         {L"サイズ", L"字間", L"行間", L"表示速度", L"フォント", L"文字色", L"影・縁色", L"文字装飾", L"文字揃え", L"B",
          L"I", L"テキスト", L"文字毎に個別オブジェクト", L"自動スクロール", L"オブジェクトの長さを自動調節"}},
        {L"テキスト", 12, "1",
         {L"サイズ", L"字間", L"行間", L"表示速度", L"フォント", L"文字色", L"影・縁色", L"文字装飾", L"文字揃え", L"B",
          L"I", L"テキスト", L"文字毎に個別オブジェクト", L"移動座標上に表示", L"オブジェクトの長さを自動調節"}},
        // Row flags 0, 37, 3 and 33; "ぼかし" (bit 3) is never shown.
        {L"シーンチェンジ", 0, "クロスフェード", {L"種類"}},
        {L"シーンチェンジ", 0, "スライス", {L"種類", L"分割数", L"縦方向", L"反転"}},
        {L"シーンチェンジ", 0, "スライド", {L"種類", L"角度", L"反転"}},
        {L"シーンチェンジ", 0, "キューブ回転", {L"種類", L"縦方向", L"反転"}},
    };
    Effect::EffectService& service = start();
    for (const VisibilityRow& row : rows) {
        SCOPED_TRACE(utf8(row.effect) + " " + row.value);
        auto effect = service.createEffect(row.effect);
        effect->items[row.item]->fromString(row.value);
        EXPECT_EQ(rowsShown(*effect), row.shown);
    }

    // A wipe of the transition list (values from 13) shows "反転" and "縦横比固定" only.
    auto change = service.createEffect(L"シーンチェンジ");
    change->items[0]->fromString("ワイプ(ハート)");
    EXPECT_EQ(Effect::EffectItem::to<Effect::EffectItemSelect>(*change->items[0]).value, 19);
    EXPECT_EQ(rowsShown(*change), (std::vector<std::wstring>{L"種類", L"反転", L"縦横比固定"}));
}

// An input whose media information is given by the test.
class KnownMedia : public Effect::InputMovieEffect {
public:
    bool updateMediaInfo() override { return usable; }
    bool usable = true;
};

TEST(InputMovieEffectTest, PlayPositionsShowAsOneBasedFramesOfTheSource)
{
    KnownMedia media;
    media.frameRate = 30.0;
    EXPECT_EQ(media.toDisplayValue(0.0), 1.0);
    EXPECT_EQ(media.toDisplayValue(1.0), 31.0);
    // Halves round away from zero: 0.05 s is frame 1.5 from the start.
    EXPECT_EQ(media.toDisplayValue(0.05), 3.0);
    EXPECT_DOUBLE_EQ(media.fromDisplayValue(31.0), 1.0);
    EXPECT_DOUBLE_EQ(media.fromDisplayValue(1.0), 0.0);

    // Without a frame rate or without readable information the seconds stay.
    media.frameRate = 0.0;
    EXPECT_EQ(media.toDisplayValue(2.5), 2.5);
    EXPECT_EQ(media.fromDisplayValue(2.5), 2.5);
    media.frameRate = 30.0;
    media.usable = false;
    EXPECT_EQ(media.toDisplayValue(2.5), 2.5);
    EXPECT_EQ(media.fromDisplayValue(2.5), 2.5);
}

TEST(CameraStateTest, ViewTextLeavesTheDefaultOutAndReadsOnlySixParts)
{
    Effect::CameraState camera;
    EXPECT_EQ(camera.toText(), "");
    camera.eye[0] = 12.5f;
    camera.target[2] = -3.0f;
    EXPECT_EQ(camera.toText(), "12.500000,0.000000,-1024.000000,0.000000,0.000000,-3.000000");

    // The tilt and focal length are not part of the text.
    Effect::CameraState tilted;
    tilted.tilt = 30.0f;
    EXPECT_EQ(tilted.toText(), "");

    Effect::CameraState read;
    read.fromText("1,2,3,4,5,6");
    EXPECT_EQ(read.toText(), "1.000000,2.000000,3.000000,4.000000,5.000000,6.000000");

    // Five or seven parts change nothing.
    Effect::CameraState kept;
    kept.fromText("1,2,3,4,5");
    kept.fromText("1,2,3,4,5,6,7");
    EXPECT_EQ(kept.toText(), "");

    // A part that is no number stops the reading; the parts before it stay taken.
    Effect::CameraState partly;
    partly.fromText("7,8,x,9,9,9");
    EXPECT_EQ(partly.eye[0], 7.0f);
    EXPECT_EQ(partly.eye[1], 8.0f);
    EXPECT_EQ(partly.eye[2], -1024.0f);
    EXPECT_EQ(partly.target[0], 0.0f);
}

}  // namespace

}  // namespace object_effect_catalogue_test
