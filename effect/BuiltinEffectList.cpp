/*
 * Hands the built-in movement and effect classes to the effect service, one template call per
 * class. The class is given only as a template argument, so its full header has to be included
 * above. Neither function calls the other or keeps state of its own; the service receives
 * everything, in the order of the calls. The one step that is not a registration records the text
 * prototype, and it depends on an effect registered before it.
 */
#include "effect/BuiltinEffectList.h"

#include "effect/EffectService.h"
#include "effect/movement/InterpolationMove.h"
#include "effect/movement/InterpolationRotate.h"
#include "effect/movement/InterpolationSpeed.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/LinearRotate.h"
#include "effect/movement/LinearSpeed.h"
#include "effect/movement/MovieRange.h"
#include "effect/movement/NoMove.h"
#include "effect/movement/RandomMove.h"
#include "effect/movement/SpeedMove.h"
#include "effect/movement/TeleportationMove.h"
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
#include "effect/object/AudioBufferLoad.h"
#include "effect/object/AudioLoad.h"
#include "effect/object/AudioOutput.h"
#include "effect/object/BeforeObjectLoad.h"
#include "effect/object/CameraControl.h"
#include "effect/object/CameraLight.h"
#include "effect/object/CameraLightAmbient.h"
#include "effect/object/CameraLightBloom.h"
#include "effect/object/FigureLoad.h"
#include "effect/object/FilterObject.h"
#include "effect/object/FrameLoad.h"
#include "effect/object/GroupAudioControl.h"
#include "effect/object/GroupControl.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/ModelLoad.h"
#include "effect/object/MovieLoad.h"
#include "effect/object/MovieOutput.h"
#include "effect/object/ObjectComposite.h"
#include "effect/object/PartEffect.h"
#include "effect/object/ParticleOutput.h"
#include "effect/object/SceneChange.h"
#include "effect/object/SceneLoad.h"
#include "effect/object/SimpleOutput.h"
#include "effect/object/TempBufferOutput.h"
#include "effect/object/TextInput.h"
#include "effect/object/TimeControl.h"
#include "effect/object/VideoOutput.h"
#include "effect/object/WaveImageInput.h"

