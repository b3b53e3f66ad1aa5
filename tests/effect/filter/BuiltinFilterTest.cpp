/*
 * These tests compare freshly built filter objects with two hand-written tables and with the
 * golden catalogue read from disk. One table gives the parameter items of each filter class, the
 * other the entries of the option lists that filters define for themselves. The helpers turn a
 * table entry into checks on a live item, or call an operation by its name and let the test read
 * the resulting message. The tests then loop over the tables, build an instance through the row's
 * factory and put the class name in the trace, so a failure tells which filter broke. A few tests
 * at the end exercise single filters directly, namely the displacement map and the expanded
 * colour.
 */
#include "effect/EffectBase.h"

#include "core/Text.h"
#include "effect/AnchorEffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/OperationTable.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "media/resource/FigureList.h"
#include "media/resource/TransitionList.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "effect/filter/AngleClipFilter.h"
#include "effect/filter/AudioFadeFilter.h"
#include "effect/filter/AudioMonoFilter.h"
#include "effect/filter/AudioVolume.h"
#include "effect/filter/BasicAlpha.h"
#include "effect/filter/BasicAngle.h"
#include "effect/filter/BasicExpand.h"
#include "effect/filter/BasicInvert.h"
#include "effect/filter/BasicMove.h"
#include "effect/filter/BasicRotate.h"
#include "effect/filter/BasicScale.h"
#include "effect/filter/BevelFilter.h"
#include "effect/filter/BloomFilter.h"
#include "effect/filter/BlurDirectionFilter.h"
#include "effect/filter/BlurFilter.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/BokehFilter.h"
#include "effect/filter/BorderBlurFilter.h"
#include "effect/filter/BorderFilter.h"
#include "effect/filter/CameraOption.h"
#include "effect/filter/ChromaKeyFilter.h"
#include "effect/filter/ClipFilter.h"
#include "effect/filter/ColorChangeFilter.h"
#include "effect/filter/ColorFilter.h"
#include "effect/filter/ColorKeyFilter.h"
#include "effect/filter/ColorShiftFilter.h"
#include "effect/filter/DeinterlaceFilter.h"
#include "effect/filter/DiffusionFilter.h"
#include "effect/filter/DisplacementFilter.h"
#include "effect/filter/DropShadowFilter.h"
#include "effect/filter/EdgeFilter.h"
#include "effect/filter/ExpandedColorFilter.h"
#include "effect/filter/FadeFilter.h"
#include "effect/filter/FlashFilter.h"
#include "effect/filter/FrameLineFilter.h"
#include "effect/filter/GlowFilter.h"
#include "effect/filter/GradationFilter.h"
#include "effect/filter/ImageComposite.h"
#include "effect/filter/ImageLoop.h"
#include "effect/filter/LightFilter.h"
#include "effect/filter/LineClipFilter.h"
#include "effect/filter/LuminanceKeyFilter.h"
#include "effect/filter/MaskFilter.h"
#include "effect/filter/MaterialSetting.h"
#include "effect/filter/MonochromeFilter.h"
#include "effect/filter/MosaicFilter.h"
#include "effect/filter/MotionBlurFilter.h"
#include "effect/filter/NoiseFilter.h"
#include "effect/filter/NoiseReductionFilter.h"
#include "effect/filter/ObjectDivide.h"
#include "effect/filter/PolarFilter.h"
#include "effect/filter/QuakeFilter.h"
#include "effect/filter/RasterFilter.h"
#include "effect/filter/ResizeFilter.h"
#include "effect/filter/RippleFilter.h"
#include "effect/filter/ScriptEdit.h"
#include "effect/filter/ShapeFilter.h"
#include "effect/filter/TempDraw.h"
#include "effect/filter/WipeFilter.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"
#include "MessageOf.h"
#include "effect/CatalogueFile.h"
#include "../OwnedBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace builtin_filter_test {

using namespace Effect;

namespace {

using TestSupport::messageOf;

// One expected parameter item, as the catalogue of the filters states it.
struct Item {
    // Compared with the item's typeCode first, and then selects the branch of expectItem() that
    // reads the other fields. Fields that the branch does not read may keep their defaults.
    std::uint8_t type = 0;
    std::wstring name;
    double value = 0.0;  // number default, check or select value, integer value, colour as 0xRRGGBB
    // Bounds are in the units a user sees, not in the scaled units a number item stores. Only
    // number and integer items have them checked.
    double minimum = 0.0;
    double maximum = 0.0;
    // Only number items use the step, and it must not be zero there, because expectItem() derives
    // the expected scale from 1.0 / step.
    double step = 0.0;
    // Expected unset flag of a colour item. Such an item still has its red, green and blue
    // compared, so the table gives a colour for it as well.
    bool unset = false;
    // Compared for items of every type, so an item that reports its changes has to be marked in
    // the table even when its value is all that seems to matter.
    bool notify = false;
    std::vector<std::wstring> members;  // group members by name
    std::string text;                   // text form of the items kept verbatim

