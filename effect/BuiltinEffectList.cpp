#include "effect/BuiltinEffectList.h"

#include "effect/EffectService.h"
#include "effect/InterpolationMove.h"
#include "effect/InterpolationRotate.h"
#include "effect/InterpolationSpeed.h"
#include "effect/LinearMove.h"
#include "effect/LinearRotate.h"
#include "effect/LinearSpeed.h"
#include "effect/MovieRange.h"
#include "effect/NoMove.h"
#include "effect/RandomMove.h"
#include "effect/SpeedMove.h"
#include "effect/TeleportationMove.h"
#include "effect/object/FilterObject.h"
#include "effect/object/TextInput.h"
#include "effect/object/TimeControl.h"

namespace Effect {

void registerBuiltinMovements(EffectService& service)
{
    service.registerMovement<NoMove>();
    service.registerMovement<MovieRange>();
    service.registerMovement<LinearMove>();
    service.registerMovement<LinearSpeed>();
    service.registerMovement<LinearRotate>();
    service.registerMovement<InterpolationMove>();
    service.registerMovement<InterpolationSpeed>();
    service.registerMovement<InterpolationRotate>();
    service.registerMovement<RandomMove>();
    service.registerMovement<TeleportationMove>();
    service.registerMovement<SpeedMove>();
}

// A commented row is a class not written yet; its line takes the comment's place.
void registerBuiltinEffects(EffectService& service)
{
    // 1: MovieLoad "動画ファイル"
    // 2: ImageLoad "画像ファイル"
    // 3: AudioLoad "音声ファイル"
    // 4: ModelLoad "モデルファイル"
    service.registerEffect<TextInput>();
    // 6: FigureLoad "図形"
    // 7: SceneLoad "シーン"
    // 8: FrameLoad "フレームバッファ"
    // 9: AudioBufferLoad "オーディオバッファ"
    // 10: BeforeObjectLoad "直前オブジェクト"
    // Rows 1 to 10 hold the text input, whose prototype the text panel and text drawing use.
    service.recordTextPrototype();
    // 11: VideoOutput "標準描画"
    // 12: AudioOutput "音声再生"
    // 13: MovieOutput "映像再生"
    // 14: SimpleOutput "基本出力"
    // 15: ParticleOutput "パーティクル出力"
    // 16: TempBufferOutput "仮想バッファ出力"
    // 17: GroupControl "グループ制御"
    // 18: GroupAudioControl "グループ制御(音声)"
    // 19: CameraControl "カメラ制御"
    service.registerEffect<TimeControl>();
    // 21: ObjectComposite "画像合成(オブジェクト)"
    // 22: PartEffect "部分フィルタ"
    // 23: WaveImageInput "音声波形表示"
    // 24: ColorFilter "色調補正"
    // 25: GradationFilter "グラデーション"
    // 26: MonochromeFilter "単色化"
    // 27: ColorChangeFilter "特定色域変換"
    // 28: ExpandedColorFilter "拡張色設定"
    // 29: ClipFilter "クリッピング"
    // 30: LineClipFilter "斜めクリッピング"
    // 31: AngleClipFilter "扇クリッピング"
    // 32: MaskFilter "マスク"
    // 33: BokashiFilter "ぼかし"
    // 34: BokehFilter "レンズブラー"
    // 35: BlurFilter "放射ブラー"
    // 36: BlurDirectionFilter "方向ブラー"
    // 37: MotionBlurFilter "モーションブラー"
    // 38: BorderBlurFilter "境界ぼかし"
    // 39: GlowFilter "グロー"
    // 40: BloomFilter "発光"
    // 41: FlashFilter "閃光"
    // 42: DiffusionFilter "拡散光"
    // 43: LightFilter "ライト"
    // 44: ColorShiftFilter "色ずれ"
    // 45: BorderFilter "縁取り"
    // 46: FrameLineFilter "枠線"
    // 47: DropShadowFilter "ドロップシャドウ"
    // 48: BevelFilter "凸エッジ"
    // 49: ChromaKeyFilter "クロマキー"
    // 50: LuminanceKeyFilter "ルミナンスキー"
    // 51: ColorKeyFilter "カラーキー"
    // 52: EdgeFilter "エッジ抽出"
    // 53: RippleFilter "波紋"
    // 54: RasterFilter "ラスター"
    // 55: PolarFilter "極座標変換"
    // 56: DisplacementFilter "ディスプレイスメントマップ"
    // 57: ResizeFilter "リサイズ"
    // 58: ImageComposite "画像合成"
    // 59: ShapeFilter "シャープ"
    // 60: NoiseReductionFilter "ノイズ除去"
    // 61: DeinterlaceFilter "インターレース解除"
    // 62: NoiseFilter "ノイズ"
    // 63: MosaicFilter "モザイク"
    // 64: TempDraw "オフスクリーン描画"
    // 65: ImageLoop "画像ループ"
    // 66: ObjectDivide "オブジェクト分割"
    // 67: FadeFilter "フェード"
    // 68: WipeFilter "ワイプ"
    // 69: SceneChange "シーンチェンジ"
    // 70: QuakeFilter "振動"
    // 71: ScriptEdit "スクリプト制御"
    // 72: CameraLight "並行光源(カメラ制御)"
    // 73: CameraLightAmbient "環境光(カメラ制御)"
    // 74: CameraLightBloom "ライトブルーム(カメラ制御)"
    // 75: MaterialSetting "材質設定(カメラ制御)"
    // 76: CameraOption "カメラ制御オプション"
    // 77: BasicMove "座標"
    // 78: BasicScale "拡大率"
    // 79: BasicAlpha "透明度"
    // 80: BasicAngle "回転"
    // 81: BasicExpand "領域拡張"
    // 82: BasicRotate "ローテーション"
    // 83: BasicInvert "反転"
    // 84: AudioFadeFilter "音量フェード"
    // 85: AudioMonoFilter "モノラル化"
    // 86: AudioVolume "音量調整"
    service.registerEffect<FilterObject>();
}

}  // namespace Effect
