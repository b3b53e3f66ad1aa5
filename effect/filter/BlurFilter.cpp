#include "effect/filter/BlurFilter.h"

#include <algorithm>
#include <cmath>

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
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"radialBlur", true}};
constexpr OperationTable kOperations{"Effect::BlurFilter", kRows};

constexpr std::int32_t kMaxSide = static_cast<std::int32_t>(Media::ResourceBuffer::kMaxSize);
// The table's sampler: linear, the last column repeated beyond the picture's reach.
constexpr std::size_t kSamplerClamp = 1;
// Below this length a segment reads few texels, and the table's rows part from them the most.
constexpr double kShortSegment = 32.0;
// Keeps a ray that runs along an axis off the texel boundary on the axis.
constexpr float kAxisNudge = 1.0f / 1024.0f;

}  // namespace

BlurFilter::CommonResource::CommonResource()
{
    loadFilterShader(radial, "radialBlurShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
    loadFilterShader(table, "radialTableShader");
    loadFilterShader(tableBlur, "radialTableBlurShader");
    loadFilterShader(mean, "radialMeanShader");
    loadFilterShader(meanBlur, "radialMeanBlurShader");
    loadFilterShader(shortRadial, "radialShortShader");
    Media::ConstantBufferCommon::create(tableConstant, nullptr, sizeof(TableConstant));
}

BlurFilter::CommonResource::~CommonResource() = default;

BlurFilter::BlurFilter() : EffectBase(L"放射ブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BlurFilter::~BlurFilter() = default;

std::shared_ptr<EffectBase> BlurFilter::create()
{
    return std::make_shared<BlurFilter>();
}

void BlurFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BlurFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<BlurFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> BlurFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const bool fixed = fixedSize.value || context.frameBuffer;
    auto out = radialBlur(*image, context.view.centre[0], context.view.centre[1],
                          static_cast<float>(range.getValue(context)), static_cast<float>(x.getValue(context)),
                          static_cast<float>(y.getValue(context)), fixed);
    image.reset();
    return out;
}

std::unique_ptr<Media::ResourceBuffer> BlurFilter::radialBlur(Media::ResourceBuffer& image, float& centerX,
                                                              float& centerY, float range, float x, float y,
                                                              bool fixed)
{
    if (range <= 0.0f) {
        return image.clone();
    }
    requireFilterResource(common.get(), "Effect::BlurFilter::radialBlur");
    const auto width = static_cast<std::int32_t>(image.width);
    const auto height = static_cast<std::int32_t>(image.height);
    const float cx = 0.5f * static_cast<float>(width) + x;
    const float cy = 0.5f * static_cast<float>(height) + y;
    const float k = 100.0f / (100.0f - range);
    // Truncated toward zero; a range near 100 would overflow, and no image grows that far anyway.
    const auto whole = [](float value) {
        return static_cast<std::int32_t>(std::clamp(value, -1e9f, 1e9f));
    };
    std::int32_t left = std::min(0, whole(cx - k * cx - 0.5f));
    std::int32_t top = std::min(0, whole(cy - k * cy - 0.5f));
    std::int32_t right = std::max(width, whole(cx - (cx - static_cast<float>(width)) * k + 0.5f));
    std::int32_t bottom = std::max(height, whole(cy - (cy - static_cast<float>(height)) * k + 0.5f));
    const std::int64_t growX = std::max<std::int64_t>(-std::int64_t{left}, std::int64_t{right} - width);
    const std::int64_t growY = std::max<std::int64_t>(-std::int64_t{top}, std::int64_t{bottom} - height);
    const double diagonal = std::hypot(static_cast<double>(std::min<std::int64_t>(growX, width)),
                                       static_cast<double>(std::min<std::int64_t>(growY, height)));
    const std::int32_t samples = std::max(10, static_cast<std::int32_t>(diagonal));
    if (fixed) {
        left = 0;
        top = 0;
        right = width;
        bottom = height;
    } else {
        right = static_cast<std::int32_t>(std::min<std::int64_t>(right, std::int64_t{left} + kMaxSide));
        bottom = static_cast<std::int32_t>(std::min<std::int64_t>(bottom, std::int64_t{top} + kMaxSide));
        // The centre of rotation and scaling stays on the same picture point.
        centerX -= 0.5f * static_cast<float>(right - width + left);
        centerY -= 0.5f * static_cast<float>(bottom - height + top);
    }
    auto& c = common->constantData;
    c = {samples, range * 0.01f / static_cast<float>(samples), {cx, cy},
         {static_cast<float>(left), static_cast<float>(top)}, {0.0f, 0.0f}};
    // Every pixel is drawn.
    auto out = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(right - left),
                                                       static_cast<std::uint32_t>(bottom - top),
                                                       Media::Direct3DService::Get().pixelFormat,
                                                       Media::ResourceBuffer::Overwritten{});
    if (static_cast<std::uint64_t>(samples) * out->width * out->height <= common->directReads) {
        constantPass(*out, common->radial, common->constant0, &c, image);
    } else {
        radialFromTable(*out, image);
    }
    return out;
}

