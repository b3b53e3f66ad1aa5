/*
 * Shifts the rows or columns of an image along a moving wave, with either a regular or a random
 * amplitude. filterVideo rounds amplitude and wavelength to whole pixels, sizes the output, fills
 * a constant block from the settings and the local time, and draws with one of four shaders. These
 * shaders and their one constant buffer live in a shared resource, which createResource or
 * shareResource must have set up before an image with a visible wave is drawn.
 */
#include "effect/filter/RasterFilter.h"

#include <numbers>

#include "core/Singleton.h"
#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::RasterFilter", kRows};


}  // namespace

static_assert(sizeof(RasterFilter::CommonResource::Constant) == 32);

RasterFilter::CommonResource::CommonResource()
{
    loadFilterShader(horizontal, "rasterXShader");
    loadFilterShader(vertical, "rasterYShader");
    loadFilterShader(randomHorizontal, "rasterRandomXShader");
    loadFilterShader(randomVertical, "rasterRandomYShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

RasterFilter::CommonResource::~CommonResource() = default;

RasterFilter::RasterFilter() : EffectBase(L"ラスター", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
    filterObject = true;
}

RasterFilter::~RasterFilter() = default;

std::shared_ptr<EffectBase> RasterFilter::create()
{
    return std::make_shared<RasterFilter>();
}

void RasterFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void RasterFilter::shareResource(EffectBase& prototype)
{
    // Both instances then hold the same shaders and buffer; a prototype of another class throws
    // std::bad_cast.
    common = dynamic_cast<RasterFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> RasterFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                 std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t a = EffectItemNumber::roundToUnit(width.getValue(context));
    const std::int32_t b = EffectItemNumber::roundToUnit(height.getValue(context));
    // A wavelength that rounds to 0 would be a divisor further down, so it must leave here; an
    // amplitude of 0 would shift nothing.
    if (a <= 0 || b <= 0) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::RasterFilter::filterVideo");
    const bool down = vertical.value;
    const std::uint32_t w = image->width;
    const std::uint32_t h = image->height;
    const auto grown = static_cast<std::uint32_t>(2 * a);
    // Only the side along the shift grows, by the amplitude at both ends: 640x480 with amplitude
    // 100 becomes 840x480, or 640x680 for columns. A frame buffer keeps its size.
    const std::uint32_t outWidth = context.frameBuffer || down ? w : w + grown;
    const std::uint32_t outHeight = context.frameBuffer || !down ? h : h + grown;
    // The wave moves by "周期" wavelengths a second with its phase 0 on the middle line; the added
    // whole wavelengths keep the argument positive.
    const std::uint32_t across = down ? w : h;
    const auto range = static_cast<std::uint32_t>(b);
    CommonResource::Constant constant{};
    constant.type = randomAmplitude.value ? 1 : 0;
    // Without the added margin on a frame buffer, the shader is given the amplitude as an offset
    // instead.
    constant.offset = context.frameBuffer ? a : 0;
    constant.length = static_cast<float>(a);
    constant.cycle = static_cast<float>(localSeconds(context) * (cycle.getValue(context) * b)
                                        + static_cast<double>(across / range + 1) * b - across * 0.5);
    constant.PI2divideRange = static_cast<float>(2.0 * std::numbers::pi / b);
    constant.divideRange = static_cast<float>(1.0 / b);
    auto out = std::make_unique<Media::ResourceBuffer>(outWidth, outHeight);
    if (randomAmplitude.value) {
        auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
        requireFilterResource(resources, "Effect::RasterFilter::filterVideo");
        // The local shared pointer keeps the noise texture alive until the pass has been issued.
        const std::shared_ptr<Media::ResourceBuffer> noise = resources->smoothNoiseTexture.get();
        constantPass(*out, down ? common->randomVertical : common->randomHorizontal, common->constant0, &constant,
                     *image, noise.get());
    } else {
        constantPass(*out, down ? common->vertical : common->horizontal, common->constant0, &constant, *image);
    }
    // The reference is to the caller's own pointer, so the source buffer is given up here and not
    // when the caller's variable ends.
    image.reset();
    return out;
}

}  // namespace Effect
