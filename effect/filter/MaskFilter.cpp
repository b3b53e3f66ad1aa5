/*
 * Multiplies an image in place by the alpha of a mask picture, or by its inverse. filterVideo
 * fetches the picture from the mask item, optionally softens it with the registered blur filter,
 * works out its size on screen and draws it rotated about a point relative to the image's centre.
 * The shader and constants come from a CommonResource shared between instances, supplied by
 * createResource or shareResource. Questions about a scene used as the mask are passed on to the
 * mask item.
 */
#include "effect/filter/MaskFilter.h"

#include <array>
#include <cmath>
#include <numbers>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "effect/object/PartEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", true},          {"filterVideo", true}, {"usesReferenceScene", true}, {"getReferenceSceneTime", true},
    {"getReferenceSceneIndex", true}, {"acceptsFileExtension", true}
};
constexpr OperationTable kOperations{"Effect::MaskFilter", kRows, &MoveXYAnchorEffect::operationTable};

// The destination times the source alpha, or times one minus it.
constexpr std::size_t kBlendMultiply = 8;
constexpr std::size_t kBlendMultiplyInverse = 9;
// Linear filtering, transparent black outside the mask.
constexpr std::size_t kSamplerBorder = 0;
// Of the shared blur: the image grows by the blur.
constexpr std::int32_t kBlurGrowing = 0;

}  // namespace

// Shader constants are laid out in 16-byte registers; eight floats fill two of them.
static_assert(sizeof(MaskFilter::CommonResource::Constant) == 32);

MaskFilter::CommonResource::CommonResource()
{
    loadFilterShader(mask, "maskShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

MaskFilter::CommonResource::~CommonResource() = default;

MaskFilter::MaskFilter() : MoveXYAnchorEffect(L"マスク", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    declareOperations(kOperations);
    filterObject = true;
}

MaskFilter::~MaskFilter() = default;

std::shared_ptr<EffectBase> MaskFilter::create()
{
    return std::make_shared<MaskFilter>();
}

void MaskFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void MaskFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<MaskFilter&>(prototype).common;
}

void MaskFilter::preInputVideo(Render::RenderVideoTargetObject& context)
{
    // Lets the mask item ask for its picture ahead of the getImage call in filterVideo.
    mask.requestPreload(context);
}

std::unique_ptr<Media::ResourceBuffer> MaskFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const double theta = rotation.getValue(context) * std::numbers::pi / 180.0;
    const std::int32_t s = EffectItemNumber::roundToUnit(size.getValue(context));
    const double a = aspect.getValue(context) / 100.0;
    // An aspect of 100 or -100 percent gives a ratio of 1 or -1 and counts as empty, which keeps
    // it away from maskSize and the reciprocals below. A fitted mask ignores the aspect, so only
    // the size is tested then; the size still matters because the picture is requested at s by s.
    if (s < 1 || (!fitOriginalSize.value && (a <= -1.0 || a >= 1.0))) {
        // An empty mask: nothing is kept, or everything when inverted.
        if (!invert.value) {
            const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            image->clear(transparent);
        }
        return std::move(image);
    }
    std::unique_ptr<Media::ResourceBuffer> picture =
        mask.getImage(context, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s));
    // Without a picture the image passes through unchanged, inverted or not, unlike the empty mask
    // above.
    if (!picture || picture->width == 0 || picture->height == 0) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::MaskFilter::filterVideo");
    const std::uint32_t width = picture->width;
    const std::uint32_t height = picture->height;
    const std::int32_t b = EffectItemNumber::roundToUnit(blur.getValue(context));
    // A blur that rounds to 0 skips this pass and leaves the picture at its original size.
    if (b > 0) {
        // The size on screen is taken before the blur, so the soft edge reaches past it.
        picture = getRegisteredDefault<BokashiFilter>(L"ぼかし").blur(std::move(picture), b, 0.0f, kBlurGrowing);
    }
    // Fitting stretches the whole picture, including any border the blur added, over the image.
    // Otherwise maskSize gets the sizes before and after the blur to allow for that growth.
    std::array<double, 2> onScreen{static_cast<double>(image->width), static_cast<double>(image->height)};
    if (!fitOriginalSize.value) {
        onScreen = PartEffect::maskSize(width, height, picture->width, picture->height, s, a);
    }
    CommonResource::Constant constant{};
    // The negated position of the mask's centre: an image 1920 wide with X at 100 gives -1060.
    constant.offset[0] = static_cast<float>(-(image->width / 2.0) - x.getValue(context));
    constant.offset[1] = static_cast<float>(-(image->height / 2.0) - y.getValue(context));
    // The reciprocal spares the shader a division: a mask 200 wide on screen gives 0.005.
    constant.inverseMaskSize[0] = static_cast<float>(1.0 / onScreen[0]);
    constant.inverseMaskSize[1] = static_cast<float>(1.0 / onScreen[1]);
    constant.angleS = static_cast<float>(std::sin(theta));
    constant.angleC = static_cast<float>(std::cos(theta));
    auto& d3d = Media::Direct3DService::Get();
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    common->constantData = constant;
    d3d.context->updateSubresource(common->constant0, &common->constantData);
    // Outside the picture the sampled alpha is 0, so a normal mask removes those pixels and an
    // inverted one keeps them whole.
    d3d.bindPixelSampler0(resources.samplerStates.state(kSamplerBorder));
    // A mask alpha of 0.25 keeps a quarter of each channel, or three quarters when inverted.
    common->mask.draw(*image, *picture, common->constant0,
                      resources.blendStates.state(invert.value ? kBlendMultiplyInverse : kBlendMultiply));
    return std::move(image);
}

bool MaskFilter::usesReferenceScene(Edit::Scene& scene)
{
    return mask.showsScene(scene);
}

bool MaskFilter::getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time)
{
    return mask.referenceSceneTime(scene, frame, time);
}

std::int32_t MaskFilter::getReferenceSceneIndex() const
{
    return mask.sceneIndex();
}

bool MaskFilter::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    // The answer depends only on the paths, not on this instance or the event.
    return EffectItemMaskSelect::acceptsImage(paths);
}

}  // namespace Effect
