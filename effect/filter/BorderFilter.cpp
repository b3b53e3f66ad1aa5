/*
 * Draws an outline behind a picture and lays the picture over it. filterVideo reads the items, has
 * drawBorder make a larger target holding the outline, then blends the original on top. Up to
 * kDirectSize drawBorder works on the picture itself, helped by a coarse tile map; above that it
 * samples a reduced copy, so that the number of taps stays bounded. Both roads fill one constant
 * struct that lives in the shared resource, so filling and drawing belong together. The remaining
 * methods pass scene, preload and file drop questions to the pattern item.
 */
#include "effect/filter/BorderFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", true}, {"filterVideo", true}, {"usesReferenceScene", true}, {"getReferenceSceneTime", true},
    {"getReferenceSceneIndex", true}, {"acceptsFileExtension", true}
};
constexpr OperationTable kOperations{"Effect::BorderFilter", kRows};

// Premultiplied over.
constexpr std::size_t kBlendOver = 0;
// Linear filtering, transparent black outside.
constexpr std::size_t kSamplerBorder = 0;
// Source texels a side of a tile of the outline, as BorderKernel.hlsli has it.
constexpr std::uint32_t kTile = 16;

// The sum of the direct kernel's weights, reckoned as the shader reckons each.
float weightSumOf(std::int32_t range, float inverseRange)
{
    float sum = 0.0f;
    for (std::int32_t j = -range; j <= range; ++j) {
        for (std::int32_t i = -range; i <= range; ++i) {
            // The weight falls with distance and reaches 0 at range + 1. The centre gets 1 +
            // inverseRange, above 1, because its distance term is -1. For range 1 the weights are
            // 2 at the centre, 1 at the four sides and about 0.586 at the four corners, about 8.34
            // in all.
            const float w = 1.0f - std::min((std::sqrt(static_cast<float>(i * i + j * j)) - 1.0f) * inverseRange, 1.0f);
            // Corners of the square beyond the kernel's reach come out at 0 or below and must not
            // lower the sum.
            if (w > 0.0f) {
                sum += w;
            }
        }
    }
    return sum;
}

}  // namespace

// Four rows of 16 bytes, the unit of a constant buffer; the padding fills the last one. A new
// field has to keep that layout and match the shaders.
static_assert(sizeof(BorderFilter::CommonResource::Constant) == 64);

BorderFilter::CommonResource::CommonResource()
{
    loadFilterShader(direct, "borderShader");
    loadFilterShader(sampled, "borderSampleShader");
    loadFilterShader(directPattern, "borderPatternShader");
    loadFilterShader(sampledPattern, "borderPatternSampleShader");
    loadFilterShader(tiles, "borderTilesShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

BorderFilter::CommonResource::~CommonResource() = default;

BorderFilter::BorderFilter() : EffectBase(L"縁取り", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
    declareOperations(kOperations);
}

BorderFilter::~BorderFilter() = default;

std::shared_ptr<EffectBase> BorderFilter::create()
{
    return std::make_shared<BorderFilter>();
}

void BorderFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BorderFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<BorderFilter&>(prototype).common;
}

void BorderFilter::preInputVideo(Render::RenderVideoTargetObject& context)
{
    preloadPattern(pattern, context);
}

std::unique_ptr<Media::ResourceBuffer> BorderFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                 std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t s = EffectItemNumber::roundToUnit(size.getValue(context));
    // A size of 0 has no outline, and drawBorder must not be entered with it because it divides by
    // the size.
    if (s <= 0) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::BorderFilter::filterVideo");
    // Held here as a shared pointer so that the pattern outlives the draw, which gets only a raw
    // pointer.
    const std::shared_ptr<Media::ResourceBuffer> picture = patternImage(pattern, context);
    const std::int32_t b = EffectItemNumber::roundToUnit(blur.getValue(context));
    auto border = drawBorder(*image, s, b, color.getColor(&context), picture.get());
    // The target begins s pixels left of and above the picture, hence the negative offset. With s
    // = 5 a 100 x 50 picture gets a 110 x 60 target.
    const std::int32_t offset[2] = {-s, -s};
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    // Must follow drawBorder: the picture is blended over the outline already in the target, which
    // would otherwise cover it.
    sharedPass(*border, resources.set->copyOffsetShader, offset, sizeof offset, *image, nullptr,
               resources.blendStates.state(kBlendOver));
    image.reset();
    return border;
}

