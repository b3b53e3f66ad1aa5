/*
 * Makes pixels near a key colour transparent by multiplying a mask into the image. filterVideo
 * first draws the mask from the image, then blends it back onto that same image, either directly
 * or through a border shader. Both passes use one constant block, held in the CommonResource that
 * createResource makes and shareResource passes on. The input buffer is changed in place and
 * returned, so a caller that needs the original has to copy it beforehand.
 */
#include "effect/filter/ColorKeyFilter.h"

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::ColorKeyFilter", kRows};

// Destination times source alpha on all four channels.
constexpr std::size_t kMultiplyBlend = 8;

}  // namespace

ColorKeyFilter::CommonResource::CommonResource()
{
    loadFilterShader(mask, "colorKeyMaskShader");
    loadFilterShader(border, "colorKeyBorderShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

ColorKeyFilter::CommonResource::~CommonResource() = default;

ColorKeyFilter::ColorKeyFilter() : EffectBase(L"カラーキー", EffectKind::Filter, EffectMedia::Video, L"抽出")
{
    declareOperations(kOperations);
}

ColorKeyFilter::~ColorKeyFilter() = default;

std::shared_ptr<EffectBase> ColorKeyFilter::create()
{
    return std::make_shared<ColorKeyFilter>();
}

void ColorKeyFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void ColorKeyFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<ColorKeyFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> ColorKeyFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                   std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // No key colour means nothing to remove, and the image returns untouched.
    if (keyColor.unset) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::ColorKeyFilter::filterVideo");
    // The stored colour: an expanded colour does not reach the keys.
    const Media::ColorF key = keyColor.getColor(nullptr);
    // The key is compared in YUV so that brightness and colour difference can have separate
    // tolerances.
    const Yuv yuv = yuvOf(key.r, key.g, key.b);
    const std::int32_t r = EffectItemNumber::roundToUnit(border.getValue(context));
    // The items run from 0 to 4096 and become fractions from 0 to 1; the default 400 gives about
    // 0.098.
    const auto luma = static_cast<float>(luminanceRange.getValue(context) / 4096.0);
    const auto chroma = static_cast<float>(chromaRange.getValue(context) / 4096.0);
    // The chroma tolerance is stored twice, once for U and once for V. The last value is the
    // reciprocal of (2r + 1) squared, so r = 1 gives 1/9.
    common->constantData = {{yuv.y, yuv.u, yuv.v}, r, {luma, chroma, chroma},
                            1.0f / static_cast<float>((2 * r + 1) * (2 * r + 1))};
    auto& d3d = Media::Direct3DService::Get();
    Media::ResourceBuffer mask(image->width, image->height, d3d.maskFormat);
    // The mask must be finished before the blend below, because from then on the image is the
    // target and its old contents are altered.
    constantPass(mask, common->mask, common->constant0, &common->constantData, *image);
    const auto multiply = image->BlendState->state(kMultiplyBlend);
    // A radius of 0 needs no border correction, so the mask is multiplied in as it is.
    if (r < 1) {
        image->Shader->copyShader.draw(*image, mask, multiply);
    } else {
        // The border shader reads the mask as its second texture; the first is unread.
        constantPass(*image, common->border, common->constant0, &common->constantData, mask, &mask, multiply);
    }
    return std::move(image);
}

}  // namespace Effect
