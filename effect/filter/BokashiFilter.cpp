/*
 * Blurs an image on the GPU with box averages, one axis at a time. The main route, blur, splits
 * its size into two radii per axis and runs both boxes in one compute pass; boxBlur runs a single
 * box per axis, and filterVideo wraps blur in an exponential and a logarithmic pass when light
 * strength is above zero. For wide blurs there is a cheaper route: reductionFor picks a cell size,
 * halveCells shrinks the picture, blurCells blurs the cells and overCells reads the results back
 * at full size. Shaders, constant buffers and their CPU copies sit in one CommonResource that
 * instances can share, so constants are filled just before each pass.
 */
#include "effect/filter/BokashiFilter.h"

#include <algorithm>
#include <cmath>

#include "core/Exception.h"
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

// The order is fixed by the index mode * 2 + vertical: mode 0 takes the Grow pair, 1 the Clear
// pair and 2 the Edge pair, X before Y. Mode 2 with a vertical pass gives 5, boxEdgeYSegment.
constexpr const char* kSegmentShaders[6] = {"boxGrowXSegment",  "boxGrowYSegment", "boxClearXSegment",
                                            "boxClearYSegment", "boxEdgeXSegment", "boxEdgeYSegment"};
// Must keep the same order as kSegmentShaders, since tentPass computes the same index.
constexpr const char* kTentShaders[6] = {"boxGrowXTent",  "boxGrowYTent", "boxClearXTent",
                                         "boxClearYTent", "boxEdgeXTent", "boxEdgeYTent"};
// Of the segment passes: lines side by side in a group.
constexpr std::uint32_t kSegmentLines = 64;

// Positions per thread, as the shader reckons them: priming a segment reads 2 radius taps, at most
// half a tap an output, and short segments keep enough groups for every thread.
std::uint32_t segmentLength(std::int32_t radius)
{
    // The two terms meet at radius 8. Radius 5 still gets 32 positions, while radius 20 gets 80
    // and spends 40 taps on priming, half a tap an output.
    return static_cast<std::uint32_t>(std::max(32, 4 * radius));
}

// A blur spanning at least this many cells a side keeps within about 1.3 of 255 of the blur of the pixels.
constexpr std::int32_t kCellsPerSize = 15;
// Reached from size 960 on, as 960 = 2 * 32 * 15; larger blurs just span more cells.
constexpr std::int32_t kMaxReduction = 64;
// The linear sampler that reads 0 beyond the texture.
constexpr std::size_t kSamplerBorder = 0;

// Of the passes of two boxes: priming reads 2a + 4b + 3 taps, under one tap an output.
std::uint32_t tentSegmentLength(std::int32_t a, std::int32_t b)
{
    // With a = b = 10 a segment is 80 long and priming reads 20 + 40 + 3 = 63 taps.
    return static_cast<std::uint32_t>(std::max(32, 4 * (a + b)));
}

// Folds each mode other than 1 and 2 into 0, so that mode * 2 + 1 stays inside the six-entry
// shader tables; 7 and -1 both become 0.
std::int32_t edgeMode(std::int32_t mode)
{
    return mode == 1 || mode == 2 ? mode : 0;
}

}  // namespace

// The loop relies on both name tables following the index order that axisPass and tentPass use.
// The buffers are sized here, and their contents are uploaded again for each pass.
BokashiFilter::CommonResource::CommonResource()
{
    for (int k = 0; k < 6; ++k) {
        loadFilterShader(segment[k], kSegmentShaders[k]);
        loadFilterShader(tent[k], kTentShaders[k]);
    }
    loadFilterShader(alphaTentY, "alphaGrowYTent");
    loadFilterShader(alphaTentX, "alphaGrowXTent");
    loadFilterShader(cellBox[0], "boxReducedX");
    loadFilterShader(cellBox[1], "boxReducedY");
    loadFilterShader(halve, "blurHalfReduce");
    loadFilterShader(cellsOver, "blurCellsOver");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
    Media::ConstantBufferCommon::create(tentConstant, nullptr, sizeof(TentConstant));
    Media::ConstantBufferCommon::create(cellConstant, nullptr, sizeof(CellConstant));
    Media::ConstantBufferCommon::create(overConstant, nullptr, sizeof(OverConstant));
}