BorderFilter::Reduction BorderFilter::reductionOf(std::int32_t s)
{
    // The factor grows by one every kDirectSize. The radius equals s / m + 1 in whole numbers,
    // which never passes kDirectSize: s = 41 gives factor 2 and radius 21, s = 100 gives 3 and 34,
    // s = 500 gives 13 and 39.
    const std::int32_t m = s / kDirectSize + 1;
    return {m, (s + s / kDirectSize + 1) / m};
}

std::unique_ptr<Media::ResourceBuffer> BorderFilter::drawBorder(Media::ResourceBuffer& image, std::int32_t s,
                                                                std::int32_t b, const Media::ColorF& colour,
                                                                Media::ResourceBuffer* picture)
{
    requireFilterResource(common.get(), "Effect::BorderFilter::drawBorder");
    // Reckoned in 64 bits so that the sum cannot wrap before it is cut to kMaxSize.
    const std::int64_t grown = 2 * static_cast<std::int64_t>(s);
    auto out = std::make_unique<Media::ResourceBuffer>(
        static_cast<std::uint32_t>(std::min<std::int64_t>(image.width + grown, Media::ResourceBuffer::kMaxSize)),
        static_cast<std::uint32_t>(std::min<std::int64_t>(image.height + grown, Media::ResourceBuffer::kMaxSize)));
    // The struct keeps its values between draws. Only the direct road writes weightSum, and only
    // the sampled road writes step and ratio, so a shader that starts to read one of these on the
    // other road would get what an earlier draw left.
    CommonResource::Constant& c = common->constantData;
    c.color[0] = colour.r;
    c.color[1] = colour.g;
    c.color[2] = colour.b;
    c.color[3] = colour.a;
    auto& d3d = Media::Direct3DService::Get();
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    if (s <= kDirectSize) {
        const auto fs = static_cast<float>(s);
        c.range = s;
        c.inverseRange = 1.0f / fs;
        c.offset[0] = -fs;
        c.offset[1] = -fs;
        // The blur percentage as a distance in pixels plus 1, stored squared. With s = 5, b = 5
        // gives 1.25 and a limit of 1.5625, while b = 100 gives 6 and 36.
        const float reach = fs * static_cast<float>(b) / 100.0f + 1.0f;
        c.limit = reach * reach;
        c.weightSum = weightSumOf(s, c.inverseRange);
        // Most of a picture is all opaque or all clear around a pixel, where the kernel's sum is known.
        Media::ResourceBuffer tiles((image.width + kTile - 1) / kTile, (image.height + kTile - 1) / kTile,
                                    Platform::Gpu::kFormatRgba32Float, Media::ResourceBuffer::Overwritten{});
        // One group per 8 tiles a side, rounded up so that a partial group still runs: a picture
        // 100 texels wide has 7 tiles across and needs 1 group.
        computePass(tiles, common->tiles, common->constant0, &c, image, nullptr, (tiles.width + 7) / 8,
                    (tiles.height + 7) / 8);
        if (!tiles.shaderResourceView) {
            tiles.createShaderResourceView();
        }
        // Slot 2 is bound by hand, beside the picture and the pattern that constantPass is given.
        // The tile map must be computed before this draw.
        d3d.context->psSetShaderResource(2, tiles.shaderResourceView);
        constantPass(*out, picture ? common->directPattern : common->direct, common->constant0, &c, image, picture);
        // The tile map is a local that dies on return, so the slot is cleared rather than left
        // pointing at it.
        d3d.context->psSetShaderResource(2, nullptr);
        return out;
    }
    const Reduction reduction = reductionOf(s);
    auto reduced = reduceImage(image, reduction.factor);
    const auto o = static_cast<float>(reduction.radius);
    // The distance in source texels that the radius taps cover on one side, a little over s to
    // allow for the width of the reduced texels: s = 100 with factor 3 gives 104.
    const float reach = static_cast<float>(2 * (reduction.factor - 1) + s);
    const float inverseWidth = 1.0f / static_cast<float>(image.width);
    const float inverseHeight = 1.0f / static_cast<float>(image.height);
    c.range = reduction.radius;
    c.inverseRange = 1.0f / o;
    c.ratio[0] = inverseWidth;
    c.ratio[1] = inverseHeight;
    // Steps are fractions of the source picture, not of the reduced copy. For s = 100 one tap
    // moves 104 / 34, about 3.06 source texels.
    c.step[0] = reach * inverseWidth / o;
    c.step[1] = reach * inverseHeight / o;
    // Goes back by the outline's own width and then by o steps, the whole reach: for s = 100 that
    // is 100 + 104 = 204 source texels.
    c.offset[0] = -static_cast<float>(s) / static_cast<float>(image.width) - o * c.step[0];
    c.offset[1] = -static_cast<float>(s) / static_cast<float>(image.height) - o * c.step[1];
    // Same rule as on the direct road but counted in taps: radius 34 with b = 5 gives 2.7, squared
    // 7.29.
    const float limit = o * static_cast<float>(b) / 100.0f + 1.0f;
    c.limit = limit * limit;
    d3d.bindPixelSampler0(Resource::ShaderResources::get().samplerStates.state(kSamplerBorder));
    constantPass(*out, picture ? common->sampledPattern : common->sampled, common->constant0, &c, *reduced, picture);
    return out;
}

