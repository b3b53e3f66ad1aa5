/*
 * Supplies a test effect that holds the various kinds of effect item, along with helpers that give
 * it known resource lists and non-default values. The items are members built on the item list
 * inherited from EffectBase, so their declaration order matters. A test that needs fonts or YUV
 * entries calls fillResourceLists() first, creates an AllItems, and may then pass it to
 * changeEveryValue(), which mostly writes the items' fields directly. The names, lists and bytes
 * are inline, so the header can be included from several sources.
 */
#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemButton.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemCheckButton.h"
#include "effect/item/EffectItemCheckInteger.h"
#include "effect/item/EffectItemCheckSection.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemData.h"
#include "effect/item/EffectItemFigureSelect.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemFolder.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemScene.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/item/EffectItemSelectButton.h"
#include "effect/item/EffectItemSeparator.h"
#include "effect/item/EffectItemString.h"
#include "effect/item/EffectItemText.h"
#include "effect/item/EffectItemYUV.h"
#include "media/resource/FigureList.h"
#include "effect/FontFamilyList.h"
#include "effect/YuvEntryList.h"

#include <memory>

namespace TestEffects {

inline const wchar_t allItemsName[] = L"全項目";

// Built on the first call and kept until the program ends, so the reference stays valid for the
// effects that use it. Both blend and align are given this list.
inline const System::SelectList& blendModes()
{
    static const System::SelectList list{{0, L"通常"},       {1, L"加算"},     {2, L"減算"},     {3, L"乗算"},
                                         {4, L"スクリーン"}, {5, L"オーバーレイ"}, {6, L"比較(明)"}, {7, L"比較(暗)"},
                                         {8, L"輝度"},       {9, L"色差"},     {10, L"陰影"},    {11, L"明暗"},
                                         {12, L"差分"}};
    return list;
}

// The lists the items draw on: fonts, figures and YUV entries as the media
// back end would give them.
inline void fillResourceLists()
{
    Effect::FontFamilyList::setNames({L"Noto Sans", L"Noto Sans CJK JP", L"Noto Serif"});
    // Done after the names are set, so that a font list built from earlier names is not kept by
    // the select items.
    Effect::EffectItemFontSelect::resetFontList();
    Effect::YuvEntryList::setNames({L"BT.601", L"BT.709", L"BT.2020"});
}

inline const std::uint8_t dataBytes[4] = {0x00, 0x7f, 0x80, 0xff};

// One item of every kind, in an order that puts hidden and value-less items
// between ordinary ones.
class AllItems : public Effect::EffectBase {
public:
    AllItems() : EffectBase(allItemsName, Effect::EffectKind::Filter, Effect::EffectMedia::Video, L"テスト") {}
    // Returns a new effect with default values, not a copy of this one. The group in the new
    // object therefore points at its own x, y and z.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<AllItems>(); }

