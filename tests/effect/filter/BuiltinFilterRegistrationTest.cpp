#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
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

#include "effect/RegistryFixture.h"

#include <typeinfo>

using namespace Effect;

namespace {

struct Registered {
    int row;  // position in the registration order of the built-in effects
    const wchar_t* name;
    const std::type_info* type;
};

const Registered kFilters[] = {{24, L"色調補正", &typeid(ColorFilter)},
                               {25, L"グラデーション", &typeid(GradationFilter)},
                               {26, L"単色化", &typeid(MonochromeFilter)},
                               {27, L"特定色域変換", &typeid(ColorChangeFilter)},
                               {28, L"拡張色設定", &typeid(ExpandedColorFilter)},
                               {29, L"クリッピング", &typeid(ClipFilter)},
                               {30, L"斜めクリッピング", &typeid(LineClipFilter)},
                               {31, L"扇クリッピング", &typeid(AngleClipFilter)},
                               {32, L"マスク", &typeid(MaskFilter)},
                               {33, L"ぼかし", &typeid(BokashiFilter)},
                               {34, L"レンズブラー", &typeid(BokehFilter)},
                               {35, L"放射ブラー", &typeid(BlurFilter)},
                               {36, L"方向ブラー", &typeid(BlurDirectionFilter)},
                               {37, L"モーションブラー", &typeid(MotionBlurFilter)},
                               {38, L"境界ぼかし", &typeid(BorderBlurFilter)},
                               {39, L"グロー", &typeid(GlowFilter)},
                               {40, L"発光", &typeid(BloomFilter)},
                               {41, L"閃光", &typeid(FlashFilter)},
                               {42, L"拡散光", &typeid(DiffusionFilter)},
                               {43, L"ライト", &typeid(LightFilter)},
                               {44, L"色ずれ", &typeid(ColorShiftFilter)},
                               {45, L"縁取り", &typeid(BorderFilter)},
                               {46, L"枠線", &typeid(FrameLineFilter)},
                               {47, L"ドロップシャドウ", &typeid(DropShadowFilter)},
                               {48, L"凸エッジ", &typeid(BevelFilter)},
                               {49, L"クロマキー", &typeid(ChromaKeyFilter)},
                               {50, L"ルミナンスキー", &typeid(LuminanceKeyFilter)},
                               {51, L"カラーキー", &typeid(ColorKeyFilter)},
                               {52, L"エッジ抽出", &typeid(EdgeFilter)},
                               {53, L"波紋", &typeid(RippleFilter)},
                               {54, L"ラスター", &typeid(RasterFilter)},
                               {55, L"極座標変換", &typeid(PolarFilter)},
                               {56, L"ディスプレイスメントマップ", &typeid(DisplacementFilter)},
                               {57, L"リサイズ", &typeid(ResizeFilter)},
                               {58, L"画像合成", &typeid(ImageComposite)},
                               {59, L"シャープ", &typeid(ShapeFilter)},
                               {60, L"ノイズ除去", &typeid(NoiseReductionFilter)},
                               {61, L"インターレース解除", &typeid(DeinterlaceFilter)},
                               {62, L"ノイズ", &typeid(NoiseFilter)},
                               {63, L"モザイク", &typeid(MosaicFilter)},
                               {64, L"オフスクリーン描画", &typeid(TempDraw)},
                               {65, L"画像ループ", &typeid(ImageLoop)},
                               {66, L"オブジェクト分割", &typeid(ObjectDivide)},
                               {67, L"フェード", &typeid(FadeFilter)},
                               {68, L"ワイプ", &typeid(WipeFilter)},
                               {70, L"振動", &typeid(QuakeFilter)},
                               {71, L"スクリプト制御", &typeid(ScriptEdit)},
                               {75, L"材質設定(カメラ制御)", &typeid(MaterialSetting)},
                               {76, L"カメラ制御オプション", &typeid(CameraOption)},
                               {77, L"座標", &typeid(BasicMove)},
                               {78, L"拡大率", &typeid(BasicScale)},
                               {79, L"透明度", &typeid(BasicAlpha)},
                               {80, L"回転", &typeid(BasicAngle)},
                               {81, L"領域拡張", &typeid(BasicExpand)},
                               {82, L"ローテーション", &typeid(BasicRotate)},
                               {83, L"反転", &typeid(BasicInvert)},
                               {84, L"音量フェード", &typeid(AudioFadeFilter)},
                               {85, L"モノラル化", &typeid(AudioMonoFilter)},
                               {86, L"音量調整", &typeid(AudioVolume)}};

class BuiltinFilterRegistrationTest : public RegistryFixture {};

TEST_F(BuiltinFilterRegistrationTest, FiltersRegisterInCatalogueOrderUnderTheirClasses)
{
    EffectService& service = start();
    const Registered* previous = nullptr;
    for (const Registered& filter : kFilters) {
        SCOPED_TRACE(System::wideToUtf8(filter.name));
        EffectDefine& define = service.findEffect(filter.name);
        const std::shared_ptr<EffectBase> effect = define.createEffect();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(typeid(*effect), *filter.type);
        EXPECT_EQ(std::wstring(effect->name), filter.name);
        EXPECT_EQ(define.getKind(), EffectKind::Filter);
        EXPECT_EQ(define.getMedia(), effect->media);
        EXPECT_EQ(define.isFilterObject(), effect->filterObject);
        EXPECT_FALSE(define.isHiddenFromMenus());
        if (previous != nullptr) {
            EXPECT_GT(define.order, service.findEffect(previous->name).order);
            if (filter.row == previous->row + 1) {
                EXPECT_EQ(define.order, service.findEffect(previous->name).order + 1);
            }
        }
        previous = &filter;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(BuiltinFilterRegistrationTest, TransitionsFindTheirMaskAndBlurFiltersByName)
{
    EffectService& service = start();
    EXPECT_NE(std::dynamic_pointer_cast<BokashiFilter>(service.createEffect(L"ぼかし")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<LineClipFilter>(service.createEffect(L"斜めクリッピング")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AngleClipFilter>(service.createEffect(L"扇クリッピング")), nullptr);
}

}  // namespace