// Releases the buffers first and then the shader groups, in the reverse of the order in which the
// constructor made them.
BokashiFilter::CommonResource::~CommonResource()
{
    overConstant.reset();
    cellConstant.reset();
    tentConstant.reset();
    constant0.reset();
    cellsOver.shader.reset();
    halve.shader.reset();
    for (auto& c : cellBox) {
        c.shader.reset();
    }
    alphaTentX.shader.reset();
    alphaTentY.shader.reset();
    for (auto& c : tent) {
        c.shader.reset();
    }
    for (auto& c : segment) {
        c.shader.reset();
    }
}

BokashiFilter::BokashiFilter() : EffectBase(L"ぼかし", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BokashiFilter::~BokashiFilter() = default;

// The new object loads no shaders itself; createResource or shareResource has to give it its
// common before a pass can run.
std::shared_ptr<EffectBase> BokashiFilter::create()
{
    return std::make_shared<BokashiFilter>();
}

void BokashiFilter::createResource()
{
    // Leaves common as it was, which is why the passes hand it to requireFilterResource before
    // using it.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BokashiFilter::shareResource(EffectBase& prototype)
{
    // The reference cast throws std::bad_cast if the prototype is another kind of effect.
    // Afterwards both instances write the same constant data, so a value stored there does not
    // outlive the next pass of either.
    common = dynamic_cast<BokashiFilter&>(prototype).common;
}

// Runs one compute shader from image into a new picture of width by height and consumes image. The
// caller works out the group counts, which must cover the whole output because its storage is not
// cleared beforehand.
std::unique_ptr<Media::ResourceBuffer> BokashiFilter::dispatchPass(
    std::unique_ptr<Media::ResourceBuffer>&& image, Media::ComputeShader& shader,
    const std::shared_ptr<Platform::Gpu::Buffer>& constants, const void* data, std::uint32_t width,
    std::uint32_t height, std::uint32_t groupsX, std::uint32_t groupsY)
{
    // Every line's segments cover it whole: no texel is read before the pass writes it.
    auto out = std::make_unique<Media::ResourceBuffer>(width, height, Media::Direct3DService::Get().pixelFormat,
                                                       Media::ResourceBuffer::Overwritten{});
    if (!image->shaderResourceView) {
        image->createShaderResourceView();
    }
    auto& d3d = Media::Direct3DService::Get();
    {
        // Upload, binding and dispatch stay within one scope, because the constant buffer belongs
        // to all instances sharing the resources.
        Platform::Gpu::ContextScope scope(*d3d.device);
        auto& context = *d3d.context;
        context.updateSubresource(constants, data);
        context.csSetConstantBuffer(0, constants);
        context.csSetShaderResource(0, image->shaderResourceView);
        d3d.setComputeUnorderedAccessView(0, *out);
        // Input and output are unbound on failure as well, so that an exception leaves neither
        // texture attached to the context.
        try {
            shader.dispatch(groupsX, groupsY, 1);
        } catch (...) {
            context.csSetShaderResource(0, nullptr);
            context.csSetUnorderedAccessView(0, nullptr);
            throw;
        }
        // The next pass usually reads this output. Direct3D does not let a texture be a shader
        // input while it is still bound for writing, so the slots are emptied first.
        context.csSetShaderResource(0, nullptr);
        context.csSetUnorderedAccessView(0, nullptr);
    }
    // The parameter is a reference, so this empties the caller's pointer too and frees the input
    // as soon as the pass has been issued.
    image.reset();
    return out;
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::boxPassCompute(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                                     Media::ComputeShader& shader, std::int32_t width,
                                                                     std::int32_t height, std::int32_t radius,
                                                                     std::uint32_t groupsX, std::uint32_t groupsY)
{
    // A box of radius 0 is one pixel wide and changes nothing, so the input goes back without a
    // pass.
    if (radius == 0) {
        return std::move(image);
    }
    // The last value is the weight of one tap: radius 3 covers 7 pixels and gives 1/7.
    common->constantData = {width, height, radius, 1.0f / static_cast<float>(2 * radius + 1)};
    return dispatchPass(std::move(image), shader, common->constant0, &common->constantData,
                        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), groupsX, groupsY);
}

// Runs one box along one axis. The mode must already have passed through edgeMode, as blur and
// boxBlur see to, because it indexes the shader table directly.
std::unique_ptr<Media::ResourceBuffer> BokashiFilter::axisPass(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                               std::int32_t mode, bool vertical, std::int32_t radius)
{
    if (radius == 0) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::BokashiFilter::blur");
    const int index = mode * 2 + (vertical ? 1 : 0);
    auto width = static_cast<std::int32_t>(image->width);
    auto height = static_cast<std::int32_t>(image->height);
    // Only mode 0 enlarges the picture, and only along the blurred axis: a width of 100 with
    // radius 5 becomes 110.
    if (mode == 0) {
        (vertical ? height : width) += 2 * radius;
    }
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    // Running sums cost the same at every radius: lines side by side across a group, segments of
    // them along the other axis.
    const std::uint32_t length = segmentLength(radius);
    // Both counts round up so that the last partial group is drawn too. A horizontal pass in mode
    // 2 over 1920 x 1080 with radius 20 takes 17 groups across the 1080 lines and 24 segments of
    // 80 along each. The count across lines goes first for either direction.
    const std::uint32_t across = ((vertical ? w : h) + kSegmentLines - 1) / kSegmentLines;
    const std::uint32_t along = ((vertical ? h : w) + length - 1) / length;
    return boxPassCompute(std::move(image), common->segment[index], width, height, radius, across, along);
}

// Applies the boxes of radius a and b along one axis in a single dispatch, which saves the
// intermediate picture that two axisPass calls would need.
std::unique_ptr<Media::ResourceBuffer> BokashiFilter::tentPass(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                               std::int32_t mode, bool vertical, std::int32_t a,
                                                               std::int32_t b)
{
    // With one radius 0 a single box remains, as for size 1, which splits into 1 and 0. The
    // axisPass call with the zero radius just returns its input.
    if (a == 0 || b == 0) {
        return axisPass(axisPass(std::move(image), mode, vertical, a), mode, vertical, b);
    }
    requireFilterResource(common.get(), "Effect::BokashiFilter::blur");
    const int index = mode * 2 + (vertical ? 1 : 0);
    auto width = static_cast<std::int32_t>(image->width);
    auto height = static_cast<std::int32_t>(image->height);
    // Each box widens the reach by its own radius, so radii 3 and 2 add 5 pixels on each side.
    if (mode == 0) {
        (vertical ? height : width) += 2 * (a + b);
    }
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    const std::uint32_t length = tentSegmentLength(a, b);
    const std::uint32_t across = ((vertical ? w : h) + kSegmentLines - 1) / kSegmentLines;
    const std::uint32_t along = ((vertical ? h : w) + length - 1) / length;
    // The weight is the product of both box weights, 1/35 for radii 3 and 2. Each factor is
    // converted before multiplying, so large radii cannot overflow the integer product.
    const float divide = 1.0f / (static_cast<float>(2 * a + 1) * static_cast<float>(2 * b + 1));
    common->tentData = {width, height, a, b, divide, {}};
    return dispatchPass(std::move(image), common->tent[index], common->tentConstant, &common->tentData, w, h, across,
                        along);
}

// Returns the horizontal size first, then the vertical. A positive aspect shortens the vertical
// blur and a negative one the horizontal, never both: size 20 with aspect 0.25 gives {20, 15},
// with -0.5 it gives {10, 20}.
std::array<std::int32_t, 2> BokashiFilter::axisSizes(std::int32_t size, float aspect)
{
    std::int32_t v = size;
    std::int32_t h = size;
    if (aspect > 0.0f) {
        v = static_cast<std::int32_t>((1.0f - aspect) * static_cast<float>(size));
        // An aspect above 1 would turn the size negative; it is held at 0, which switches that
        // axis off.
        v = v > 0 ? v : 0;
    } else if (aspect < 0.0f) {
        h = static_cast<std::int32_t>((1.0f + aspect) * static_cast<float>(size));
        h = h > 0 ? h : 0;
    }
    return {h, v};
}

// Each size is split into two radii that add up to it, the odd pixel going to the first: 5 becomes
// 3 and 2. In mode 0 the picture therefore grows by exactly that size on each side of the axis.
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
    mode = edgeMode(mode);
    // Each axis filters along itself only, so both boxes of one axis may run before the other axis's.
    image = tentPass(std::move(image), mode, true, va, vb);
    // Runs on the result of the vertical pass, so rows added there are blurred sideways as well.
    return tentPass(std::move(image), mode, false, ha, hb);
}

// Produces a single-channel float picture, grown by size on every side, and leaves image
// untouched. Size 0 takes no shortcut: both passes still run, with a weight of 1, so the result
// has the same format at any size.
std::unique_ptr<Media::ResourceBuffer> BokashiFilter::blurAlpha(Media::ResourceBuffer& image, std::int32_t size)
{
    requireFilterResource(common.get(), "Effect::BokashiFilter::blurAlpha");
    size = std::max(size, 0);
    const std::int32_t a = size - size / 2;
    const std::int32_t b = size / 2;
    const float divide = 1.0f / (static_cast<float>(2 * a + 1) * static_cast<float>(2 * b + 1));
    const std::uint32_t length = tentSegmentLength(a, b);
    const std::int32_t width = static_cast<std::int32_t>(image.width) + 2 * size;
    const std::int32_t height = static_cast<std::int32_t>(image.height) + 2 * size;
    auto& d3d = Media::Direct3DService::Get();
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    auto column = std::make_unique<Media::ResourceBuffer>(image.width, static_cast<std::uint32_t>(height),
                                                          Platform::Gpu::kFormatR32Float);
    // The first pass grows only the height; the width stays that of the image until the second
    // pass.
    common->tentData = {static_cast<std::int32_t>(image.width), height, a, b, divide, {}};
    computePass(*column, common->alphaTentY, common->tentConstant, &common->tentData, image, nullptr,
                (image.width + kSegmentLines - 1) / kSegmentLines, (column->height + length - 1) / length);
    auto out = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(width), column->height,
                                                       Platform::Gpu::kFormatR32Float);
    // The same structure serves both passes, so it may be refilled only after the first has been
    // issued.
    common->tentData = {width, height, a, b, divide, {}};
    computePass(*out, common->alphaTentX, common->tentConstant, &common->tentData, *column, nullptr,
                (out->height + kSegmentLines - 1) / kSegmentLines, (out->width + length - 1) / length);
    return out;
}

