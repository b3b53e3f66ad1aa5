#include "effect/filter/BokashiFilter.h"

#include <cstring>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"blur", true}, {"boxBlur", true}};
constexpr OperationTable kOperations{"Effect::BokashiFilter", kRows};

constexpr const char* kPixelShaders[6] = {"boxGrowXShader",  "boxGrowYShader", "boxClearXShader",
                                          "boxClearYShader", "boxEdgeXShader", "boxEdgeYShader"};
constexpr const char* kComputeShaders[6] = {"boxGrowXLine",  "boxGrowYLine", "boxClearXLine",
                                            "boxClearYLine", "boxEdgeXLine", "boxEdgeYLine"};
constexpr const char* kSegmentShaders[6] = {"boxGrowXSegment",  "boxGrowYSegment", "boxClearXSegment",
                                            "boxClearYSegment", "boxEdgeXSegment", "boxEdgeYSegment"};
// Of the segment passes: lines side by side in a group, positions per thread.
constexpr std::uint32_t kSegmentLines = 64;
constexpr std::uint32_t kSegmentLength = 32;
// Below the line passes' size, from this radius on the segment passes are the cheaper; at three
// taps a pixel reads no more than a segment's thread does per output.
constexpr std::int32_t kSegmentPixelRadius = 2;

std::int32_t edgeMode(std::int32_t mode)
{
    return mode == 1 || mode == 2 ? mode : 0;
}

}  // namespace