    // Members are constructed in the order they are declared, after the base class that owns the
    // list they are given. Moving a line here therefore changes the order in which the items are
    // set up.
    Effect::EffectItemGroupLabel group{items, L"基本"};
    Effect::EffectItemCheck check{items, L"チェック", false, true};
    Effect::EffectItemCheckInteger scriptCheck{items, L"スクリプトチェック", true, true};
    Effect::EffectItemCheckButton bold{items, L"B", false, 0.8f, 0.9f};
    Effect::EffectItemButton button{items, L"ボタン", {}, 0.0f, 0.333f};
    // The default text contains an equals sign, so code that splits a line into name and value has
    // to cope with one inside the value.
    Effect::EffectItemString string{items, L"文字列", L"a=b"};
    Effect::EffectItemString code{items, L"コード", L"", Effect::EffectItemType::ScriptCode};
    Effect::EffectItemString quoted{items, L"引用", L"", Effect::EffectItemType::ScriptString};
    Effect::EffectItemString table{items, L"表", L"", Effect::EffectItemType::ScriptTable};
    // The filter is a sequence of null-separated strings. The written null at the end and the
    // literal's own terminator together form the double null that closes it.
    Effect::EffectItemFile file{items, L"ファイル", L"", L"AllFile (*.*)\0*.*\0"};
    Effect::EffectItemFolder folder{items, L"フォルダ", L""};
    Effect::EffectItemInteger integer{items, L"整数", 10, 0, 4000, true};
    Effect::EffectItemInteger ownInteger{items, L"音声付き", 0, 0, 1, false, Effect::EffectItemType::HiddenInteger};
    Effect::EffectItemLayerRange layers{items, L"対象レイヤー数", 1, 0, 1000, true};
    Effect::EffectItemScene scene{items, L"シーン", 0, 0, 1000000};
    Effect::EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 0.1};
    Effect::EffectItemNumber y{items, L"Y", 0.0, -100000.0, 100000.0, 0.1};
    Effect::EffectItemNumber z{items, L"Z", 0.0, -100000.0, 100000.0, 0.1};
    // Takes the addresses of the three numbers above, which are already constructed at this point.
    // They belong to the same object, so the pointers live as long as the group does.
    Effect::EffectItemNumberGroup numberGroup{items, L"Group", {&x, &y, &z}};
    Effect::EffectItemText text{items, L"テキスト", L""};
    Effect::EffectItemColor color{items, L"文字色", 255, 255, 255};
    Effect::EffectItemColor lightColor{items, L"光色", 0, 0, 0, true, Effect::EffectItemType::ColorOptional};
    Effect::EffectItemSelect blend{items, L"合成モード", 0, blendModes()};
    Effect::EffectItemSelectButton align{items, L"配置", 0, blendModes(), 0.0f, 0.4f};
    Effect::EffectItemFontSelect font{items, L"フォント", nullptr};
    Effect::EffectItemFigureSelect figure{items, L"図形", L"背景"};
    Effect::EffectItemFigureSelect scriptFigure{items, L"figure", nullptr, Effect::EffectItemType::ScriptFigureSelect};
    Effect::EffectItemCheckSection sections{items, L"区間", true};
    // The size of 4 matches dataBytes, which changeEveryValue() copies in.
    Effect::EffectItemData data{items, L"データ", 4, nullptr};
    Effect::EffectItemYUV yuv{items, L"YUV"};
    Effect::EffectItemSeparator separator{items, L"区切り"};
    Effect::EffectItemGroupLabel groupEnd{items, L""};
};

// Every item away from its default, some hidden, the three effect flags set.
inline void changeEveryValue(AllItems& e)
{
    // These three flags belong to the effect as a whole; the hidden flags further down belong to
    // single items.
    e.disable = true;
    e.hide = true;
    e.lock = true;
    e.group.hidden = true;
    e.check.value = true;
    e.scriptCheck.value = false;
    e.bold.value = true;
    e.bold.hidden = true;
    // The doubled backslash makes this a literal backslash followed by n, two characters and not a
    // line break. The value also contains an equals sign.
    e.string.value = L"名前=値 \\n そのまま";
    e.code.value = L"obj.x + 1";
    e.quoted.value = L"\"引用\"";
    e.table.value = L"1,2,3";
    e.file.path = L"/media/映像.mp4";
    e.folder.path = L"/media/素材";
    // Lies above the 4000 given where the item is declared; the field is written directly.
    e.integer.value = 5000;
    e.ownInteger.value = 1;
    e.layers.value = 3;
    e.scene.value = 2;
    // The coordinates are set from text, so they go through the item's own parsing instead of a
    // direct write.
    e.x.fromString("12.5");
    e.y.fromString("-3.0");
    e.z.fromString("0.1");
    e.numberGroup.linked = false;
    // Here the line break is a real one and the backslash stands alone, the opposite of the string
    // item above, so the two cases can be told apart.
    e.text.text = L"一行目\n二行目\\終わり";
    e.text.hidden = true;
    e.color.red = 255;
    e.color.green = 128;
    e.color.blue = 0;
    // The colour starts out unset with zero channels; clearing the flag makes the channels below
    // count as a chosen colour.
    e.lightColor.unset = false;
    e.lightColor.red = 1;
    e.lightColor.green = 2;
    e.lightColor.blue = 3;
    e.blend.value = 1;
    // The last entry of blendModes(), which has 13 entries numbered from 0.
    e.align.value = 12;
    e.font.value = 2;
    // -1 is no list position; the figure is named by the path on the next line instead. The script
    // figure below uses an index and no path.
    e.figure.index = -1;
    e.figure.path = L"/figures/星.svg";
    e.scriptFigure.index = 3;
    e.sections.values = {true, false, true};
    // Copies the four bytes into the item. They include 0x00 and 0xff, so the data cannot be
    // treated as a null-terminated string.
    e.data.bytes.assign(std::begin(dataBytes), std::end(dataBytes));
    e.yuv.colorSpace = 2;
    e.yuv.colorRange = 1;
    e.separator.hidden = true;
}

}  // namespace TestEffects
