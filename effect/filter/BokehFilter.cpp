#include "effect/filter/BokehFilter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/CpuAccessBuffer.h"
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
// Texels a block of the row prefix sums starts apart and the sums it holds, as LensBlock.hlsli has
// them: the float sums stay near the kernel's own, a bright run far along the row leaving its
// rounding out of a dark one.
constexpr std::uint32_t kPrefixBlock = 128;
constexpr std::uint32_t kPrefixSpan = kPrefixBlock + 80;
static_assert(kPrefixSpan - kPrefixBlock >= static_cast<std::uint32_t>(kFullKernel));
// A run's place in the pieces' list: row + kPlaceColumn x first column + kPlaceEnd x column past it;
// a single tap's offset: column + kPlaceColumn x row.
constexpr std::int32_t kPlaceColumn = 128;
constexpr std::int32_t kPlaceEnd = 16384;
static_assert(kPlaceColumn >= kFullKernel && kPlaceEnd >= kPlaceColumn * kPlaceColumn);

// The kernel's pieces, as lensPieces.ps reads them: runs two a vector, then pairs of single taps.
struct Pieces {
    std::vector<std::array<float, 4>> vectors;
    std::int32_t runs = 0;
    std::int32_t pairs = 0;
    double total = 0.0;
};

// Each kernel row split into runs of one alpha: a run of three or more taps is read from the prefix
// sums, shorter ones tap by tap. Row j lies side - 1 - j rows below the padded pixel's top tap.
Pieces piecesOf(const std::uint8_t* alpha, std::uint32_t rowPitch, std::int32_t side)
{
    Pieces pieces;
    std::vector<std::pair<float, float>> runs;
    std::vector<std::pair<float, float>> taps;
    for (std::int32_t j = 0; j < side; ++j) {
        const auto* row = reinterpret_cast<const float*>(alpha + static_cast<std::size_t>(j) * rowPitch);
        const std::int32_t dy = side - 1 - j;
        std::int32_t i = 0;
        while (i < side) {
            const float weight = row[4 * i + 3];
            std::int32_t end = i + 1;
            while (end < side && row[4 * end + 3] == weight) {
                ++end;
            }
            if (weight != 0.0f) {
                pieces.total += static_cast<double>(weight) * (end - i);
                if (end - i >= 3) {
                    runs.emplace_back(static_cast<float>(dy + kPlaceColumn * i + kPlaceEnd * end), weight);
                } else {
                    for (std::int32_t k = i; k < end; ++k) {
                        taps.emplace_back(static_cast<float>(k + kPlaceColumn * dy), weight);
                    }
                }
            }
            i = end;
        }
    }
    pieces.runs = static_cast<std::int32_t>(runs.size());
    // The odd one out pairs with an empty piece: a run of no columns, a tap of no weight.
    for (auto* list : {&runs, &taps}) {
        if (list->size() % 2 != 0) {
            list->emplace_back(0.0f, 0.0f);
        }
        for (std::size_t k = 0; k < list->size(); k += 2) {
            const auto& first = (*list)[k];
            const auto& second = (*list)[k + 1];
            pieces.vectors.push_back({first.first, first.second, second.first, second.second});
        }
    }
    pieces.pairs = static_cast<std::int32_t>(taps.size() / 2);
    return pieces;
}

// The pieces shader written out for one kernel: every piece a statement with its offsets and weight
// as literals, summed in the list's order. The software renderer then spends nothing on walking the
// list, reading it from the constants and taking its places apart.
std::string writtenSource(const Pieces& pieces)
{
    std::string text = R"(Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
cbuffer constant0 : register(b0)
{
    float totalInverse;
    float baseInverse;
};

float4 runSum(int2 p, int row, int first, int end)
{
    int y = p.y + row;
    int a = p.x + first;
    int shift = (a / )" + std::to_string(kPrefixBlock) + ") * " + std::to_string(kPrefixSpan - kPrefixBlock) + R"(;
    return texture1.Load(int3(shift + p.x + end, y, 0)) - texture1.Load(int3(shift + a, y, 0));
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = int2(pos.xy);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
)";
    char line[160];
    const std::size_t runVectors = static_cast<std::size_t>((pieces.runs + 1) / 2);
    for (std::size_t k = 0; k < pieces.vectors.size(); ++k) {
        const auto& v = pieces.vectors[k];
        for (const std::size_t half : {0u, 2u}) {
            const auto place = static_cast<std::int32_t>(v[half]);
            const float weight = v[half + 1];
            if (weight == 0.0f) {
                continue;
            }
            if (k < runVectors) {
                std::snprintf(line, sizeof line, "    sum += %.9e * runSum(p, %d, %d, %d);\n", weight,
                              place % kPlaceColumn, place / kPlaceColumn % kPlaceColumn, place / kPlaceEnd);
            } else {
                std::snprintf(line, sizeof line, "    sum += %.9e * texture0.Load(int3(p.x + %d, p.y + %d, 0));\n",
                              weight, place % kPlaceColumn, place / kPlaceColumn);
            }
            text += line;
        }
    }
    text += R"(    float4 mean = sum * totalInverse;
    float3 back = max((log(mean.rgb) - 1.0) * baseInverse, 0.0);
    return float4(baseInverse > 0.0 ? back : mean.rgb, mean.a);
}
)";
    return text;
}

