/*
 * Resamples an image to a new size, given either in percent or in pixels. filterVideo reduces both
 * forms to one factor per axis, settles the cases that need no drawing, and then either takes the
 * nearest texels in a single draw or runs resamplePass once for each axis that changes. The
 * shaders come from the common shader set, so the class holds no resources of its own and has no
 * setup step.
 */
#include "effect/filter/ResizeFilter.h"

#include <cmath>

#include "effect/OperationTable.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::ResizeFilter", kRows};

// Point filtering, clamped: "補間なし" takes the nearest texel.
constexpr std::size_t kSamplerPointClamp = 6;

// Halves away from zero, in 64 bits so that no size overflows before it is checked.
std::int64_t roundedSize(float scale, std::uint32_t size)
{
    return std::llround(static_cast<double>(scale * static_cast<float>(size)));
}

// One resampling pass of the axis into a new width x height buffer; the shared constants
// and the draw stay in one scope.
std::unique_ptr<Media::ResourceBuffer> resamplePass(Media::ResourceBuffer& source, bool horizontal, float scale,
                                                    std::uint32_t width, std::uint32_t height)
{
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    // Each axis has one shader for enlarging and one for shrinking; a factor of exactly 1 does not
    // get here, because filterVideo skips that axis.
    Media::PixelShader& shader = horizontal ? (scale > 1.0f ? set.stretchXShader : set.shrinkXShader)
                                            : (scale > 1.0f ? set.stretchYShader : set.shrinkYShader);
    auto out = std::make_unique<Media::ResourceBuffer>(width, height);
    Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
    shader.drawResamplePass(*out, source, scale, horizontal ? source.width : source.height);
    return out;
}

}  // namespace

ResizeFilter::ResizeFilter() : EffectBase(L"リサイズ", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
}

ResizeFilter::~ResizeFilter() = default;

std::shared_ptr<EffectBase> ResizeFilter::create()
{
    return std::make_shared<ResizeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ResizeFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                 std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const double f = scale.getValue(context) * 0.01;
    double bx = x.getValue(context) * 0.01;
    double by = y.getValue(context) * 0.01;
    // Dividing by the image size turns pixels into a factor, and the overall scale still applies:
    // 320 pixels for a 640 wide image is 0.5, which a scale of 200 % brings back to 1.
    if (pixelSize.value) {
        bx = EffectItemNumber::roundToUnit(x.getValue(context)) / static_cast<double>(image->width);
        by = EffectItemNumber::roundToUnit(y.getValue(context)) / static_cast<double>(image->height);
    }
    const auto sx = static_cast<float>(f * bx);
    const auto sy = static_cast<float>(f * by);
    if (sx == 1.0f && sy == 1.0f) {
        return std::move(image);
    }
    if (sx <= 0.0f || sy <= 0.0f) {
        return nullptr;
    }
    const std::int64_t nw = roundedSize(sx, image->width);
    const std::int64_t nh = roundedSize(sy, image->height);
    // Checked while still 64 bits wide, since the narrowing below would cut off larger values; a
    // single pixel at 0.4 rounds to 0 and yields no image.
    if (nw < 1 || nh < 1 || nw > INT32_MAX || nh > INT32_MAX) {
        return nullptr;
    }
    const auto width = static_cast<std::uint32_t>(nw);
    const auto height = static_cast<std::uint32_t>(nh);
    if (noInterpolation.value) {
        Resource::ShaderResources& resources = Resource::ShaderResources::get();
        auto& d3d = Media::Direct3DService::Get();
        auto out = std::make_unique<Media::ResourceBuffer>(width, height);
        // The sampler is state of the device context, so binding and drawing belong in the same
        // scope.
        Platform::Gpu::ContextScope scope(*d3d.device);
        d3d.bindPixelSampler0(resources.samplerStates.state(kSamplerPointClamp));
        resources.set->sampleShader.draw(*out, *image, nullptr);
        return out;
    }
    // The second pass reads the result of the first, so the width is already final there: 640x480
    // at 0.5 and 2 goes to 320x480, then 320x960. The old buffer is released only after its pass
    // has been drawn.
    if (sx != 1.0f) {
        image = resamplePass(*image, true, sx, width, image->height);
    }
    if (sy != 1.0f) {
        image = resamplePass(*image, false, sy, width, height);
    }
    return std::move(image);
}

}  // namespace Effect
