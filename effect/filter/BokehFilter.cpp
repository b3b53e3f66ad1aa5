#include "effect/filter/BokehFilter.h"

#include <algorithm>

#include "core/Singleton.h"
#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"bokehBlur", true}, {"reduce", true}};
constexpr OperationTable kOperations{"Effect::BokehFilter", kRows};

// Kernels wider than this run on a reduced copy.
constexpr std::int32_t kFullKernel = 80;
constexpr std::size_t kSamplerBorder = 0;
constexpr std::size_t kSamplerClamp = 1;
// Texels a block of the row prefix sums, as LensBlock.hlsli has it: the float sums stay near the
// kernel's own, a bright run far along the row leaving its rounding out of a dark one.
constexpr std::uint32_t kPrefixBlock = 128;
static_assert(kPrefixBlock >= kFullKernel);

const Resource::FigureList* figureList()
{
    auto* service = System::Singleton<Resource::ResourceService>::getInstance();
    return service ? &service->figures : nullptr;
}

}  // namespace

BokehFilter::CommonResource::CommonResource()
{
    loadFilterShader(clear, "lensRunClearShader");
    loadFilterShader(edge, "lensRunEdgeShader");
    loadFilterShader(runs, "lensRunsShader");
    loadFilterShader(prefix, "lensPrefixShader");
    loadFilterShader(reduced, "lensReducedShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

BokehFilter::CommonResource::~CommonResource() = default;

BokehFilter::BokehFilter() : EffectBase(L"レンズブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BokehFilter::~BokehFilter() = default;

std::shared_ptr<EffectBase> BokehFilter::create()
{
    return std::make_shared<BokehFilter>();
}

void BokehFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BokehFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<BokehFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> BokehFilter::reduce(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                           std::int32_t factor)
{
    const auto t = static_cast<std::uint32_t>(factor);
    const std::uint32_t width = (image->width + t - 1) / t;
    const std::uint32_t height = (image->height + t - 1) / t;
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    const std::int32_t stepOffset[2] = {factor, 0};
    image = replacePass(std::move(image), set.boxAverageYShader, stepOffset, sizeof stepOffset, image->width, height);
    return replacePass(std::move(image), set.boxAverageXShader, stepOffset, sizeof stepOffset, width, height);
}

std::unique_ptr<Media::ResourceBuffer> BokehFilter::bokehBlur(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                              const Edit::Scene* scene, std::int32_t shape,
                                                              std::int32_t size, bool fixed)
{
    if (size == 0) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::BokehFilter::bokehBlur");
    const Resource::FigureList* figures = figureList();
    if (figures == nullptr) {
        return std::move(image);
    }
    const auto w = static_cast<float>(image->width);
    const auto h = static_cast<float>(image->height);
    const std::uint32_t outWidth = fixed ? image->width : image->width + 2 * static_cast<std::uint32_t>(size);
    const std::uint32_t outHeight = fixed ? image->height : image->height + 2 * static_cast<std::uint32_t>(size);
    const float ow = static_cast<float>(outWidth);
    const float oh = static_cast<float>(outHeight);
    const std::int32_t e = 2 * size + 1;
    Resource::FrameReference frame;
    if (scene != nullptr) {
        frame = {static_cast<std::uint32_t>(std::max(scene->width, 0)),
                 static_cast<std::uint32_t>(std::max(scene->height, 0))};
    }
    CommonResource::Constant constant{};
    Media::PixelShader* shader = fixed ? &common->edge : &common->clear;
    std::shared_ptr<Platform::Gpu::SamplerState> sampler;
    if (e <= kFullKernel) {
        constant.sampleNum = e;
        constant.offset[0] = 0.5f * (w - static_cast<float>(e) - ow);
        constant.offset[1] = 0.5f * (h + static_cast<float>(e) - oh);
    } else {
        const std::int32_t t = e / kFullKernel + 1;
        const std::int32_t taps = (t + e) / t;
        const auto tf = static_cast<float>(t);
        constant.sampleNum = taps;
        constant.ratio[0] = 1.0f / w;
        constant.ratio[1] = 1.0f / h;
        constant.step[0] = tf / w;
        constant.step[1] = tf / h;
        constant.offset[0] = (w - ow) / 2.0f / w - static_cast<float>(taps - 1) * tf / w / 2.0f;
        constant.offset[1] = static_cast<float>(taps + 1) * tf / h / 2.0f + (h - oh) / 2.0f / h;
        shader = &common->reduced;
        sampler = Resource::ShaderResources::get().samplerStates.state(fixed ? kSamplerClamp : kSamplerBorder);
    }
    const auto side = static_cast<std::uint32_t>(constant.sampleNum);
    // Opaque black filled: the kernel's alpha weighs each tap.
    auto kernel = figures->createFigure(shape, frame, side, side, {0.0f, 0.0f, 0.0f, 1.0f}, 65536.0f, false);
    if (!kernel) {
        return std::move(image);
    }
    if (sampler) {
        image = reduce(std::move(image), e / kFullKernel + 1);
    }
    auto out = std::make_unique<Media::ResourceBuffer>(outWidth, outHeight);
    auto& d3d = Media::Direct3DService::Get();
    if (!sampler) {
        // A kernel row's run of one weight costs a few reads whatever its length.
        Media::ResourceBuffer runs(side + 1, side, Platform::Gpu::kFormatRgba32Float,
                                   Media::ResourceBuffer::Overwritten{});
        common->constantData = constant;
        computePass(runs, common->runs, common->constant0, &common->constantData, *kernel, nullptr,
                    (side + 63) / 64, 1);
        const std::uint32_t blocks = (image->width + kPrefixBlock - 1) / kPrefixBlock;
        Media::ResourceBuffer prefix(blocks * (kPrefixBlock + 1), image->height, Platform::Gpu::kFormatRgba32Float,
                                     Media::ResourceBuffer::Overwritten{});
        computePass(prefix, common->prefix, common->constant0, &common->constantData, *image, nullptr,
                    (image->height + 63) / 64, 1);
        for (Media::ResourceBuffer* table : {&runs, &prefix}) {
            if (!table->shaderResourceView) {
                table->createShaderResourceView();
            }
        }
        Platform::Gpu::ContextScope scope(*d3d.device);
        common->constantData = constant;
        d3d.context->updateSubresource(common->constant0, &common->constantData);
        d3d.context->psSetConstantBuffer(0, common->constant0);
        d3d.context->psSetShaderResource(2, runs.shaderResourceView);
        shader->draw(*out, *image, prefix, nullptr);
        d3d.context->psSetShaderResource(2, nullptr);
        return out;
    }
    {
        // The class's constants are shared by every instance: written and drawn inside one scope.
        Platform::Gpu::ContextScope scope(*d3d.device);
        common->constantData = constant;
        d3d.context->updateSubresource(common->constant0, &common->constantData);
        d3d.context->psSetConstantBuffer(0, common->constant0);
        if (sampler) {
            d3d.bindPixelSampler0(sampler);
        }
        shader->draw(*out, *image, *kernel, nullptr);
    }
    return out;
}

std::unique_ptr<Media::ResourceBuffer> BokehFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const Resource::FigureList* figures = figureList();
    const std::int32_t figure = shape.value;
    // A figure that is gone (a removed file, a project from elsewhere) gives no kernel to read.
    if (figures == nullptr || figure < 0 || static_cast<std::size_t>(figure) >= figures->entries.size()) {
        return std::move(image);
    }
    const float base = 1.0f + 0.15f * static_cast<float>(lightStrength.getValue(context));
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    image = replacePass(std::move(image), set.expShader, &base, sizeof base, image->width, image->height);
    const bool fixed = fixedSize.value || context.frameBuffer;
    const std::int32_t size = EffectItemNumber::roundToUnit(range.getValue(context));
    image = bokehBlur(std::move(image), context.scene, figure, size, fixed);
    const float inverse = 1.0f / base;
    return replacePass(std::move(image), set.logShader, &inverse, sizeof inverse, image->width, image->height);
}

}  // namespace Effect
