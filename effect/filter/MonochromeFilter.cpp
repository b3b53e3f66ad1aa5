/*
 * Shifts an image towards one colour in a single shader pass written to a new buffer. filterVideo
 * turns the strength and the colour item into constants, with the colour converted to YUV so that
 * luminance can be treated apart from the colour components. Instances share the shader and
 * constant buffer through CommonResource, which createResource or shareResource must have supplied
 * first.
 */
#include "effect/filter/MonochromeFilter.h"

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::MonochromeFilter", kRows};

}  // namespace

MonochromeFilter::CommonResource::CommonResource()
{
    loadFilterShader(tint, "monochromeShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

MonochromeFilter::CommonResource::~CommonResource() = default;

MonochromeFilter::MonochromeFilter() : EffectBase(L"単色化", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
}

MonochromeFilter::~MonochromeFilter() = default;

std::shared_ptr<EffectBase> MonochromeFilter::create()
{
    return std::make_shared<MonochromeFilter>();
}

void MonochromeFilter::createResource()
{
    // Returning early leaves common empty on a new instance, which filterVideo's check covers.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void MonochromeFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<MonochromeFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> MonochromeFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                     std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::MonochromeFilter::filterVideo");
    const auto s = static_cast<float>(strength.getValue(context) / 100.0);
    // Through the colour query, so that an expanded colour behind the filter applies.
    const Media::ColorF tint = color.getColor(&context);
    const Yuv yuv = yuvOf(tint.r, tint.g, tint.b);
    // The first three values weight Y, U and V. At strength 50 they are 0.5 each; keeping the
    // luminance sets only the Y weight to 0.
    common->constantData = {{keepLuminance.value ? 0.0f : s, s, s, 0.0f}, {yuv.y, yuv.u, yuv.v}, 0.0f};
    // The pass samples image while drawing, so the result needs a buffer of its own.
    auto out = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    constantPass(*out, common->tint, common->constant0, &common->constantData, *image);
    return out;
}

}  // namespace Effect