// The shader written for the kernel of these pieces, or null for the list's own shader.
Media::PixelShader* writtenShader(BokehFilter::CommonResource& common, const Pieces& pieces)
{
    if (pieces.vectors.size() > BokehFilter::CommonResource::kWrittenPieces) {
        return nullptr;
    }
    std::vector<float> key{static_cast<float>(pieces.runs), static_cast<float>(pieces.pairs)};
    for (const auto& v : pieces.vectors) {
        key.insert(key.end(), v.begin(), v.end());
    }
    auto& written = common.written;
    auto found = written.find(key);
    if (found == written.end()) {
        // Met once: not written yet, so that a kernel that changes from frame to frame costs no
        // compiling.
        if (written.size() >= BokehFilter::CommonResource::kWrittenKernels) {
            written.clear();
        }
        written.emplace(std::move(key), nullptr);
        return nullptr;
    }
    if (!found->second) {
        auto shader = std::make_unique<Media::PixelShader>();
        shader->compile("lensWritten", writtenSource(pieces).c_str(), "main");
        found->second = std::move(shader);
    }
    return found->second.get();
}

const Resource::FigureList* figureList()
{
    auto* service = System::Singleton<Resource::ResourceService>::getInstance();
    return service ? &service->figures : nullptr;
}

}  // namespace

