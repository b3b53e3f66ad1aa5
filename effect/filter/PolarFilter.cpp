/*
 * Bends an image into a disc with one shader pass. filterVideo turns the settings into radii,
 * angles and factors in a constant block, moves the placement centre to zero and draws into a new
 * square buffer. The shader and its constant buffer are made once by createResource and passed on
 * by shareResource, so one of the two has to run before filterVideo. Because instances then write
 * to the same constant data, the write and the draw share one context scope.
 */
#include "effect/filter/PolarFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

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
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::PolarFilter", kRows};

// Linear filtering, mirrored across (the seam of the columns), transparent black down.
constexpr std::size_t kSamplerMirrorAcross = 4;

}  // namespace

// Seven floats and one of padding fill two 16-byte constant registers; a changed field must keep
// the total and match the shader.
static_assert(sizeof(PolarFilter::CommonResource::Constant) == 32);

PolarFilter::CommonResource::CommonResource()
{
    loadFilterShader(polar, "polarShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

PolarFilter::CommonResource::~CommonResource() = default;

PolarFilter::PolarFilter() : EffectBase(L"極座標変換", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
}

PolarFilter::~PolarFilter() = default;

std::shared_ptr<EffectBase> PolarFilter::create()
{
    return std::make_shared<PolarFilter>();
}

void PolarFilter::createResource()
{
    // On this path common stays null, and filterVideo passes that null to requireFilterResource.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void PolarFilter::shareResource(EffectBase& prototype)
{
    // Copies the pointer, not the resource; a prototype of another class makes the reference cast
    // throw std::bad_cast.
    common = dynamic_cast<PolarFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> PolarFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::PolarFilter::filterVideo");
    constexpr double pi = std::numbers::pi;
    const double w = image->width;
    const double h = image->height;
    const double c = centerWidth.getValue(context);
    // The outer radius is the inner one plus a thickness of scale * (w + h) / pi. The scale
    // setting starts at 100 %, so r - c, the divisor for the swirl below, stays above zero.
    const double r = scale.getValue(context) / 100.0 * (w + h) / pi + c;
    double theta = rotation.getValue(context);
    // Lifts negative angles only: -450 becomes -90 and then 270, while 3600 stays as it is.
    while (theta < 0.0) {
        theta += 360.0;
    }
    const double pia = static_cast<float>(swirl.getValue(context)) * 2.0 * pi / (r - c);
    CommonResource::Constant constant{};
    constant.rsize = static_cast<float>(r);
    constant.offset = static_cast<float>(c);
    constant.pix = static_cast<float>(theta * 2.0 * pi / 360.0 + 3.5 * pi);
    constant.pia = static_cast<float>(pia);
    // The swirl can be negative, hence the absolute value; the result is capped at the image
    // width.
    constant.pio = static_cast<float>(std::min(std::abs(pia * w * 2.0 * std::numbers::sqrt2 / (2.0 * pi)), w));
    constant.kx = static_cast<float>(w / (2.0 * pi));
    constant.ky = static_cast<float>((h + c) / r);
    context.view.centre[0] = 0.0f;
    context.view.centre[1] = 0.0f;
    // The side is the disc's diameter rounded up, so r = 100.2 gives 201, capped at the largest
    // buffer size.
    const auto n = static_cast<std::uint32_t>(
        std::min(std::ceil(2.0 * r), static_cast<double>(Media::ResourceBuffer::kMaxSize)));
    auto out = std::make_unique<Media::ResourceBuffer>(n, n);
    auto& d3d = Media::Direct3DService::Get();
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    common->constantData = constant;
    d3d.bindPixelSampler0(Resource::ShaderResources::get().samplerStates.state(kSamplerMirrorAcross));
    constantPass(*out, common->polar, common->constant0, &common->constantData, *image);
    return out;
}

}  // namespace Effect