    // Returns a marked copy and leaves the original alone, which lets a table entry be written as
    // check(...).notifying() on a temporary.
    Item notifying() const
    {
        Item copy = *this;
        copy.notify = true;
        return copy;
    }
};

// Common base of the small builders below. Everything after the name is optional, so a builder
// passes on only what its item type has; unset, notify, members and text keep their defaults until
// the builder or notifying() sets them.
Item makeItem(std::uint8_t type, const wchar_t* name, double value = 0.0, double minimum = 0.0, double maximum = 0.0,
              double step = 0.0)
{
    Item item;
    item.type = type;
    item.name = name;
    item.value = value;
    item.minimum = minimum;
    item.maximum = maximum;
    item.step = step;
    return item;
}
// Takes the default before the range, then the step. For example, number(L"幅", 100.0, 0.0, 2000.0,
// 1.0) means a default of 100 within 0 to 2000 in whole units.
Item number(const wchar_t* name, double value, double minimum, double maximum, double step)
{
    return makeItem(EffectItemType::Number, name, value, minimum, maximum, step);
}
// The flag travels through the shared double field as 1.0 or 0.0, and expectItem() turns it back
// with a comparison against 0.0.
Item check(const wchar_t* name, bool value)
{
    return makeItem(EffectItemType::Check, name, value ? 1.0 : 0.0);
}
// The value is the key of the default option, not its position in the list. expectItem() also
// demands that the item's list contains this key.
Item select(const wchar_t* name, int value)
{
    return makeItem(EffectItemType::Select, name, value);
}
// The code is the raw type code of the item, so it has to equal EffectItemType::Color or
// EffectItemType::ColorOptional; any other code would miss the colour branch of expectItem(). In
// the table, an unset colour appears only with code 16, while code 16 also occurs with a colour
// that is set.
Item color(const wchar_t* name, int rgb, bool unset, int code)
{
    Item item = makeItem(static_cast<std::uint8_t>(code), name, rgb);
    item.unset = unset;
    return item;
}
Item integer(const wchar_t* name, int value, int minimum, int maximum)
{
    return makeItem(EffectItemType::Integer, name, value, minimum, maximum);
}
// Group items all carry the same name, "Group", so they are told apart by their place in the list
// and by their members. The members are names here and are resolved to items of the instance under
// test in expectItem().
Item group(std::vector<std::wstring> members)
{
    Item item = makeItem(EffectItemType::NumberGroup, L"Group");
    item.members = std::move(members);
    return item;
}
// Sets no text, so the text form of the item is compared with the default of Item::text.
Item mediaFile(const wchar_t* name)
{
    return makeItem(EffectItemType::MediaFile, name);
}
// Mask selections have no branch of their own in expectItem(); the given text is compared with
// what the item's toString() returns.
Item maskSelect(const wchar_t* name, const char* text)
{
    Item item = makeItem(EffectItemType::MaskSelect, name);
    item.text = text;
    return item;
}
Item text(const wchar_t* name)
{
    return makeItem(EffectItemType::Text, name);
}

// A filter's items; its row, order and declared operations are the golden catalogue's.
struct Row {
    // Class name, used as the key into the golden catalogue and as the trace of a failure. It is
    // not the display name that OptionList::effect holds.
    const char* type;
    // Builds a new instance on each call, so a test may change the object it gets without
    // disturbing other tests.
    std::function<std::shared_ptr<EffectBase>()> make;
    // Must follow the order of EffectBase::items, since the two lists are compared index by index.
    std::vector<Item> items;
};

// Returns one table that lives until the program ends. Callers may therefore keep pointers to its
// rows, as the option list test does.
const std::vector<Row>& catalogue()
{
    // Built on the first call and reused afterwards. When a filter gains, loses or moves an item,
    // its row here has to change in the same way. Groups stand directly after their members: {X,
    // Y, Group} gives indices 0, 1 and 2. A filter without items, such as TempDraw, still needs a
    // row so that its item count of zero is checked.
    static const std::vector<Row> rows = {
        {"ColorFilter",
         [] { return std::make_shared<ColorFilter>(); },
         {number(L"明るさ", 100.0, 0.0, 200.0, 0.01), number(L"コントラスト", 100.0, 0.0, 200.0, 0.01),
          number(L"色相", 0.0, -3600.0, 3600.0, 0.01), number(L"輝度", 100.0, 0.0, 200.0, 0.01),
          number(L"彩度", 100.0, 0.0, 200.0, 0.01), check(L"飽和する", true)}},
        {"GradationFilter",
         [] { return std::make_shared<GradationFilter>(); },
         {number(L"強さ", 100.0, 0.0, 100.0, 0.1), number(L"中心X", 0.0, -5000.0, 5000.0, 0.1),
          number(L"中心Y", 0.0, -5000.0, 5000.0, 0.1), group({L"中心X", L"中心Y"}),
          number(L"角度", 0.0, -3600.0, 3600.0, 0.01), number(L"幅", 100.0, 0.0, 2000.0, 1.0), select(L"合成モード", 0),
          select(L"形状", 0), color(L"開始色", 0xffffff, false, 16), color(L"終了色", 0x000000, true, 16)}},
        {"MonochromeFilter",
         [] { return std::make_shared<MonochromeFilter>(); },
         {number(L"強さ", 100.0, 0.0, 100.0, 0.1), color(L"色", 0xffffff, false, 10), check(L"輝度を保持する", true)}},
        {"ColorChangeFilter",
         [] { return std::make_shared<ColorChangeFilter>(); },
         {number(L"色相範囲", 16.0, 0.0, 256.0, 1.0), number(L"彩度範囲", 96.0, 0.0, 256.0, 1.0),
          number(L"境界補正", 1.0, 0.0, 8.0, 1.0), color(L"変換前の色", 0x000000, true, 16),
          color(L"変換後の色", 0xffffff, false, 16), check(L"色彩補正", false)}},
        {"ExpandedColorFilter",
         [] { return std::make_shared<ExpandedColorFilter>(); },
         {number(L"R", 255.0, 0.0, 255.0, 1.0), number(L"G", 255.0, 0.0, 255.0, 1.0),
          number(L"B", 255.0, 0.0, 255.0, 1.0), group({L"R", L"G", L"B"})}},
        {"ClipFilter",
         [] { return std::make_shared<ClipFilter>(); },
         {number(L"上", 0.0, 0.0, 4000.0, 1.0), number(L"下", 0.0, 0.0, 4000.0, 1.0),
          number(L"左", 0.0, 0.0, 4000.0, 1.0), number(L"右", 0.0, 0.0, 4000.0, 1.0),
          check(L"中心の位置を変更", false)}},
        {"LineClipFilter",
         [] { return std::make_shared<LineClipFilter>(); },
         {number(L"中心X", 0.0, -5000.0, 5000.0, 0.1), number(L"中心Y", 0.0, -5000.0, 5000.0, 0.1),
          group({L"中心X", L"中心Y"}), number(L"角度", 0.0, -3600.0, 3600.0, 0.01),
          number(L"ぼかし", 1.0, 0.0, 2000.0, 1.0), number(L"幅", 0.0, -2000.0, 2000.0, 1.0)}},
        {"AngleClipFilter",
         [] { return std::make_shared<AngleClipFilter>(); },
         {number(L"中心X", 0.0, -5000.0, 5000.0, 0.1), number(L"中心Y", 0.0, -5000.0, 5000.0, 0.1),
          group({L"中心X", L"中心Y"}), number(L"基準角", 0.0, -3600.0, 3600.0, 0.01),
          number(L"範囲角", 90.0, -360.0, 360.0, 0.01), number(L"ぼかし", 1.0, 0.0, 2000.0, 1.0),
          check(L"基準角を中央にする", false)}},
        {"MaskFilter",
         [] { return std::make_shared<MaskFilter>(); },
         {number(L"X", 0.0, -5000.0, 5000.0, 0.1), number(L"Y", 0.0, -5000.0, 5000.0, 0.1), group({L"X", L"Y"}),
          number(L"回転", 0.0, -3600.0, 3600.0, 0.01), number(L"サイズ", 100.0, 0.0, 4000.0, 1.0),
          number(L"縦横比", 0.0, -100.0, 100.0, 0.01), number(L"ぼかし", 0.0, 0.0, 1000.0, 1.0),
          maskSelect(L"マスクの種類", "円"), check(L"シーンの長さを合わせる", false), check(L"マスクの反転", false),
          check(L"元のサイズに合わせる", false)}},
        {"BokashiFilter",
         [] { return std::make_shared<BokashiFilter>(); },
         {number(L"範囲", 5.0, 0.0, 1000.0, 1.0), number(L"縦横比", 0.0, -100.0, 100.0, 0.01),
          number(L"光の強さ", 0.0, 0.0, 60.0, 0.1), check(L"サイズ固定", false)}},
        {"BokehFilter",
         [] { return std::make_shared<BokehFilter>(); },
         {number(L"範囲", 5.0, 0.0, 1000.0, 1.0), number(L"光の強さ", 32.0, 0.0, 60.0, 0.1), select(L"形状", 1),
          check(L"サイズ固定", false)}},
        {"BlurFilter",
         [] { return std::make_shared<BlurFilter>(); },
         {number(L"範囲", 20.0, 0.0, 80.0, 0.01), number(L"X", 0.0, -2000.0, 2000.0, 0.1),
          number(L"Y", 0.0, -2000.0, 2000.0, 0.1), check(L"サイズ固定", false)}},
        {"BlurDirectionFilter",
         [] { return std::make_shared<BlurDirectionFilter>(); },
         {number(L"範囲", 20.0, 0.0, 1000.0, 1.0), number(L"角度", 50.0, -3600.0, 3600.0, 0.01),
          check(L"サイズ固定", false)}},
        {"MotionBlurFilter",
         [] { return std::make_shared<MotionBlurFilter>(); },
         {number(L"間隔", 1.0, 0.0, 100.0, 0.01), number(L"分解能", 10.0, 1.0, 100.0, 1.0), check(L"残像", false)}},
        {"BorderBlurFilter",
         [] { return std::make_shared<BorderBlurFilter>(); },
         {number(L"範囲", 5.0, 0.0, 1000.0, 1.0), number(L"縦横比", 0.0, -100.0, 100.0, 0.01),
          check(L"透明度の境界をぼかす", false)}},
        {"GlowFilter",
         [] { return std::make_shared<GlowFilter>(); },
         {number(L"強さ", 40.0, 0.0, 500.0, 0.01), number(L"拡散", 50.0, 0.0, 500.0, 1.0),
          number(L"角度", 25.0, -3600.0, 3600.0, 0.01), number(L"しきい値", 80.0, 0.0, 200.0, 0.1),
          number(L"比率", 100.0, 0.0, 100.0, 0.1), number(L"ぼかし", 1.0, 0.0, 50.0, 1.0), select(L"形状", 1),
          color(L"光色", 0x000000, true, 16), check(L"光成分のみ", false), check(L"サイズ固定", false)}},
        {"BloomFilter",
         [] { return std::make_shared<BloomFilter>(); },
         {number(L"強さ", 100.0, 0.0, 500.0, 0.1), number(L"拡散", 250.0, 10.0, 1000.0, 1.0),
          number(L"しきい値", 80.0, 0.0, 200.0, 0.1), number(L"拡散速度", 0.0, 0.0, 60.0, 1.0),
          color(L"光色", 0x000000, true, 16), check(L"サイズ固定", false)}},
        {"FlashFilter",
         [] { return std::make_shared<FlashFilter>(); },
         {number(L"強さ", 100.0, 0.0, 100.0, 0.1), number(L"X", 0.0, -2000.0, 2000.0, 0.1),
          number(L"Y", 0.0, -2000.0, 2000.0, 0.1), select(L"合成モード", 0), color(L"光色", 0x000000, true, 16),
          check(L"サイズ固定", false)}},
        {"DiffusionFilter",
         [] { return std::make_shared<DiffusionFilter>(); },
         {number(L"強さ", 50.0, 0.0, 100.0, 0.1), number(L"拡散", 12.0, 0.0, 500.0, 1.0), check(L"サイズ固定", false)}},
        {"LightFilter",
         [] { return std::make_shared<LightFilter>(); },
         {number(L"強さ", 100.0, 0.0, 300.0, 0.1), number(L"拡散", 25.0, 0.0, 500.0, 1.0),
          number(L"比率", 0.0, -100.0, 100.0, 0.1), check(L"逆光", false), color(L"色", 0xffffff, false, 10)}},
        {"ColorShiftFilter",
         [] { return std::make_shared<ColorShiftFilter>(); },
         {number(L"ずれ幅", 5.0, 0.0, 2000.0, 0.1), number(L"角度", 90.0, -3600.0, 3600.0, 0.01),
          number(L"強さ", 100.0, 0.0, 100.0, 1.0), select(L"色ずれの種類", 0)}},
        {"BorderFilter",
         [] { return std::make_shared<BorderFilter>(); },
         {number(L"サイズ", 5.0, 0.0, 500.0, 1.0), number(L"ぼかし", 5.0, 0.0, 100.0, 1.0),
          color(L"縁色", 0xffffff, false, 10), mediaFile(L"パターン画像")}},
        {"FrameLineFilter",
         [] { return std::make_shared<FrameLineFilter>(); },
         {number(L"X", 0.0, -1000.0, 1000.0, 1.0), number(L"Y", 0.0, -1000.0, 1000.0, 1.0),
          number(L"サイズ", 10.0, 0.0, 1000.0, 1.0), number(L"丸み", 0.0, 0.0, 1000.0, 1.0),
          color(L"枠色", 0xffffff, false, 10), mediaFile(L"パターン画像")}},
        {"DropShadowFilter",
         [] { return std::make_shared<DropShadowFilter>(); },
         {number(L"X", -40.0, -1000.0, 1000.0, 1.0), number(L"Y", 24.0, -1000.0, 1000.0, 1.0),
          number(L"濃さ", 40.0, 0.0, 100.0, 0.1), number(L"拡散", 10.0, 0.0, 500.0, 1.0),
          color(L"影色", 0x000000, false, 10), check(L"影を別オブジェクトで描画", false)}},
        {"BevelFilter",
         [] { return std::make_shared<BevelFilter>(); },
         {number(L"幅", 4.0, 0.0, 100.0, 1.0), number(L"高さ", 1.0, 0.0, 3.0, 0.01),
          number(L"角度", 45.0, -3600.0, 3600.0, 0.01)}},
        {"ChromaKeyFilter",
         [] { return std::make_shared<ChromaKeyFilter>(); },
         {number(L"色相範囲", 16.0, 0.0, 256.0, 1.0), number(L"彩度範囲", 96.0, 0.0, 256.0, 1.0),
          number(L"境界補正", 1.0, 0.0, 8.0, 1.0), color(L"基準色", 0x000000, true, 16), check(L"色彩補正", false),
          check(L"透過補正", false)}},
        {"LuminanceKeyFilter",
         [] { return std::make_shared<LuminanceKeyFilter>(); },
         {number(L"基準輝度", 2048.0, -4096.0, 8192.0, 1.0), number(L"輝度範囲", 512.0, 0.0, 4096.0, 1.0),
          select(L"モード", 0)}},
        {"ColorKeyFilter",
         [] { return std::make_shared<ColorKeyFilter>(); },
         {number(L"輝度範囲", 400.0, 0.0, 4096.0, 1.0), number(L"色差範囲", 400.0, 0.0, 4096.0, 1.0),
          number(L"境界補正", 1.0, 0.0, 80.0, 1.0), color(L"基準色", 0x000000, true, 16)}},
        {"EdgeFilter",
         [] { return std::make_shared<EdgeFilter>(); },
         {number(L"強さ", 100.0, 0.0, 1000.0, 0.1), number(L"しきい値", 0.0, -100.0, 100.0, 0.01),
          color(L"色", 0xffffff, false, 10), check(L"輝度エッジを抽出", true).notifying(),
          check(L"透明度エッジを抽出", false).notifying()}},
        {"RippleFilter",
         [] { return std::make_shared<RippleFilter>(); },
         {number(L"中心X", 0.0, -5000.0, 5000.0, 0.1), number(L"中心Y", 0.0, -5000.0, 5000.0, 0.1),
          group({L"中心X", L"中心Y"}), number(L"幅", 30.0, 1.0, 400.0, 0.1), number(L"高さ", 15.0, -400.0, 400.0, 0.1),
          number(L"速度", 150.0, -2000.0, 2000.0, 0.1), integer(L"波紋数", 0, 0, 100), integer(L"波紋間隔", 0, 0, 100),
          integer(L"増幅減衰回数", 0, -100, 100)}},
        {"RasterFilter",
         [] { return std::make_shared<RasterFilter>(); },
         {number(L"横幅", 100.0, 0.0, 2000.0, 1.0), number(L"高さ", 100.0, 0.0, 2000.0, 1.0),
          number(L"周期", 1.0, -40.0, 40.0, 0.01), check(L"縦ラスター", false), check(L"ランダム振幅", false)}},
        {"PolarFilter",
         [] { return std::make_shared<PolarFilter>(); },
         {number(L"中心幅", 0.0, 0.0, 2000.0, 1.0), number(L"拡大率", 100.0, 100.0, 800.0, 0.01),
          number(L"回転", 0.0, -3600.0, 3600.0, 0.01), number(L"渦巻", 0.0, -8.0, 8.0, 0.001)}},
        {"DisplacementFilter",
         [] { return std::make_shared<DisplacementFilter>(); },
         {number(L"X", 0.0, -5000.0, 5000.0, 0.1), number(L"Y", 0.0, -5000.0, 5000.0, 0.1), group({L"X", L"Y"}),
          number(L"回転", 0.0, -3600.0, 3600.0, 0.01), number(L"サイズ", 200.0, 0.0, 4000.0, 1.0),
          number(L"縦横比", 0.0, -100.0, 100.0, 0.001), number(L"ぼかし", 5.0, 0.0, 1000.0, 1.0),
          number(L"変形X", 0.0, -5000.0, 5000.0, 0.01), number(L"変形Y", 0.0, -5000.0, 5000.0, 0.01),
          number(L"拡大変形", 0.0, -5000.0, 5000.0, 0.01), number(L"拡大縦横", 0.0, -100.0, 100.0, 0.001),
          number(L"回転変形", 0.0, -5000.0, 5000.0, 0.01), select(L"変形方法", 0).notifying(),
          maskSelect(L"マップの種類", "円"), check(L"シーンの長さを合わせる", false),
          check(L"元のサイズに合わせる", false)}},
        {"ResizeFilter",
         [] { return std::make_shared<ResizeFilter>(); },
         {number(L"拡大率", 100.0, 0.0, 10000.0, 0.001), number(L"X", 100.0, 0.0, 10000.0, 0.001),
          number(L"Y", 100.0, 0.0, 10000.0, 0.001), check(L"補間なし", false), check(L"ピクセル数でサイズ指定", false)}},
        {"ImageComposite",
         [] { return std::make_shared<ImageComposite>(); },
         {number(L"X", 0.0, -5000.0, 5000.0, 0.1), number(L"Y", 0.0, -5000.0, 5000.0, 0.1), group({L"X", L"Y"}),
          number(L"拡大率", 100.0, 0.0, 800.0, 0.01), select(L"合成モード", 2), mediaFile(L"画像").notifying(),
          check(L"ループ画像", true), check(L"ループ再生", true)}},
        {"ShapeFilter",
         [] { return std::make_shared<ShapeFilter>(); },
         {number(L"強さ", 50.0, 0.0, 800.0, 0.1), number(L"範囲", 5.0, 0.0, 100.0, 1.0)}},
        {"NoiseReductionFilter",
         [] { return std::make_shared<NoiseReductionFilter>(); },
         {number(L"強さ", 100.0, 0.0, 100.0, 0.1), number(L"範囲", 2.0, 1.0, 8.0, 1.0),
          number(L"しきい値", 20.0, 0.0, 200.0, 1.0)}},
        {"DeinterlaceFilter",
         [] { return std::make_shared<DeinterlaceFilter>(); },
         {select(L"解除方法", 0)}},
        {"NoiseFilter",
         [] { return std::make_shared<NoiseFilter>(); },
         {number(L"強さ", 100.0, 0.0, 200.0, 0.1), number(L"速度X", 0.0, -800.0, 800.0, 0.1),
          number(L"速度Y", 0.0, -800.0, 800.0, 0.1), number(L"変化速度", 0.0, 0.0, 800.0, 0.1),
          number(L"周期X", 1.0, 0.0, 100.0, 0.01), number(L"周期Y", 1.0, 0.0, 100.0, 0.01),
          number(L"しきい値", 0.0, 0.0, 100.0, 0.1), integer(L"シード", 0, 0, 100), select(L"合成モード", 0),
          select(L"ノイズの種類", 0)}},
        {"MosaicFilter",
         [] { return std::make_shared<MosaicFilter>(); },
         {number(L"サイズ", 12.0, 1.0, 2000.0, 1.0), check(L"タイル風", false)}},
        {"TempDraw",
         [] { return std::make_shared<TempDraw>(); },
         {}},
        {"ImageLoop",
         [] { return std::make_shared<ImageLoop>(); },
         {number(L"横回数", 1.0, 1.0, 100.0, 1.0), number(L"縦回数", 1.0, 1.0, 100.0, 1.0),
          number(L"オフセットX", 0.0, -10000.0, 10000.0, 0.001), number(L"オフセットY", 0.0, -10000.0, 10000.0, 0.001),
          check(L"個別オブジェクト", false)}},
        {"ObjectDivide",
         [] { return std::make_shared<ObjectDivide>(); },
         {number(L"横分割数", 10.0, 1.0, 100.0, 1.0), number(L"縦分割数", 10.0, 1.0, 100.0, 1.0)}},
        {"FadeFilter",
         [] { return std::make_shared<FadeFilter>(); },
         {number(L"イン", 0.5, 0.0, 10.0, 0.01), number(L"アウト", 0.5, 0.0, 10.0, 0.01)}},
        {"WipeFilter",
         [] { return std::make_shared<WipeFilter>(); },
         {number(L"イン", 0.5, 0.0, 10.0, 0.01), number(L"アウト", 0.5, 0.0, 10.0, 0.01),
          number(L"ぼかし", 2.0, 0.0, 100.0, 1.0), select(L"ワイプの種類", 0), check(L"縦横比固定", true),
          check(L"反転(イン)", false), check(L"反転(アウト)", false)}},
        {"QuakeFilter",
         [] { return std::make_shared<QuakeFilter>(); },
         {number(L"X", 10.0, -500.0, 500.0, 1.0), number(L"Y", 10.0, -500.0, 500.0, 1.0),
          number(L"Z", 0.0, -500.0, 500.0, 1.0), number(L"周期", 1.0, 1.0, 100.0, 1.0),
          check(L"ランダムに強さを変える", true), check(L"複雑に振動", false)}},
        {"ScriptEdit",
         [] { return std::make_shared<ScriptEdit>(); },
         {text(L"スクリプト")}},
        {"MaterialSetting",
         [] { return std::make_shared<MaterialSetting>(); },
         {number(L"光沢度", 70.0, 0.0, 100.0, 1.0)}},
        {"CameraOption",
         [] { return std::make_shared<CameraOption>(); },
         {select(L"オブジェクトの向き", 0), check(L"裏面を表示しない", false)}},
        {"BasicMove",
         [] { return std::make_shared<BasicMove>(); },
         {number(L"X", 0.0, -100000.0, 100000.0, 0.01), number(L"Y", 0.0, -100000.0, 100000.0, 0.01),
          number(L"Z", 0.0, -100000.0, 100000.0, 0.01), group({L"X", L"Y", L"Z"})}},
        {"BasicScale",
         [] { return std::make_shared<BasicScale>(); },
         {number(L"拡大率", 100.0, 0.0, 10000.0, 0.001), number(L"X", 100.0, 0.0, 10000.0, 0.001),
          number(L"Y", 100.0, 0.0, 10000.0, 0.001), number(L"Z", 100.0, 0.0, 10000.0, 0.001)}},
        {"BasicAlpha",
         [] { return std::make_shared<BasicAlpha>(); },
         {number(L"透明度", 0.0, 0.0, 100.0, 0.01)}},
        {"BasicAngle",
         [] { return std::make_shared<BasicAngle>(); },
         {number(L"X", 0.0, -3600.0, 3600.0, 0.01), number(L"Y", 0.0, -3600.0, 3600.0, 0.01),
          number(L"Z", 0.0, -3600.0, 3600.0, 0.01)}},
        {"BasicExpand",
         [] { return std::make_shared<BasicExpand>(); },
         {number(L"上", 0.0, 0.0, 4000.0, 1.0), number(L"下", 0.0, 0.0, 4000.0, 1.0),
          number(L"左", 0.0, 0.0, 4000.0, 1.0), number(L"右", 0.0, 0.0, 4000.0, 1.0), check(L"塗りつぶし", false)}},
        {"BasicRotate",
         [] { return std::make_shared<BasicRotate>(); },
         {number(L"90度回転", 0.0, -4.0, 4.0, 1.0)}},
        {"BasicInvert",
         [] { return std::make_shared<BasicInvert>(); },
         {check(L"上下反転", false), check(L"左右反転", false), check(L"輝度反転", false), check(L"色相反転", false),
          check(L"透明度反転", false)}},
        {"AudioFadeFilter",
         [] { return std::make_shared<AudioFadeFilter>(); },
         {number(L"イン", 0.5, 0.0, 10.0, 0.01), number(L"アウト", 0.5, 0.0, 10.0, 0.01)}},
        {"AudioMonoFilter",
         [] { return std::make_shared<AudioMonoFilter>(); },
         {number(L"比率", 0.0, -100.0, 100.0, 0.01)}},
        {"AudioVolume",
         [] { return std::make_shared<AudioVolume>(); },
         {number(L"音量", 100.0, 0.0, 1000.0, 0.01), number(L"左右", 0.0, -100.0, 100.0, 0.01)}},
    };
    return rows;
}

// Names one select item by the display name of its effect and its own item name, and states the
// complete set of options it must offer.
struct OptionList {
    const wchar_t* effect;
    const wchar_t* item;
    // Keyed by the option value. The sorted map makes the comparison independent of the order in
    // which the item's list returns its names.
    std::map<std::int32_t, std::wstring> entries;
};

// Covers the select items whose options belong to the filter. The shape of BokehFilter and the
// wipe kind of WipeFilter are left out because their lists come from the resource service and have
// a test of their own.
const std::vector<OptionList>& optionLists()
{
    // A filter with two select items has two entries, as the gradation and the noise do. The item
    // name keeps them apart, because the effect name alone is not unique here.
    static const std::vector<OptionList> lists = {
        {L"グラデーション",
         L"合成モード",
         {{0, L"通常"},
          {1, L"加算"},
          {2, L"減算"},
          {3, L"乗算"},
          {4, L"スクリーン"},
          {5, L"オーバーレイ"},
          {6, L"比較(明)"},
          {7, L"比較(暗)"},
          {8, L"輝度"},
          {9, L"色差"},
          {10, L"陰影"},
          {11, L"明暗"},
          {12, L"差分"}}},
        {L"グラデーション", L"形状", {{0, L"線形"}, {1, L"円形"}, {2, L"矩形"}, {3, L"凸形"}}},
        {L"グロー",
         L"形状",
         {{0, L"通常"},
          {1, L"クロス(4本)"},
          {2, L"クロス(6本)"},
          {3, L"クロス(8本)"},
          {4, L"クロス(10本)"},
          {5, L"クロス(12本)"},
          {6, L"ライン"}}},
        {L"閃光", L"合成モード", {{0, L"前方に合成"}, {1, L"後方に合成"}, {2, L"光成分のみ"}}},
        {L"色ずれ",
         L"色ずれの種類",
         {{0, L"赤緑A"}, {1, L"赤青A"}, {2, L"緑青A"}, {3, L"赤緑B"}, {4, L"赤青B"}, {5, L"緑青B"}}},
        {L"ルミナンスキー",
         L"モード",
         {{0, L"暗い部分を透過"},
          {1, L"明るい部分を透過"},
          {2, L"明暗部分を透過"},
          {3, L"明暗部分を透過(補間無し)"},
          {4, L"基準部分を透過"},
          {5, L"基準部分を透過(補間無し)"}}},
        {L"ディスプレイスメントマップ", L"変形方法", {{0, L"移動変形"}, {1, L"拡大変形"}, {2, L"回転変形"}}},
        {L"画像合成",
         L"合成モード",
         {{0, L"前方から合成"},
          {1, L"後方から合成"},
          {2, L"色情報を上書き"},
          {3, L"輝度をアルファ値として上書き"},
          {4, L"輝度をアルファ値として乗算"}}},
        {L"インターレース解除", L"解除方法", {{0, L"奇数"}, {1, L"偶数"}, {2, L"二重化"}}},
        {L"ノイズ", L"合成モード", {{0, L"アルファ値と乗算"}, {1, L"明るさと乗算"}}},
        {L"ノイズ",
         L"ノイズの種類",
         {{0, L"Type1"}, {1, L"Type2"}, {2, L"Type3"}, {3, L"Type4"}, {4, L"Type5"}, {5, L"Type6"}}},
        {L"カメラ制御オプション",
         L"オブジェクトの向き",
         {{0, L"標準"},
          {1, L"カメラの方を向く(横方向のみ)"},
          {2, L"カメラの方を向く(縦横方向のみ)"},
          {3, L"カメラの方を向く"}}},
    };
    return lists;
}

// Stands in for objects of types the filters only name; no checked operation touches them.
template <class T>
T& placeholder()
{
    // Each T gets its own static block, and no T is ever constructed in it, so the reference is
    // good only for passing along. The size is fixed rather than taken from sizeof(T), which would
    // require T to be a complete type here. An operation that reads its argument needs a real
    // object instead.
    alignas(64) static unsigned char storage[256];
    return *reinterpret_cast<T*>(storage);
}

// Searches in list order and returns the first item with the name, or null when there is none. The
// result is the pointer held in effect.items, not a copy, so callers can compare it by identity,
// for instance with the members of a group.
EffectItem* findItem(EffectBase& effect, const std::wstring& name)
{
    for (EffectItem* item : effect.items) {
        if (item->name == name) {
            return item;
        }
    }
    return nullptr;
}

// Checks one live item against its table entry. The effect is passed along only because group
// members are looked up by name among its items. The return type has to be void for the ASSERT
// macros to work.
void expectItem(EffectBase& effect, EffectItem& item, const Item& expected)
{
    // Fatal on purpose: the casts below rely on the type code, so nothing more may be read from an
    // item of another type. The assertion leaves only this function, and the caller goes on with
    // the next item.
    ASSERT_EQ(item.typeCode, expected.type);
    EXPECT_EQ(item.notifyChange, expected.notify);
    EXPECT_FALSE(item.hidden);
    switch (expected.type) {
        case EffectItemType::Number: {
            const auto& number = EffectItem::to<EffectItemNumber>(item);
            // Number items store scaled values, with a scale that is the inverse of the step. The
            // strength of GlowFilter has step 0.01, so its scale is 100, its default 40.0 is
            // stored as 4000 and its maximum 500.0 as 50000. Rounding is needed because steps such
            // as 0.01 have no exact binary form.
            EXPECT_EQ(number.scale, std::lround(1.0 / expected.step));
            // Dividing by the scale as a double brings the stored value back to the units of the
            // table. Without the cast, integer operands would drop the fraction: 50 / 100 would
            // give 0 instead of 0.5.
            EXPECT_DOUBLE_EQ(number.defaultValue / static_cast<double>(number.scale), expected.value);
            EXPECT_DOUBLE_EQ(number.minValue / static_cast<double>(number.scale), expected.minimum);
            EXPECT_DOUBLE_EQ(number.maxValue / static_cast<double>(number.scale), expected.maximum);
            // A new number item starts with exactly one point, and that point holds the default in
            // scaled form. The size is asserted first because the next line indexes the vector.
            ASSERT_EQ(number.points.size(), 1u);
            EXPECT_EQ(number.points[0], number.defaultValue);
            break;
        }
        case EffectItemType::Check: {
            const auto& check = EffectItem::to<EffectItemCheck>(item);
            EXPECT_EQ(check.value, expected.value != 0.0);
            EXPECT_TRUE(check.hasRow);
            break;
        }
        case EffectItemType::Select: {
            const auto& select = EffectItem::to<EffectItemSelect>(item);
            EXPECT_EQ(select.value, static_cast<std::int32_t>(expected.value));
            // Stops here on a null list, which the next line would otherwise dereference.
            ASSERT_NE(select.list, nullptr);
            // Guards against a default that names no option, for example after an entry was
            // removed from the list but the item's initial value stayed.
            EXPECT_TRUE(select.list->containsValue(select.value));
            break;
        }
        case EffectItemType::Color:
        case EffectItemType::ColorOptional: {
            const auto& color = EffectItem::to<EffectItemColor>(item);
            const int rgb = static_cast<int>(expected.value);
            // Splits 0xRRGGBB into its bytes: for 0xffffff each shift and mask gives 255, for
            // 0x000000 each gives 0.
            EXPECT_EQ(color.red, (rgb >> 16) & 255);
            EXPECT_EQ(color.green, (rgb >> 8) & 255);
            EXPECT_EQ(color.blue, rgb & 255);
            EXPECT_EQ(color.unset, expected.unset);
            break;
        }
        case EffectItemType::Integer: {
            const auto& integer = EffectItem::to<EffectItemInteger>(item);
            // The table keeps integers as doubles. The casts restore them exactly, as the values
            // used are small whole numbers, and no scale is involved, unlike for number items.
            EXPECT_EQ(integer.value, static_cast<std::int32_t>(expected.value));
            EXPECT_EQ(integer.minimum, static_cast<std::int32_t>(expected.minimum));
            EXPECT_EQ(integer.maximum, static_cast<std::int32_t>(expected.maximum));
            EXPECT_TRUE(integer.hasRow);
            break;
        }
        case EffectItemType::NumberGroup: {
            const auto& group = EffectItem::to<EffectItemNumberGroup>(item);
            // Equal sizes are required before the loop, since it uses one index for both lists.
            ASSERT_EQ(group.members.size(), expected.members.size());
            for (std::size_t i = 0; i < group.members.size(); ++i) {
                // Compares addresses, so the group must refer to the items of this very instance.
                // A group that pointed at equally named items of another instance would fail.
                EXPECT_EQ(group.members[i], findItem(effect, expected.members[i]));
                // The link has to run both ways: the group lists the member, and the member points
                // back to the group.
                EXPECT_EQ(group.members[i]->group, &group);
            }
            break;
        }
        default:
            // Media file, mask selection and text items end up here, and so would any type without
            // a branch above. They are compared through their text form only.
            EXPECT_EQ(item.toString(), expected.text);
            break;
    }
}

// Calls one operation of an effect by its name.
void callOperation(EffectBase& effect, const std::string& operation)
{
    // A default-constructed context, with nothing set up for a preview or an output. The base
    // operations have to cope with it as it is.
    Render::RenderVideoTargetObject video;
    // Only handed on to filterAudio(). The test calls that operation where the base version is
    // expected to raise an error instead of working on the context.
    auto& audio = placeholder<Render::RenderAudioTargetObject>();
    double time = 0.0;
    EffectEvent event;
    if (operation == "filterVideo") {
        // Passes an empty buffer pointer, which suffices for a call that should raise before it
        // looks at the image. A filter that really processes its input has to be tested with a
        // buffer of its own.
        effect.filterVideo(video, std::unique_ptr<Media::ResourceBuffer>());
    } else if (operation == "filterAudio") {
        effect.filterAudio(audio, std::unique_ptr<Media::AudioBuffer>());
    } else if (operation == "preInputVideo") {
        effect.preInputVideo(video);
    } else if (operation == "anchorPass") {
        effect.anchorPass(video, 100, 100);
    } else if (operation == "createAnchors") {
        // createAnchors() is reached through AnchorEffectBase rather than EffectBase. The cast to
        // a reference throws std::bad_cast for an effect without that base, so the caller has to
        // choose the effect accordingly.
        dynamic_cast<AnchorEffectBase&>(effect).createAnchors(video, 100, 100);
    } else if (operation == "anchorEvent") {
        effect.anchorEvent(placeholder<Anchor::AnchorItemParam>(), 0);
    } else if (operation == "usesReferenceScene") {
        effect.usesReferenceScene(placeholder<Edit::Scene>());
    } else if (operation == "getReferenceSceneTime") {
        // The time is an output argument that nobody reads afterwards; the test looks only at the
        // error the call raises.
        effect.getReferenceSceneTime(placeholder<Edit::Scene>(), 3, time);
    } else if (operation == "getReferenceSceneIndex") {
        effect.getReferenceSceneIndex();
    } else if (operation == "acceptsFileExtension") {
        effect.acceptsFileExtension(event, {L"/media/a.png"});
    } else if (operation == "onEffectEvent") {
        event.kind = 1;
        effect.onEffectEvent(event);
    } else if (operation == "updateItemVisibility") {
        effect.updateItemVisibility();
    } else {
        // Reports a name that has no branch. Without this, a misspelt operation would return
        // quietly and look like a base operation that does nothing.
        FAIL() << "unknown operation " << operation;
    }
}

// The operations the golden catalogue lists as declared without a body for the class.
std::vector<std::string> slotsOf(const Row& row)
{
    // Read once and kept for all later calls, because hasSlot() comes through here for every pair
    // of class and operation.
    static const Catalogue golden = readCatalogue();
    std::vector<std::string> slots;
    for (const std::string& place : golden.byClass(row.type).pending) {
        // Keeps what follows the last "::", so a place ending in "::filterVideo" yields
        // "filterVideo". Each place must be qualified: without a "::", npos + 2 wraps round to 1
        // and the first letter is lost.
        slots.push_back(place.substr(place.rfind("::") + 2));
    }
    return slots;
}

// Tells whether the golden catalogue lists the operation as pending for the class. Such operations
// are kept out of the base behaviour checks, since calling them raises a different error.
bool hasSlot(const Row& row, const std::string& operation)
{
    const std::vector<std::string> slots = slotsOf(row);
    return std::find(slots.begin(), slots.end(), operation) != slots.end();
}

// Whether the class's table (or a base's) states the operation with a body: its own tests cover it.
bool providesOperation(const EffectBase& effect, const std::string& operation)
{
    // Starts at the most derived table and follows the base links until they end. An effect
    // without any table gives a null pointer at once, and the answer is false.
    for (const OperationTable* table = effect.declaredOperations(); table; table = table->base) {
        for (const OperationTable::Row& r : table->rows) {
            // A matching row that is not provided does not end the search: a base table further up
            // may still supply the body.
            if (r.provided && operation == r.operation) {
                return true;
            }
        }
    }
    return false;
}

// Checks the fields that describe a filter as a whole, before any item is looked at. Most expected
// values come from the golden catalogue, found by class name.
TEST(BuiltinFilterTest, EachClassSetsItsRowFields)
{
    const Catalogue golden = readCatalogue();
    for (const Row& row : catalogue()) {
        SCOPED_TRACE(row.type);
        const CatalogueRow& entry = golden.byClass(row.type);
        const std::shared_ptr<EffectBase> effect = row.make();
        // The effect holds wide text and the catalogue UTF-8, so the name is converted before the
        // comparison. The category below needs the same step.
        EXPECT_EQ(System::wideToUtf8(effect->name), entry.name);
        // Stated separately from the catalogue comparison that follows, so a catalogue row with
        // the wrong kind cannot make a non-filter pass.
        EXPECT_EQ(effect->kind, EffectKind::Filter);
        EXPECT_EQ(effect->kind, entry.kind);
        EXPECT_EQ(effect->media, entry.media);
        // For these filters both media fields have to agree with each other, and each also with
        // its own column of the catalogue.
        EXPECT_EQ(effect->filterMedia, effect->media);
        EXPECT_EQ(effect->filterMedia, entry.filterMedia);
        EXPECT_EQ(System::wideToUtf8(effect->category), entry.category);
        // The catalogue packs its yes-or-no properties into a string of letters. The presence of
        // 'F' stands for filterObject and that of 'X', further below, for extendedColor; their
        // position does not matter.
        EXPECT_EQ(effect->filterObject, entry.flags.find('F') != std::string::npos);
        EXPECT_FALSE(effect->sceneChange);
        EXPECT_EQ(effect->extendedColor, entry.flags.find('X') != std::string::npos);
        // A new effect starts with none of its state flags set.
        EXPECT_FALSE(effect->hide || effect->lock || effect->disable || effect->changed);

        // Name and category are the type's static text, shared by every instance.
        const std::shared_ptr<EffectBase> other = effect->create();
        EXPECT_EQ(other->name, effect->name);
        EXPECT_EQ(other->category, effect->category);
        // Serial ids grow with each instance, so the later object has the larger one. Equal ids
        // would mean that create() had copied the id along with the rest.
        EXPECT_GT(other->serialId, effect->serialId);
        // Dereferencing gives the dynamic type, so this fails if a class inherits create() and
        // hands out an object of its base.
        EXPECT_EQ(typeid(*other), typeid(*effect));
    }
}

// Works in both directions: a listed class must have the anchor base, and a class that is not
// listed must not have it. A filter that starts or stops using the handle therefore has to be
// added to or removed from the list.
TEST(BuiltinFilterTest, PlacedFiltersMoveAGroupedPointByAHandle)
{
    // Having a group is not what puts a class here. ExpandedColorFilter and BasicMove also group
    // their numbers, but three at a time and without this anchor base.
    const std::vector<std::string> placed = {"GradationFilter", "LineClipFilter",     "AngleClipFilter", "MaskFilter",
                                             "RippleFilter",    "DisplacementFilter", "ImageComposite"};
    for (const Row& row : catalogue()) {
        SCOPED_TRACE(row.type);
        const std::shared_ptr<EffectBase> effect = row.make();
        const bool expected = std::find(placed.begin(), placed.end(), row.type) != placed.end();
        EXPECT_EQ(dynamic_cast<MoveXYAnchorEffect*>(effect.get()) != nullptr, expected);
        if (expected) {
            // The handle's point: two number items grouped as one.
            const auto found = std::find_if(effect->items.begin(), effect->items.end(), [](const EffectItem* item) {
                return item->typeCode == EffectItemType::NumberGroup;
            });
            // Ends the whole test when no group exists, because the next line dereferences the
            // iterator.
            ASSERT_NE(found, effect->items.end());
            EXPECT_EQ(EffectItem::to<EffectItemNumberGroup>(**found).members.size(), 2u);
        }
    }
}

// Checks each item in its position and then repeats a lighter comparison on a second instance, to
// show that create() builds a complete set of items of its own.
TEST(BuiltinFilterTest, EachClassBuildsItsItemsInDisplayOrder)
{
    for (const Row& row : catalogue()) {
        SCOPED_TRACE(row.type);
        const std::shared_ptr<EffectBase> effect = row.make();
        // A differing count ends the test at this class, since the loop below would otherwise run
        // past the shorter list.
        ASSERT_EQ(effect->items.size(), row.items.size());
        for (std::size_t i = 0; i < row.items.size(); ++i) {
            // Adds the position to the trace, which matters because expectItem() reports lines of
            // the helper and not which item it was given.
            SCOPED_TRACE(i);
            EXPECT_EQ(effect->items[i]->name, row.items[i].name);
            expectItem(*effect, *effect->items[i], row.items[i]);
        }
        // A new instance has items of its own, in the same order.
        const std::shared_ptr<EffectBase> other = effect->create();
        ASSERT_EQ(other->items.size(), effect->items.size());
        for (std::size_t i = 0; i < other->items.size(); ++i) {
            // Different addresses show that the instances share no items; editing a parameter of
            // one filter must not alter another.
            EXPECT_NE(other->items[i], effect->items[i]);
            EXPECT_EQ(other->items[i]->name, effect->items[i]->name);
            // Equal text forms show that the second instance starts from the same values,
            // including for types whose fields are not compared one by one.
            EXPECT_EQ(other->items[i]->toString(), effect->items[i]->toString());
        }
    }
}

// Finds each select item by its display names, compares its options as a whole and then checks
// that instances share the list object.
TEST(BuiltinFilterTest, OptionListsHoldTheirEntries)
{
    // Maps display names to rows, because the option table knows effects by display name while the
    // catalogue is keyed by class name.
    std::map<std::wstring, const Row*> byName;
    for (const Row& row : catalogue()) {
        // Builds a throwaway instance only to read its name. The stored address stays valid
        // because the table behind catalogue() is static.
        byName[row.make()->name] = &row;
    }
    for (const OptionList& expected : optionLists()) {
        SCOPED_TRACE(System::wideToUtf8(std::wstring(expected.effect) + L" " + expected.item));
        // at() throws for a display name that no row produces, so a misspelt entry fails the test
        // instead of being skipped.
        const std::shared_ptr<EffectBase> effect = byName.at(expected.effect)->make();
        EffectItem* item = findItem(*effect, expected.item);
        ASSERT_NE(item, nullptr);
        const auto& select = EffectItem::to<EffectItemSelect>(*item);
        std::map<std::int32_t, std::wstring> entries;
        for (const auto& [value, name] : select.list->getNames()) {
            entries[value] = name;
        }
        // Compares whole maps, so a missing option, an extra one and a renamed one all fail. For
        // the deinterlacing method the result has to be exactly {0, 1, 2} with their three names.
        EXPECT_EQ(entries, expected.entries);
        // Every instance shares the list built once.
        const std::shared_ptr<EffectBase> other = effect->create();
        // Compares the list pointers, not their contents: a second list with equal entries would
        // not pass.
        EXPECT_EQ(EffectItem::to<EffectItemSelect>(*findItem(*other, expected.item)).list, select.list);
    }
}

// Covers the two select items that borrow their options from the resource service instead of
// defining them.
TEST(BuiltinFilterTest, SharedListsOfTheResourceService)
{
    BokehFilter lens;
    // Compares addresses, so the filter has to use the service's own list and not a copy that
    // could fall behind it.
    EXPECT_EQ(lens.shape.list, &Resource::FigureList::getNameList());
    WipeFilter wipe;
    EXPECT_EQ(wipe.wipeKind.list, &Resource::TransitionList::getNameList());
    // The order matters here, as the index of each name is the option value it must have: 0 is the
    // circle and 6 the heart.
    const std::vector<std::wstring> builtins = {L"ワイプ(円)", L"ワイプ(四角)", L"ワイプ(時計)",  L"ワイプ(横)",
                                                L"ワイプ(縦)", L"ワイプ(星型)", L"ワイプ(ハート)"};
    // At least these names, not exactly these: the shared list may hold further transitions after
    // the built-in ones. The assertion also keeps the loop within the entries that exist.
    ASSERT_GE(wipe.wipeKind.list->getNames().size(), builtins.size());
    for (std::size_t i = 0; i < builtins.size(); ++i) {
        EXPECT_EQ(wipe.wipeKind.list->findName(static_cast<std::int32_t>(i)), builtins[i]);
    }
    // The text form of a select item is the name of its option rather than the number, here that
    // of the default value 0.
    EXPECT_EQ(wipe.wipeKind.toString(), System::wideToUtf8(L"ワイプ(円)"));
}

// Calls each operation that a class leaves to its base and compares the outcome: some base
// versions raise an error naming themselves, the others return without one. Return values are
// checked after the loop.
TEST(BuiltinFilterTest, OperationsAClassDoesNotDeclareKeepTheBaseBehaviour)
{
    // The spelling has to match the branches of callOperation() as well as the operation names in
    // the catalogue and in the tables, since all three are compared as plain strings.
    const std::vector<std::string> operations = {
        "filterVideo",          "filterAudio",           "preInputVideo",
        "anchorPass",           "createAnchors",         "anchorEvent",
        "usesReferenceScene",   "getReferenceSceneTime", "getReferenceSceneIndex",
        "acceptsFileExtension", "onEffectEvent",         "updateItemVisibility"};
    for (const Row& row : catalogue()) {
        SCOPED_TRACE(row.type);
        const std::shared_ptr<EffectBase> effect = row.make();
        // The declared ones raise "not built.", checked against the catalogue by the registry test.
        // The operations a class does not override keep the base behaviour.
        for (const std::string& operation : operations) {
            // Leaves out what is not base behaviour: operations pending in the catalogue, and
            // those with a body in the class or one of its bases. createAnchors() is skipped
            // because it needs an AnchorEffectBase. The video operation of ExpandedColorFilter is
            // skipped because it returns its input, which has its own test.
            if (hasSlot(row, operation) || providesOperation(*effect, operation) || operation == "createAnchors" ||
                (operation == "filterVideo" && std::string(row.type) == "ExpandedColorFilter")) {
                continue;
            }
            SCOPED_TRACE(operation);
            // Runs the call and keeps either the text of the error it raised or "no error", so
            // both outcomes can be compared as strings.
            const std::string message = messageOf([&] { callOperation(*effect, operation); });
            // The anchor pass collects nothing outside the edit preview (no anchor list).
            if (operation == "filterVideo" || operation == "filterAudio" || operation == "anchorEvent" ||
                       operation == "getReferenceSceneTime") {
                // The message names EffectBase as the place, which proves that the base version
                // ran. For filterAudio it ends in "Effect::EffectBase::filterAudio()". An override
                // raising the same kind of error under its own class name would fail.
                EXPECT_EQ(message, "not implement.\n\n[Place]\nEffect::EffectBase::" + operation + "()");
            } else {
                // Of the eleven operations that can reach this point, the seven not named in the
                // condition above have a base version that returns normally, even with the bare
                // arguments of callOperation().
                EXPECT_EQ(message, "no error");
            }
        }
        EffectEvent event;
        event.kind = 1;
        // Excludes only pending operations, not provided ones. The two classes that handle the
        // event have to be called here too, as their true result is part of the check.
        if (!hasSlot(row, "onEffectEvent")) {
            // Only the edge extraction and the image composite answer the change of their items.
            const std::string type = row.type;
            EXPECT_EQ(effect->onEffectEvent(event), type == "EdgeFilter" || type == "ImageComposite");
        }
        if (!hasSlot(row, "getReferenceSceneIndex")) {
            // A new filter refers to no scene, which shows as index -1 and as a false answer for
            // whatever scene is asked about. The scene passed in is only a placeholder, so that
            // answer must not depend on its contents.
            EXPECT_EQ(effect->getReferenceSceneIndex(), -1);
            EXPECT_FALSE(effect->usesReferenceScene(placeholder<Edit::Scene>()));
        }
    }
}

// Only the amounts that belong to the chosen method may have a row. One instance runs through all
// cases, so each update starts from the visibility the previous case left behind.
TEST(BuiltinFilterTest, DisplacementShowsTheAmountsOfItsMethod)
{
    // The method values are those of the option list: 0 moves, 1 scales, 2 rotates. The final
    // return to 0 shows that hidden rows come back and that the rows of the last method disappear
    // again.
    const struct {
        std::int32_t method;
        bool move, scale, rotate;
    } cases[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}, {0, true, false, false}};
    DisplacementFilter displacement;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // Writes the value directly, so the update has to be called explicitly afterwards for the
        // rows to follow it.
        displacement.method.value = c.method;
        displacement.updateItemVisibility();
        EXPECT_EQ(displacement.moveX.createsRow, c.move);
        EXPECT_EQ(displacement.moveY.createsRow, c.move);
        EXPECT_EQ(displacement.scaleAmount.createsRow, c.scale);
        EXPECT_EQ(displacement.scaleAspect.createsRow, c.scale);
        EXPECT_EQ(displacement.rotateAmount.createsRow, c.rotate);
        // The placement, size and blur rows stay.
        EXPECT_TRUE(displacement.x.createsRow && displacement.size.createsRow && displacement.blur.createsRow);
    }
}