std::unique_ptr<Media::ResourceBuffer> BorderFilter::reduceImage(Media::ResourceBuffer& image, std::int32_t m)
{
    const auto t = static_cast<std::uint32_t>(m);
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    const std::int32_t stepOffset[2] = {m, 0};
    // Sizes round up so that leftover texels keep a place: 101 texels by 3 give 34. Height shrinks
    // first at full width, then replacePass consumes this intermediate to shrink the width.
    auto rows = std::make_unique<Media::ResourceBuffer>(image.width, (image.height + t - 1) / t);
    sharedPass(*rows, set.boxAverageYShader, stepOffset, sizeof stepOffset, image);
    return replacePass(std::move(rows), set.boxAverageXShader, stepOffset, sizeof stepOffset,
                       (image.width + t - 1) / t, (image.height + t - 1) / t);
}

bool BorderFilter::usesReferenceScene(Edit::Scene& scene)
{
    return pattern.usesScene(scene);
}

bool BorderFilter::getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time)
{
    // Needs no state of this filter's pattern; the scene and frame alone go to the item class.
    return EffectItemMediaFile::sceneTimeOf(scene, frame, time);
}

std::int32_t BorderFilter::getReferenceSceneIndex() const
{
    return pattern.sceneIndex();
}

bool BorderFilter::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return pattern.acceptsDrop(paths);
}

std::shared_ptr<Media::ResourceBuffer> BorderFilter::patternImage(EffectItemMediaFile& item,
                                                                  const Render::RenderVideoTargetObject& context)
{
    auto picture = item.getImage(context, true);
    // A pattern that cannot be produced leaves the colour.
    return picture && picture->width != 0 && picture->height != 0 ? picture : nullptr;
}

void BorderFilter::preloadPattern(EffectItemMediaFile& item, const Render::RenderVideoTargetObject& context)
{
    item.requestPreload(context, true);
}

}  // namespace Effect