void BlurFilter::radialFromTable(Media::ResourceBuffer& out, Media::ResourceBuffer& image)
{
    auto& c = common->constantData;
    const double cx = c.center[0];
    const double cy = c.center[1];
    // The farthest point a sample reads: a corner of the picture, whose first column and row also
    // take the positions from -1 on, as the integer parts toward zero do.
    double reach = 0.0;
    for (const double px : {-1.0, static_cast<double>(image.width)}) {
        for (const double py : {-1.0, static_cast<double>(image.height)}) {
            reach = std::max(reach, std::hypot(px - cx, py - cy));
        }
    }
    // Neighbouring rays at most about a pixel apart where they leave the picture: a step of the
    // place turns a ray by up to twice the angle, midway between the axes.
    const auto intervals =
        static_cast<std::uint32_t>(std::clamp(std::ceil(2.0 * reach), 1.0, kMaxSide / 4.0 - 1.0));
    const std::uint32_t rows = 4 * (intervals + 1);
    // The farthest pixel centre of the picture drawn.
    double farthest = 0.0;
    for (const double px : {0.5, static_cast<double>(out.width) - 0.5}) {
        for (const double py : {0.5, static_cast<double>(out.height) - 0.5}) {
            farthest = std::max(farthest, std::hypot(px + c.offset[0] - cx, py + c.offset[1] - cy));
        }
    }
    // The table of means: half the columns at most for the reach, the rest for the distance beyond.
    const double fineStep = std::max(1.0, reach / (kMaxSide / 2));
    const double fineColumns = std::ceil(reach / fineStep) + 1;
    // Beyond the reach only a segment's inner end, at a part b of the pixel's distance r (the outer
    // end at a), meets the picture: read between two columns a coarse step apart, the mean is off
    // by at most b x coarse / (4 (a - b) r) of a texel's value, kept to 1 / 500.
    const double outerPart = 1.0 + 0.5 * c.sampleStep;
    const double innerPart = 1.0 - (c.sampleNum - 0.5) * static_cast<double>(c.sampleStep);
    const double beyond = std::max(0.0, farthest - fineColumns * fineStep / outerPart);
    double coarse = std::max(fineStep, fineColumns * fineStep * (outerPart - innerPart) / (innerPart * 125.0));
    coarse = std::max(coarse, beyond / (kMaxSide - fineColumns - 3));
    const auto meanColumns = static_cast<std::uint32_t>(fineColumns + std::ceil(beyond / coarse)) + 2;
    // A mean costs the table about as much again as an integral; it saves the picture a read a pixel.
    const bool means = static_cast<double>(out.width) * out.height
                       > common->meanPixels * static_cast<double>(rows) * meanColumns;
    common->meanTable = means;
    const double step = means ? fineStep : std::max(1.0, reach / (kMaxSide - 2));
    const auto columns = means ? meanColumns : static_cast<std::uint32_t>(std::ceil(reach / step)) + 2;
    // The means are values of the picture, kept as precisely as it is; the integrals grow.
    Media::ResourceBuffer table(columns, rows,
                                means ? Media::Direct3DService::Get().pixelFormat : Platform::Gpu::kFormatRgba32Float,
                                Media::ResourceBuffer::Overwritten{});
    auto& t = common->tableData;
    t = {c.sampleNum,
         c.sampleStep,
         {c.center[0], c.center[1]},
         {c.offset[0], c.offset[1]},
         static_cast<float>(intervals),
         static_cast<float>(step),
         {1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows)},
         kAxisNudge,
         static_cast<float>(fineColumns),
         static_cast<float>(coarse),
         {0.0f, 0.0f, 0.0f}};
    computePass(table, means ? common->mean : common->table, common->tableConstant, &t, image, nullptr,
                (rows + 63) / 64, 1);
    if (!table.shaderResourceView) {
        table.createShaderResourceView();
    }
    auto& d3d = Media::Direct3DService::Get();
    {
        Platform::Gpu::ContextScope scope(*d3d.device);
        d3d.bindPixelSampler0(Resource::ShaderResources::get().samplerStates.state(kSamplerClamp));
        (means ? common->meanBlur : common->tableBlur).draw(out, table, common->tableConstant, nullptr);
    }
    // The square around the centre that holds every pixel whose segment is short.
    const double around = kShortSegment / (static_cast<double>(c.sampleNum - 1) * c.sampleStep);
    const auto edge = [](double value, std::uint32_t size) {
        return static_cast<std::uint32_t>(std::clamp(value, 0.0, static_cast<double>(size)));
    };
    const std::uint32_t x0 = edge(std::floor(cx - around - c.offset[0]), out.width);
    const std::uint32_t y0 = edge(std::floor(cy - around - c.offset[1]), out.height);
    const std::uint32_t x1 = edge(std::ceil(cx + around - c.offset[0]), out.width);
    const std::uint32_t y1 = edge(std::ceil(cy + around - c.offset[1]), out.height);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    Media::ResourceBuffer middle(x1 - x0, y1 - y0);
    CommonResource::Constant part = c;
    part.offset[0] += static_cast<float>(x0);
    part.offset[1] += static_cast<float>(y0);
    constantPass(middle, common->shortRadial, common->constant0, &part, image);
    Platform::Gpu::ContextScope scope(*d3d.device);
    const Platform::Gpu::Box box{0, 0, 0, middle.width, middle.height, 1};
    d3d.context->copySubresourceRegion(out.texture, x0, y0, middle.texture, &box);
}

}  // namespace Effect