// The filter must hand the image on without replacing, deleting or reading it. The colour it
// stands for is obtained separately through getColor(), as the next test shows.
TEST(BuiltinFilterTest, ExpandedColourPassesTheImageThrough)
{
    ExpandedColorFilter expanded;
    Render::RenderVideoTargetObject context;
    // The very buffer comes back; it is never touched, so storage of its size will do.
    alignas(Media::ResourceBuffer) static unsigned char storage[sizeof(Media::ResourceBuffer)];
    // No buffer is constructed; only the address matters, as a token to recognise in the result.
    auto* buffer = reinterpret_cast<Media::ResourceBuffer*>(storage);
    std::unique_ptr<Media::ResourceBuffer> result =
        expanded.filterVideo(context, std::unique_ptr<Media::ResourceBuffer>(buffer));
    // release() is essential: the storage is static and did not come from new, so a unique_ptr
    // still owning it would try to delete it at the end of the test. For the same reason
    // filterVideo() must not destroy its argument.
    EXPECT_EQ(result.release(), buffer);
}

// Reads the colour twice from one instance, before and after changing its tracks, so a colour
// computed once and kept would be noticed.
TEST(BuiltinFilterTest, ExpandedColourReadsItsTracksAtTheContextTime)
{
    ExpandedColorFilter expanded;
    Render::RenderVideoTargetObject context;
    Media::RGB8 colour = expanded.getColor(context);
    // All three tracks default to 255, which gives six lower-case hexadecimal digits without a
    // prefix.
    EXPECT_EQ(colour.toString(), "ffffff");
    // Three different values reveal swapped channels, and 0 and 128 differ clearly from the
    // default 255. These tracks have a step of 1.0 and thus a scale of 1, so 12.0 comes back as 12
    // with nothing lost to rounding.
    expanded.red.setValueAt(12.0, 0);
    expanded.green.setValueAt(0.0, 0);
    expanded.blue.setValueAt(128.0, 0);
    // Asks again with the same context; only the tracks have changed since the first call.
    colour = expanded.getColor(context);
    EXPECT_EQ(colour.r, 12);
    EXPECT_EQ(colour.g, 0);
    EXPECT_EQ(colour.b, 128);
}

}  // namespace

}  // namespace builtin_filter_test