namespace Effect {

// Registers eleven movements, starting with the one that does not move. Nothing here guards
// against a second call, so a repeat would hand the same classes to the service again.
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

// A row is a call's place in the sequence, counted from 1 over the registerEffect calls alone;
// recordTextPrototype takes none. There are 87 rows. No number is passed, so a line inserted in
// the middle moves each later row down by one. Add the new class's header at the top as well.
void registerBuiltinEffects(EffectService& service)
{
    // Rows 1 to 23 are the classes from effect/object that come ahead of the first filter; five
    // more from that directory follow further down.
    service.registerEffect<MovieLoad>();
    service.registerEffect<ImageLoad>();
    service.registerEffect<AudioLoad>();
    service.registerEffect<ModelLoad>();
    // Row 5, the one recordTextPrototype relies on. It may move within the sequence, but not below
    // that call, or there would be no text input to record yet.
    service.registerEffect<TextInput>();
    service.registerEffect<FigureLoad>();
    service.registerEffect<SceneLoad>();
    service.registerEffect<FrameLoad>();
    service.registerEffect<AudioBufferLoad>();
    service.registerEffect<BeforeObjectLoad>();
    // Rows 1 to 10 hold the text input, whose prototype the text panel and text drawing use.
    service.recordTextPrototype();
    // Row 11: the count goes on from the ten calls above the prototype step. The prototype is
    // already recorded here, so reordering the rows from this one on does not affect it.
    service.registerEffect<VideoOutput>();
    service.registerEffect<AudioOutput>();
    service.registerEffect<MovieOutput>();
    service.registerEffect<SimpleOutput>();
    service.registerEffect<ParticleOutput>();
    service.registerEffect<TempBufferOutput>();
    service.registerEffect<GroupControl>();
    service.registerEffect<GroupAudioControl>();
    service.registerEffect<CameraControl>();
    service.registerEffect<TimeControl>();
    service.registerEffect<ObjectComposite>();
    service.registerEffect<PartEffect>();
    service.registerEffect<WaveImageInput>();
    // Row 24, the first class from effect/filter. The run of that directory goes on without a
    // break to row 68, just before SceneChange, and includes classes whose names do not end in
    // Filter.
    service.registerEffect<ColorFilter>();
    service.registerEffect<GradationFilter>();
    service.registerEffect<MonochromeFilter>();
    service.registerEffect<ColorChangeFilter>();
    service.registerEffect<ExpandedColorFilter>();
    service.registerEffect<ClipFilter>();
    service.registerEffect<LineClipFilter>();
    service.registerEffect<AngleClipFilter>();
    service.registerEffect<MaskFilter>();
    service.registerEffect<BokashiFilter>();
    service.registerEffect<BokehFilter>();
    service.registerEffect<BlurFilter>();
    service.registerEffect<BlurDirectionFilter>();
    service.registerEffect<MotionBlurFilter>();
    service.registerEffect<BorderBlurFilter>();
    service.registerEffect<GlowFilter>();
    service.registerEffect<BloomFilter>();
    service.registerEffect<FlashFilter>();
    service.registerEffect<DiffusionFilter>();
    service.registerEffect<LightFilter>();
    service.registerEffect<ColorShiftFilter>();
    service.registerEffect<BorderFilter>();
    service.registerEffect<FrameLineFilter>();
    service.registerEffect<DropShadowFilter>();
    service.registerEffect<BevelFilter>();
    service.registerEffect<ChromaKeyFilter>();
    service.registerEffect<LuminanceKeyFilter>();
    service.registerEffect<ColorKeyFilter>();
    service.registerEffect<EdgeFilter>();
    service.registerEffect<RippleFilter>();
    service.registerEffect<RasterFilter>();
    service.registerEffect<PolarFilter>();
    service.registerEffect<DisplacementFilter>();
    service.registerEffect<ResizeFilter>();
    service.registerEffect<ImageComposite>();
    service.registerEffect<ShapeFilter>();
    service.registerEffect<NoiseReductionFilter>();
    service.registerEffect<DeinterlaceFilter>();
    service.registerEffect<NoiseFilter>();
    service.registerEffect<MosaicFilter>();
    service.registerEffect<TempDraw>();
    service.registerEffect<ImageLoop>();
    service.registerEffect<ObjectDivide>();
    service.registerEffect<FadeFilter>();
    service.registerEffect<WipeFilter>();
    // Row 69 interrupts the filters with a class from effect/object. The sequence does not
    // strictly follow the directories, so find a class's row here and not by where its header
    // lies.
    service.registerEffect<SceneChange>();
    service.registerEffect<QuakeFilter>();
    service.registerEffect<ScriptEdit>();
    // Rows 72 to 74 come from effect/object again, and the sequence returns to effect/filter right
    // after them.
    service.registerEffect<CameraLight>();
    service.registerEffect<CameraLightAmbient>();
    service.registerEffect<CameraLightBloom>();
    service.registerEffect<MaterialSetting>();
    service.registerEffect<CameraOption>();
    // Rows 77 to 83 are a block of seven registered one after another. A class added inside the
    // block shifts only the rows after it, here the audio filters and the closing row.
    service.registerEffect<BasicMove>();
    service.registerEffect<BasicScale>();
    service.registerEffect<BasicAlpha>();
    service.registerEffect<BasicAngle>();
    service.registerEffect<BasicExpand>();
    service.registerEffect<BasicRotate>();
    service.registerEffect<BasicInvert>();
    service.registerEffect<AudioFadeFilter>();
    service.registerEffect<AudioMonoFilter>();
    service.registerEffect<AudioVolume>();
    // Row 87, the last one, and again a class from effect/object. A class appended below it leaves
    // all existing rows where they are.
    service.registerEffect<FilterObject>();
}

}  // namespace Effect
