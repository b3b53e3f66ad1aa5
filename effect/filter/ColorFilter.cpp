/*
 * Corrects the colours of an image in a single shader pass. filterVideo converts the percentage
 * and degree items into shader constants, writes them to the shared CommonResource and draws into
 * a new buffer of the same size. That resource is built by createResource and handed to further
 * instances by shareResource, so it must be in place before filterVideo runs.
 */
#include "effect/filter/ColorFilter.h"

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::ColorFilter", kRows};

}  // namespace

ColorFilter::CommonResource::CommonResource()
{
    loadFilterShader(correct, "colorCorrectShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

ColorFilter::CommonResource::~CommonResource() = default;

ColorFilter::ColorFilter() : EffectBase(L"色調補正", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
}

ColorFilter::~ColorFilter() = default;

std::shared_ptr<EffectBase> ColorFilter::create()
{
    return std::make_shared<ColorFilter>();
}

void ColorFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void ColorFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<ColorFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> ColorFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::ColorFilter::filterVideo");
    auto& c = common->constantData;
    c.contrast = static_cast<float>(contrast.getValue(context) / 100.0);
    // Contrast is folded into the offset, so c.contrast must be set first. With both items at 100
    // the result is 0; contrast 200 gives -0.5, the offset that keeps 0.5 in place under x * 2 +
    // offset.
    c.brightness = static_cast<float>((brightness.getValue(context) / 100.0 - 1.5) * c.contrast + 0.5);
    // Degrees to radians: 180 becomes about 3.1416.
    c.hue = static_cast<float>(hue.getValue(context) * 0.017453292);
    c.luminance = static_cast<float>(luminance.getValue(context) / 100.0);
    c.chroma = static_cast<float>(saturation.getValue(context) / 100.0);
    c.processSaturate = saturate.value ? 1 : 0;
    // Exact comparison works for the defaults, since 0 and 100 / 100 convert without rounding. A
    // hue of 360 is a full turn but still sets the flag.
    c.processYUV = c.hue == 0.0f && c.luminance == 1.0f && c.chroma == 1.0f ? 0 : 1;
    auto out = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    constantPass(*out, common->correct, common->constant0, &c, *image);
    return out;
}

}  // namespace Effect
