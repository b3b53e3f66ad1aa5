/*
 * Makes bright blurred copies of the frame and adds them back onto it. plan turns the two items
 * into a list of blur and add steps without using the GPU, and controlVideo carries the list out
 * on two work images. The shaders and the constant buffer live in a CommonResource that
 * createResource loads and shareResource passes on to other instances, so one of the two must have
 * run before controlVideo has something to draw.
 */
#include "effect/object/CameraLightBloom.h"

#include <algorithm>
#include <cmath>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"controlVideo", true}};
constexpr OperationTable kOperations{"Effect::CameraLightBloom", kRows};

constexpr std::size_t kBlendAddByFactor = 14;

// Uploaded byte for byte, so order and types must match what the box shaders read. The reserved
// floats fill it to 16 bytes, as Direct3D wants constant buffer sizes in multiples of 16.
struct BoxConstant {
    std::int32_t range = 0;
    float divive = 0.0f;
    float reserved[2] = {};
};

}  // namespace

CameraLightBloom::CommonResource::CommonResource()
{
    loadFilterShader(horizontal, "lightBloomXShader");
    loadFilterShader(vertical, "lightBloomYShader");
    Media::ConstantBufferCommon::create(constant, nullptr, sizeof(BoxConstant));
}

CameraLightBloom::CameraLightBloom()
    : EffectBase(L"ライトブルーム(カメラ制御)", EffectKind::Filter, EffectMedia::Camera, L"カメラ制御")
{
    declareOperations(kOperations);
}

CameraLightBloom::~CameraLightBloom() = default;

std::shared_ptr<EffectBase> CameraLightBloom::create()
{
    return std::make_shared<CameraLightBloom>();
}

void CameraLightBloom::createResource()
{
    // Without filter resources common stays null, which controlVideo checks through
    // requireFilterResource before using it.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void CameraLightBloom::shareResource(EffectBase& prototype)
{
    // The cast is to a reference, so a prototype of another class throws std::bad_cast.
    common = dynamic_cast<CameraLightBloom&>(prototype).common;
}

std::vector<CameraLightBloom::Step> CameraLightBloom::plan(double strength, double spread)
{
    const float s = static_cast<float>(strength) * 0.01f;
    const std::int32_t d = static_cast<std::int32_t>(std::lround(spread));
    std::vector<Step> steps;
    // Written as a negation so that a NaN strength also gives no steps.
    if (!(s > 0.0f) || d <= 0) {
        return steps;
    }
    const float f = static_cast<float>(d) * s / 800.0f;
    const auto blur = [&steps](std::int32_t radius) {
        if (radius > 0) {
            steps.push_back({radius, 0.0f});
        }
    };
    // The smallest radius is blurred twice, here and at the loop's first turn. Strength 100 and
    // spread 400 give radii 25, 25, add, 50, add, 100, add, 200, add, each add with factor 400 * 1
    // / 800 = 0.5. With a spread of 10 both first radii are 0, so the first add uses the unblurred
    // copy.
    blur(d / 16);
    for (const std::int32_t divisor : {16, 8, 4, 2}) {
        blur(d / divisor);
        steps.push_back({-1, f});
    }
    return steps;
}

void CameraLightBloom::controlVideo(Render::RenderVideoTargetObject& context)
{
    const std::vector<Step> steps = plan(strength.getValue(context), spread.getValue(context));
    Media::RenderBuffer* frame = context.view.target;
    if (steps.empty() || frame == nullptr) {
        return;
    }
    requireFilterResource(common.get(), "Effect::CameraLightBloom::controlVideo");
    auto& d3d = Media::Direct3DService::Get();
    auto& resources = Resource::ShaderResources::get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    // Copied once before the adds, so light already added to the frame is not blurred again.
    std::unique_ptr<Media::ResourceBuffer> a = frame->copyToResourceBuffer(frame->format == d3d.pixelFormat);
    Media::ResourceBuffer b(a->width, a->height, a->format);
    for (const Step& step : steps) {
        if (step.radius < 0) {
            const float factor[4] = {step.factor, step.factor, step.factor, step.factor};
            resources.set->copyShader.draw(*frame, *a, resources.blendStates.state(kBlendAddByFactor), factor);
            continue;
        }
        // A box of radius r covers 2r + 1 pixels: radius 25 gives a weight of 1/51.
        const BoxConstant constant{step.radius, 1.0f / static_cast<float>(2 * step.radius + 1)};
        d3d.context->updateSubresource(common->constant, &constant);
        // The second pass writes back into a, so each blur builds on the one before and the adds
        // can read a.
        common->horizontal.draw(b, *a, common->constant, nullptr);
        common->vertical.draw(*a, b, common->constant, nullptr);
    }
}

}  // namespace Effect
