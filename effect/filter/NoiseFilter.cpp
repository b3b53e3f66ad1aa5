/*
 * Multiplies a picture by a noise pattern that drifts and changes with the object's local time.
 * filterVideo first settles the cases that need no noise, then fills one constant block from the
 * items, picks a noise texture and draws over the image in place with a multiplying blend. The
 * composite mode decides whether that blend acts on the whole pixel or on the colour alone. The
 * shader and constant buffer are shared between instances, so the block is filled anew for each
 * draw.
 */
#include "effect/filter/NoiseFilter.h"

#include "core/SeededRandom.h"
#include "core/Singleton.h"
#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "effect/filter/LightPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::NoiseFilter", kRows};

constexpr std::size_t kSamplerWrap = 2;
// Destination colour times the source alpha, destination alpha kept.
constexpr std::size_t kColorBlend = 17;
// Has to stay equal to the second entry's number in compositeModeList.
constexpr std::int32_t kBrightnessMode = 1;
// Has to stay equal to the number of "Type4" in noiseTypeList.
constexpr std::int32_t kUniformType = 3;

}  // namespace

// Three groups of 16 bytes, the layout a shader constant buffer is read in; a member added to
// Constant shifts the ones after it.
static_assert(sizeof(NoiseFilter::CommonResource::Constant) == 48);

NoiseFilter::CommonResource::CommonResource()
{
    loadFilterShader(noise, "noiseShader");
    // Created without initial data; filterVideo supplies the contents with each draw.
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

NoiseFilter::CommonResource::~CommonResource() = default;

NoiseFilter::NoiseFilter() : EffectBase(L"ノイズ", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

NoiseFilter::~NoiseFilter() = default;

std::shared_ptr<EffectBase> NoiseFilter::create()
{
    // The new instance has no shader resources until createResource or shareResource is called on
    // it.
    return std::make_shared<NoiseFilter>();
}

void NoiseFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void NoiseFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<NoiseFilter&>(prototype).common;
}

const System::SelectList& NoiseFilter::compositeModeList()
{
    // Built on first use, which is during construction of a filter, as the select items take the
    // lists in their initialisers.
    static const System::SelectList list{{0, L"アルファ値と乗算"}, {1, L"明るさと乗算"}};
    return list;
}

const System::SelectList& NoiseFilter::noiseTypeList()
{
    static const System::SelectList list{{0, L"Type1"}, {1, L"Type2"}, {2, L"Type3"},
                                         {3, L"Type4"}, {4, L"Type5"}, {5, L"Type6"}};
    return list;
}

std::unique_ptr<Media::ResourceBuffer> NoiseFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const auto s = static_cast<float>(strength.getValue(context) * 0.01);
    const auto d = static_cast<float>(threshold.getValue(context) * 0.01);
    const bool brightness = compositeMode.value == kBrightnessMode;
    // Strength 0 leaves the picture as it is, before any resource is asked for.
    if (s <= 0.0f) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::NoiseFilter::filterVideo");
    // This exit also keeps d below 1 for the division in limitRatio further down.
    if (s >= 2.0f || d >= 1.0f) {
        // The whole picture goes, whatever the noise.
        if (!brightness) {
            const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            image->clear(transparent);
        } else {
            // Black times the picture's alpha: the picture turns black where it covers.
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            LightPass::fill(*image, black, LightPass::Tint);
        }
        return std::move(image);
    }
    auto* service = System::Singleton<Resource::ResourceService>::getInstance();
    requireFilterResource(service, "Effect::NoiseFilter::filterVideo");
    const double t = localSeconds(context);
    CommonResource::Constant constant{};
    constant.step[0] = 7.0f / 256.0f;
    constant.step[1] = 17.0f / 256.0f;
    constant.step[2] = 31.0f / 256.0f;
    constant.type = noiseType.value;
    constant.level = s;
    constant.limit = d;
    // Stretches what lies above the threshold back to a full range: for d = 0.25 the ratio is
    // 1.333, and (1 - 0.25) x 1.333 = 1.
    constant.limitRatio = 1.0f / (1.0f - d);
    constant.cycle[0] = static_cast<float>(cycleX.getValue(context));
    constant.cycle[1] = static_cast<float>(cycleY.getValue(context));
    // Computed from the time rather than added up per frame, so seeking to a frame gives the same
    // noise as playing to it. Speed 10 at 2 seconds gives 10 x 2 x 30 = 600.
    constant.offset[0] = static_cast<float>(static_cast<float>(speedX.getValue(context)) * t * 30.0);
    constant.offset[1] = static_cast<float>(static_cast<float>(speedY.getValue(context)) * t * 30.0);
    constant.accelerate = static_cast<float>(static_cast<float>(changeSpeed.getValue(context)) * t * 3.0);
    // The seed moves the whole pattern by less than 256 noise units each way.
    const std::uint64_t x1 = System::Math::randomNext(System::Math::randomSeed(seed.value, 0));
    // Drawn from x1, so the two axes move by different amounts while one seed still gives the same
    // pair in every frame.
    const std::uint64_t x2 = System::Math::randomNext(x1);
    constant.offset[0] += System::Math::randomUnit(x1) * 256.0f;
    constant.offset[1] += System::Math::randomUnit(x2) * 256.0f;
    // The pattern is centred on the image.
    constant.offset[0] -= static_cast<float>(image->width) * constant.cycle[0] * 0.5f;
    // With height 480 and cycle 2 this takes off 480, so row 240 lands on 240 x 2 - 480 = 0.
    // Changing the cycle therefore scales the pattern about the middle, not the top edge.
    constant.offset[1] -= static_cast<float>(image->height) * constant.cycle[1] * 0.5f;
    // Number 3 alone reads the shuffled ramp; the other types share the smooth texture and differ
    // through constant.type.
    const std::shared_ptr<Media::ResourceBuffer> texture
        = constant.type == kUniformType ? service->shuffledRampTexture.get() : service->smoothNoiseTexture.get();
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    auto& d3d = Media::Direct3DService::Get();
    // Held until the return, so the sampler bound next and the draw that relies on it fall within
    // one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    d3d.bindPixelSampler0(resources.samplerStates.state(kSamplerWrap));
    // The target is the image itself, so the blend state does the multiplying and no second
    // picture is needed.
    constantPass(*image, common->noise, common->constant0, &constant, *texture, nullptr,
                 brightness ? resources.blendStates.state(kColorBlend) : LightPass::state(LightPass::Multiply));
    return std::move(image);
}

}  // namespace Effect