std::int32_t BokashiFilter::reductionFor(std::int32_t size)
{
    // Doubles while the blur would still span at least 15 cells of the doubled size. Size 100
    // passes 30 and 60 but not 120, so it gets 4, or 25 cells; sizes below 30 stay at 1.
    std::int32_t reduction = 1;
    while (reduction < kMaxReduction && size >= 2 * reduction * kCellsPerSize) {
        reduction *= 2;
    }
    return reduction;
}

// Each call doubles the number of pixels a cell spans, so two calls make a reduction of 4. Sizes
// round up to keep the last odd column or row: 5 becomes 3.
std::unique_ptr<Media::ResourceBuffer> BokashiFilter::halveCells(Media::ResourceBuffer& image)
{
    requireFilterResource(common.get(), "Effect::BokashiFilter::halveCells");
    auto out = std::make_unique<Media::ResourceBuffer>((image.width + 1) / 2, (image.height + 1) / 2,
                                                       Media::Direct3DService::Get().pixelFormat,
                                                       Media::ResourceBuffer::Overwritten{});
    common->halve.draw(*out, image, nullptr);
    return out;
}

// Does on reduced cells what blur does on pixels, with size still given in pixels of the full
// picture. The reduction must match how far cells were really shrunk, as both the box widths and
// the later placement depend on it.
BokashiFilter::CellBlur BokashiFilter::blurCells(Media::ResourceBuffer& cells, std::int32_t reduction,
                                                 std::int32_t size)
{
    requireFilterResource(common.get(), "Effect::BokashiFilter::blurCells");
    CellBlur result;
    result.reduction = reduction;
    Media::ResourceBuffer* source = &cells;
    for (const std::int32_t radius : {size - size / 2, size / 2}) {
        if (radius <= 0) {
            continue;
        }
        // A box of 2 radius + 1 pixels spans this many cells: whole ones and a part at each end.
        const double span = static_cast<double>(2 * radius + 1) / static_cast<double>(reduction);
        // Size 100 at reduction 4 has two radii of 50: each box spans 101 / 4 = 25.25 cells, so
        // range is 12, giving 25 whole cells, and each end adds a part of 0.125.
        const auto range = static_cast<std::int32_t>(std::floor((span - 1.0) / 2.0));
        // One more cell than range, to make room for the partly covered cell at each end.
        const std::int32_t grow = range + 1;
        for (const bool vertical : {true, false}) {
            const std::uint32_t width = source->width + (vertical ? 0 : 2 * static_cast<std::uint32_t>(grow));
            const std::uint32_t height = source->height + (vertical ? 2 * static_cast<std::uint32_t>(grow) : 0);
            auto out = std::make_unique<Media::ResourceBuffer>(width, height, Media::Direct3DService::Get().pixelFormat,
                                                               Media::ResourceBuffer::Overwritten{});
            common->cellData = {static_cast<std::int32_t>(width),
                                static_cast<std::int32_t>(height),
                                range,
                                grow,
                                static_cast<float>((span - static_cast<double>(2 * range + 1)) / 2.0),
                                static_cast<float>(1.0 / span),
                                {}};
            const std::uint32_t lines = vertical ? width : height;
            computePass(*out, common->cellBox[vertical ? 1 : 0], common->cellConstant, &common->cellData, *source,
                        nullptr, (lines + kSegmentLines - 1) / kSegmentLines, 1);
            // The old cells may be what source points to, so they are replaced only after the pass
            // reading them has been issued.
            result.cells = std::move(out);
            source = result.cells.get();
        }
        // Counted once per radius, since both axes grow alike. It is the margin on one side, in
        // cells: 13 + 13 = 26 for the example above.
        result.grown += grow;
    }
    // With no positive radius no pass ran. A copy keeps the result owning a texture, which
    // overCells dereferences without a check.
    if (!result.cells) {
        result.cells = cells.clone();
    }
    return result;
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::overCells(Media::ResourceBuffer& picture, std::uint32_t width,
                                                                 std::uint32_t height, std::int32_t x0, std::int32_t y0,
                                                                 const std::vector<CellBlur>& blurs)
{
    requireFilterResource(common.get(), "Effect::BokashiFilter::overCells");
    if (blurs.empty() || blurs.size() > kCellLayers) {
        throw System::makeException("Effect::BokashiFilter::overCells", "invalid parameter.");
    }
    // The centre of cell k lies at pixel d (k + 1/2) of the picture: a pixel centre p of target falls
    // (p - x0) / d + grown cells into the texture. A missing blur reads beyond its stand-in's cells.
    CommonResource::OverConstant constants{};
    for (std::size_t i = 0; i < kCellLayers; ++i) {
        float* r = constants.reading[i];
        if (i >= blurs.size()) {
            // The scale stays 0 from the initialisation, so each pixel gets the horizontal
            // coordinate -2, outside the texture, where the border sampler returns 0.
            r[2] = -2.0f;
            continue;
        }
        const auto d = static_cast<float>(blurs[i].reduction);
        const auto g = static_cast<float>(blurs[i].grown);
        const auto w = static_cast<float>(blurs[i].cells->width);
        const auto h = static_cast<float>(blurs[i].cells->height);
        // The first two values scale a pixel position to texture coordinates, the last two shift
        // it. With d = 4, w = 100, g = 26 and x0 = 10, pixel position 10 gives 10 / 400 + (26 -
        // 2.5) / 100 = 0.26, which is cell 26, just past the margin.
        r[0] = 1.0f / (d * w);
        r[1] = 1.0f / (d * h);
        r[2] = (g - static_cast<float>(x0) / d) / w;
        r[3] = (g - static_cast<float>(y0) / d) / h;
    }
    constants.origin[0] = x0;
    constants.origin[1] = y0;
    // Every pixel is written: the storage needs no clear.
    auto out = std::make_unique<Media::ResourceBuffer>(width, height, Media::Direct3DService::Get().pixelFormat,
                                                       Media::ResourceBuffer::Overwritten{});
    Media::ResourceBuffer* textures[1 + kCellLayers] = {&picture};
    for (std::size_t i = 0; i < kCellLayers; ++i) {
        // Slots without a blur of their own receive the last one, so that every slot has a texture
        // bound.
        textures[1 + i] = blurs[std::min(i, blurs.size() - 1)].cells.get();
    }
    auto& d3d = Media::Direct3DService::Get();
    // Held until the textures are unbound, since the sampler, constants and slots set below must
    // still be in place at the draw.
    Platform::Gpu::ContextScope scope(*d3d.device);
    auto& context = *d3d.context;
    d3d.bindPixelSampler0(Resource::ShaderResources::get().samplerStates.state(kSamplerBorder));
    context.updateSubresource(common->overConstant, &constants);
    for (std::uint32_t slot = 0; slot <= kCellLayers; ++slot) {
        if (!textures[slot]->shaderResourceView) {
            textures[slot]->createShaderResourceView();
        }
        context.psSetShaderResource(slot, textures[slot]->shaderResourceView);
    }
    const auto unbind = [&context] {
        for (std::uint32_t slot = 0; slot <= kCellLayers; ++slot) {
            context.psSetShaderResource(slot, nullptr);
        }
    };
    // The slots are cleared on both ways out, so the picture and the cells can be bound as targets
    // later.
    try {
        common->cellsOver.draw(*out, common->overConstant, nullptr);
    } catch (...) {
        unbind();
        throw;
    }
    unbind();
    return out;
}

// One box per axis, so the falloff is linear where the two boxes of blur give a smoother one. In
// mode 0 the picture grows by radius on every side.
std::unique_ptr<Media::ResourceBuffer> BokashiFilter::boxBlur(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                              std::int32_t radius, std::int32_t mode)
{
    if (radius == 0) {
        return std::move(image);
    }
    mode = edgeMode(mode);
    image = axisPass(std::move(image), mode, true, radius);
    image = axisPass(std::move(image), mode, false, radius);
    return std::move(image);
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                  std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t strength = EffectItemNumber::roundToUnit(lightStrength.getValue(context));
    // A fixed size, or a frame buffer as the picture, selects mode 2, which keeps the dimensions;
    // otherwise mode 0 lets the blur spread outwards.
    const std::int32_t mode = fixedSize.value || context.frameBuffer ? 2 : 0;
    const std::int32_t size = EffectItemNumber::roundToUnit(range.getValue(context));
    const auto ratio = static_cast<float>(aspect.getValue(context) * 0.01);
    // Strength 0 would give a base of 1, for which no logarithm exists, so the plain blur runs
    // without the two extra passes.
    if (strength <= 0) {
        return blur(std::move(image), size, ratio, mode);
    }
    // Averaged in the exponential domain, bright pixels dominate and highlights stay bright.
    const float base = 1.0f + 0.15f * static_cast<float>(strength);
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    // Strength 10 makes the base 2.5. The blur has to sit between this pass and the logarithmic
    // one, which brings the averages back to the ordinary range.
    image = replacePass(std::move(image), set.expShader, &base, sizeof base, image->width, image->height);
    image = blur(std::move(image), size, ratio, mode);
    // The logarithmic pass takes the reciprocal of the base, 0.4 for a base of 2.5.
    const float inverse = 1.0f / base;
    return replacePass(std::move(image), set.logShader, &inverse, sizeof inverse, image->width, image->height);
}

}  // namespace Effect