BokehFilter::CommonResource::CommonResource()
{
    loadFilterShader(clear, "lensDirectClearShader");
    loadFilterShader(edge, "lensDirectEdgeShader");
    loadFilterShader(reduced, "lensReducedShader");
    loadFilterShader(pad, "lensPadShader");
    loadFilterShader(pieces, "lensPiecesShader");
    loadFilterShader(prefix, "lensPrefixShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
    Media::ConstantBufferCommon::create(pieceConstant, nullptr, sizeof(PieceConstant));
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

std::unique_ptr<Media::ResourceBuffer> BokehFilter::drawKernel(const Edit::Scene* scene, std::int32_t shape,
                                                               std::uint32_t side)
{
    const Resource::FigureList* figures = figureList();
    if (figures == nullptr) {
        return nullptr;
    }
    Resource::FrameReference frame;
    if (scene != nullptr) {
        frame = {static_cast<std::uint32_t>(std::max(scene->width, 0)),
                 static_cast<std::uint32_t>(std::max(scene->height, 0))};
    }
    // Opaque black filled: the kernel's alpha weighs each tap.
    return figures->createFigure(shape, frame, side, side, {0.0f, 0.0f, 0.0f, 1.0f}, 65536.0f, false);
}

std::unique_ptr<Media::ResourceBuffer> BokehFilter::pieceBlur(Media::ResourceBuffer& image,
                                                              Media::ResourceBuffer& kernel, std::int32_t size,
                                                              bool fixed, float base)
{
    const auto a = static_cast<std::uint64_t>(size);
    const auto e = static_cast<std::uint32_t>(2 * size + 1);
    // Every tap of the output lands in the picture grown by the margin on each side.
    const std::uint64_t margin = fixed ? a : 2 * a;
    const std::uint64_t paddedWidth = image.width + 2 * margin;
    const std::uint64_t paddedHeight = image.height + 2 * margin;
    const std::uint64_t blocks = (paddedWidth + kPrefixBlock - 1) / kPrefixBlock;
    const std::uint64_t limit = Media::ResourceBuffer::kMaxSize;
    if (paddedWidth > limit || paddedHeight > limit || blocks * kPrefixSpan > limit || kernel.width < e
        || kernel.height < e) {
        return nullptr;
    }
    const auto outWidth = static_cast<std::uint32_t>(fixed ? image.width : image.width + 2 * a);
    const auto outHeight = static_cast<std::uint32_t>(fixed ? image.height : image.height + 2 * a);
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    auto& d3d = Media::Direct3DService::Get();

    // The kernel's alpha on the CPU: its pieces are the same for every pixel.
    Media::ResourceBuffer weights(e, e, Platform::Gpu::kFormatRgba32Float, Media::ResourceBuffer::Overwritten{});
    sharedPass(weights, set.copyShader, nullptr, 0, kernel);
    Pieces pieces;
    {
        Platform::Gpu::ContextScope scope(*d3d.device);
        Media::CpuAccessBuffer staging(e, e, Platform::Gpu::kFormatRgba32Float);
        staging.copyFrom(weights.texture);
        Media::CpuAccessBuffer::MapScope mapped(staging);
        pieces = piecesOf(mapped.data(), mapped.rowPitch(), static_cast<std::int32_t>(e));
    }
    if (pieces.vectors.size() > CommonResource::kPieces) {
        return nullptr;
    }
    // In single floats: the software renderer reads each tap without converting it from half ones.
    Media::ResourceBuffer padded(static_cast<std::uint32_t>(paddedWidth), static_cast<std::uint32_t>(paddedHeight),
                                 Platform::Gpu::kFormatRgba32Float, Media::ResourceBuffer::Overwritten{});
    const struct {
        std::int32_t margin;
        std::int32_t clampEdge;
        float base;
    } padConstant{static_cast<std::int32_t>(margin), fixed ? 1 : 0, base};
    sharedPass(padded, common->pad, &padConstant, sizeof padConstant, image);
    Media::ResourceBuffer prefix(static_cast<std::uint32_t>(blocks * kPrefixSpan), padded.height,
                                 Platform::Gpu::kFormatRgba32Float, Media::ResourceBuffer::Overwritten{});
    computePass(prefix, common->prefix, common->constant0, &common->constantData, padded, nullptr,
                (padded.height + 63) / 64, static_cast<std::uint32_t>(blocks));
    if (!prefix.shaderResourceView) {
        prefix.createShaderResourceView();
    }

    auto out = std::make_unique<Media::ResourceBuffer>(outWidth, outHeight);
    const float totalInverse = pieces.total > 0.0 ? static_cast<float>(1.0 / pieces.total) : 0.0f;
    const float baseInverse = base > 0.0f ? 1.0f / base : 0.0f;
    if (Media::PixelShader* shader = writtenShader(*common, pieces)) {
        const float constant[2] = {totalInverse, baseInverse};
        sharedPass(*out, *shader, constant, sizeof constant, padded, &prefix);
        return out;
    }
    Platform::Gpu::ContextScope scope(*d3d.device);
    CommonResource::PieceConstant& data = common->pieceData;
    data.runCount = pieces.runs;
    data.pairCount = pieces.pairs;
    data.totalInverse = totalInverse;
    data.baseInverse = baseInverse;
    std::memcpy(data.pieces, pieces.vectors.data(), pieces.vectors.size() * sizeof(pieces.vectors[0]));
    d3d.context->updateSubresource(common->pieceConstant, &data);
    d3d.context->psSetConstantBuffer(0, common->pieceConstant);
    common->pieces.draw(*out, padded, prefix, nullptr);
    return out;
}

std::unique_ptr<Media::ResourceBuffer> BokehFilter::bokehBlur(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                              const Edit::Scene* scene, std::int32_t shape,
                                                              std::int32_t size, bool fixed)
{
    if (size == 0) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::BokehFilter::bokehBlur");
    const auto w = static_cast<float>(image->width);
    const auto h = static_cast<float>(image->height);
    const std::uint32_t outWidth = fixed ? image->width : image->width + 2 * static_cast<std::uint32_t>(size);
    const std::uint32_t outHeight = fixed ? image->height : image->height + 2 * static_cast<std::uint32_t>(size);
    const float ow = static_cast<float>(outWidth);
    const float oh = static_cast<float>(outHeight);
    const std::int32_t e = 2 * size + 1;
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
    auto kernel = drawKernel(scene, shape, static_cast<std::uint32_t>(constant.sampleNum));
    if (!kernel) {
        return std::move(image);
    }
    // The class's constants are shared by every instance: the pieces' pass writes them again.
    common->constantData = constant;
    if (!sampler) {
        if (auto out = pieceBlur(*image, *kernel, size, fixed, 0.0f)) {
            return out;
        }
    } else {
        image = reduce(std::move(image), e / kFullKernel + 1);
    }
    auto out = std::make_unique<Media::ResourceBuffer>(outWidth, outHeight);
    auto& d3d = Media::Direct3DService::Get();
    {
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
    const bool fixed = fixedSize.value || context.frameBuffer;
    const std::int32_t size = EffectItemNumber::roundToUnit(range.getValue(context));
    const std::int32_t e = 2 * size + 1;
    if (size > 0 && e <= kFullKernel) {
        requireFilterResource(common.get(), "Effect::BokehFilter::filterVideo");
        // The exponential pair taken in the blur's own passes: two passes over the frame fewer.
        if (auto kernel = drawKernel(context.scene, figure, static_cast<std::uint32_t>(e))) {
            common->constantData = {};
            common->constantData.sampleNum = e;
            if (auto out = pieceBlur(*image, *kernel, size, fixed, base)) {
                return out;
            }
        }
    }
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    image = replacePass(std::move(image), set.expShader, &base, sizeof base, image->width, image->height);
    image = bokehBlur(std::move(image), context.scene, figure, size, fixed);
    const float inverse = 1.0f / base;
    return replacePass(std::move(image), set.logShader, &inverse, sizeof inverse, image->width, image->height);
}

}  // namespace Effect