BokashiFilter::CommonResource::CommonResource()
{
    for (int k = 0; k < 6; ++k) {
        loadFilterShader(pixel[k], kPixelShaders[k]);
    }
    for (int k = 0; k < 6; ++k) {
        loadFilterShader(compute[k], kComputeShaders[k]);
    }
    for (int k = 0; k < 6; ++k) {
        loadFilterShader(segment[k], kSegmentShaders[k]);
    }
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

BokashiFilter::CommonResource::~CommonResource()
{
    constant0.reset();
    for (auto& c : segment) {
        c.shader.reset();
    }
    for (auto& c : compute) {
        c.shader.reset();
    }
    for (auto& p : pixel) {
        p.shader.reset();
    }
}

BokashiFilter::BokashiFilter() : EffectBase(L"ぼかし", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BokashiFilter::~BokashiFilter() = default;

std::shared_ptr<EffectBase> BokashiFilter::create()
{
    return std::make_shared<BokashiFilter>();
}

void BokashiFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BokashiFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<BokashiFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::boxPass(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                              Media::PixelShader& shader, std::int32_t width,
                                                              std::int32_t height, std::int32_t radius)
{
    if (radius == 0) {
        return std::move(image);
    }
    auto out = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(width),
                                                       static_cast<std::uint32_t>(height));
    auto& d3d = Media::Direct3DService::Get();
    {
        // The class's constants are shared by every caller: written and drawn inside one scope.
        Platform::Gpu::ContextScope scope(*d3d.device);
        common->constantData = {width, height, radius, 1.0f / static_cast<float>(2 * radius + 1)};
        d3d.context->updateSubresource(common->constant0, &common->constantData);
        shader.draw(*out, *image, common->constant0, nullptr);
    }
    image.reset();
    return out;
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::boxPassCompute(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                                     Media::ComputeShader& shader, std::int32_t width,
                                                                     std::int32_t height, std::int32_t radius,
                                                                     std::uint32_t groupsX, std::uint32_t groupsY)
{
    if (radius == 0) {
        return std::move(image);
    }
    auto out = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(width),
                                                       static_cast<std::uint32_t>(height));
    if (!image->shaderResourceView) {
        image->createShaderResourceView();
    }
    auto& d3d = Media::Direct3DService::Get();
    {
        Platform::Gpu::ContextScope scope(*d3d.device);
        auto& context = *d3d.context;
        common->constantData = {width, height, radius, 1.0f / static_cast<float>(2 * radius + 1)};
        context.updateSubresource(common->constant0, &common->constantData);
        context.csSetConstantBuffer(0, common->constant0);
        context.csSetShaderResource(0, image->shaderResourceView);
        d3d.setComputeUnorderedAccessView(0, *out);
        try {
            shader.dispatch(groupsX, groupsY, 1);
        } catch (...) {
            context.csSetShaderResource(0, nullptr);
            context.csSetUnorderedAccessView(0, nullptr);
            throw;
        }
        context.csSetShaderResource(0, nullptr);
        context.csSetUnorderedAccessView(0, nullptr);
    }
    image.reset();
    return out;
}

BokashiFilter::Path BokashiFilter::pathOf(bool lines, std::int32_t radius)
{
    if (lines) {
        return Path::Line;
    }
    // A segment's thread reads 2 radius + 2 x its length texels for its outputs, a pixel 2 radius + 1.
    return radius >= kSegmentPixelRadius ? Path::Segment : Path::Pixel;
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::axisPass(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                               bool lines, std::int32_t mode, bool vertical,
                                                               std::int32_t radius)
{
    if (radius == 0) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::BokashiFilter::blur");
    const int index = mode * 2 + (vertical ? 1 : 0);
    auto width = static_cast<std::int32_t>(image->width);
    auto height = static_cast<std::int32_t>(image->height);
    if (mode == 0) {
        (vertical ? height : width) += 2 * radius;
    }
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    switch (pathOf(lines, radius)) {
    case Path::Pixel:
        return boxPass(std::move(image), common->pixel[index], width, height, radius);
    case Path::Segment: {
        // Lines side by side across a group, segments of them along the other axis.
        const std::uint32_t across = ((vertical ? w : h) + kSegmentLines - 1) / kSegmentLines;
        const std::uint32_t along = ((vertical ? h : w) + kSegmentLength - 1) / kSegmentLength;
        return boxPassCompute(std::move(image), common->segment[index], width, height, radius, across, along);
    }
    case Path::Line:
        break;
    }
    // One thread per output column of a vertical pass, per output row of a horizontal one.
    return boxPassCompute(std::move(image), common->compute[index], width, height, radius, vertical ? w : 1u,
                          vertical ? 1u : h);
}

std::array<std::int32_t, 2> BokashiFilter::axisSizes(std::int32_t size, float aspect)
{
    std::int32_t v = size;
    std::int32_t h = size;
    if (aspect > 0.0f) {
        v = static_cast<std::int32_t>((1.0f - aspect) * static_cast<float>(size));
        v = v > 0 ? v : 0;
    } else if (aspect < 0.0f) {
        h = static_cast<std::int32_t>((1.0f + aspect) * static_cast<float>(size));
        h = h > 0 ? h : 0;
    }
    return {h, v};
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::blur(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                           std::int32_t size, float aspect, std::int32_t mode)
{
    if (size == 0) {
        return std::move(image);
    }
    const auto [h, v] = axisSizes(size, aspect);
    const std::int32_t va = v - v / 2;
    const std::int32_t vb = v / 2;
    const std::int32_t ha = h - h / 2;
    const std::int32_t hb = h / 2;
    const bool lines = v + h >= 200;
    mode = edgeMode(mode);
    image = axisPass(std::move(image), lines, mode, true, va);
    image = axisPass(std::move(image), lines, mode, false, ha);
    image = axisPass(std::move(image), lines, mode, true, vb);
    image = axisPass(std::move(image), lines, mode, false, hb);
    return std::move(image);
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::boxBlur(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                              std::int32_t radius, std::int32_t mode)
{
    if (radius == 0) {
        return std::move(image);
    }
    const bool lines = radius >= 200;
    mode = edgeMode(mode);
    image = axisPass(std::move(image), lines, mode, true, radius);
    image = axisPass(std::move(image), lines, mode, false, radius);
    return std::move(image);
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                  std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t strength = EffectItemNumber::roundToUnit(lightStrength.getValue(context));
    const std::int32_t mode = fixedSize.value || context.frameBuffer ? 2 : 0;
    const std::int32_t size = EffectItemNumber::roundToUnit(range.getValue(context));
    const auto ratio = static_cast<float>(aspect.getValue(context) * 0.01);
    if (strength <= 0) {
        return blur(std::move(image), size, ratio, mode);
    }
    // Averaged in the exponential domain, bright pixels dominate and highlights stay bright.
    const float base = 1.0f + 0.15f * static_cast<float>(strength);
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    image = replacePass(std::move(image), set.expShader, &base, sizeof base, image->width, image->height);
    image = blur(std::move(image), size, ratio, mode);
    const float inverse = 1.0f / base;
    return replacePass(std::move(image), set.logShader, &inverse, sizeof inverse, image->width, image->height);
}

}  // namespace Effect
