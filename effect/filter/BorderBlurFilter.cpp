/*
 * Softens the picture's edges in one of two ways, chosen by the blurAlpha item. Without it a
 * single fade pass replaces the picture. With it two passes, vertical then horizontal, build a
 * blurred copy, and a last pass combines that copy with the untouched picture. The shaders live in
 * a resource that createResource makes or shareResource takes over from a prototype, and one of
 * the two must run before filterVideo.
 */
#include "effect/filter/BorderBlurFilter.h"

#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::BorderBlurFilter", kRows};

}  // namespace

BorderBlurFilter::CommonResource::CommonResource()
{
    loadFilterShader(fade, "borderFadeShader");
    loadFilterShader(combine, "borderCombineShader");
    loadFilterShader(alphaX, "borderAlphaXShader");
    loadFilterShader(alphaY, "borderAlphaYShader");
}

BorderBlurFilter::CommonResource::~CommonResource() = default;

BorderBlurFilter::BorderBlurFilter() : EffectBase(L"境界ぼかし", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
}

BorderBlurFilter::~BorderBlurFilter() = default;

std::shared_ptr<EffectBase> BorderBlurFilter::create()
{
    return std::make_shared<BorderBlurFilter>();
}

void BorderBlurFilter::createResource()
{
    // Leaves common null where filter resources are unavailable, so no shader is loaded there.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BorderBlurFilter::shareResource(EffectBase& prototype)
{
    // Both instances then own the same shaders. The reference cast throws std::bad_cast when the
    // prototype is of another class.
    common = dynamic_cast<BorderBlurFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> BorderBlurFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                     std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::BorderBlurFilter::filterVideo");
    const std::int32_t size = EffectItemNumber::roundToUnit(range.getValue(context));
    const auto [h, v] = BokashiFilter::axisSizes(size, static_cast<float>(aspect.getValue(context) * 0.01));
    // Each size reaches to both sides of a pixel, so an axis spans 2n + 1 pixels: h = 5 gives
    // 1/11, and a size of 0 gives 1 rather than a division by zero.
    const CommonResource::Constant c{{h, v},
                                     {1.0f / static_cast<float>(2 * h + 1), 1.0f / static_cast<float>(2 * v + 1)}};
    const std::uint32_t width = image->width;
    const std::uint32_t height = image->height;
    if (!blurAlpha.value) {
        return replacePass(std::move(image), common->fade, &c, sizeof c, width, height);
    }
    auto out = std::make_unique<Media::ResourceBuffer>(width, height);
    // Reads the picture without consuming it, because the combine pass needs the original again.
    sharedPass(*out, common->alphaY, &c, sizeof c, *image);
    auto blurred = replacePass(std::move(out), common->alphaX, &c, sizeof c, width, height);
    out = std::make_unique<Media::ResourceBuffer>(width, height);
    sharedPass(*out, common->combine, nullptr, 0, *image, blurred.get());
    image.reset();
    return out;
}

}  // namespace Effect
