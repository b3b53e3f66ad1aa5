/*
 * Masks a fan-shaped part of an image by drawing over it in place. filterVideo reads the items for
 * the current context and passes plain numbers to clipAngle, which normalises the angles, settles
 * the zero and full-turn cases without a shader, and otherwise fills the constants and draws with
 * one of two shaders. The range measures what is taken away: 0 leaves the image whole and 360
 * clears it. Shaders and constants are made by createResource and passed between instances by
 * shareResource.
 */
#include "effect/filter/AngleClipFilter.h"

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>
#include <cmath>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"clipAngle", true}};
constexpr OperationTable kOperations{"Effect::AngleClipFilter", kRows, &MoveXYAnchorEffect::operationTable};

// Destination times source alpha on every channel: the image is multiplied by the mask.
constexpr std::size_t kBlendMultiply = 8;
constexpr float kRadian = 0.017453292f;

// Unit vector for an angle in degrees: 0 gives (0, 1) and 90 gives (-1, 0).
void direction(float (&out)[2], float degrees)
{
    out[0] = -std::sin(degrees * kRadian);
    out[1] = std::cos(degrees * kRadian);
}

}  // namespace

AngleClipFilter::CommonResource::CommonResource()
{
    loadFilterShader(narrow, "angleClipShader");
    loadFilterShader(wide, "angleClipWideShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

AngleClipFilter::CommonResource::~CommonResource()
{
    constant0.reset();
    wide.shader.reset();
    narrow.shader.reset();
}

AngleClipFilter::AngleClipFilter()
    : MoveXYAnchorEffect(L"扇クリッピング", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    declareOperations(kOperations);
    filterObject = true;
}

AngleClipFilter::~AngleClipFilter() = default;

std::shared_ptr<EffectBase> AngleClipFilter::create()
{
    return std::make_shared<AngleClipFilter>();
}

void AngleClipFilter::createResource()
{
    // common stays empty on this path; clipAngle asks for it only once a range really needs a
    // shader.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void AngleClipFilter::shareResource(EffectBase& prototype)
{
    // The reference cast raises std::bad_cast if the prototype is of another class.
    common = dynamic_cast<AngleClipFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> AngleClipFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                    std::unique_ptr<Media::ResourceBuffer>&& image)
{
    clipAngle(*image, static_cast<float>(baseAngle.getValue(context)), static_cast<float>(rangeAngle.getValue(context)),
              static_cast<float>(centerX.getValue(context)), static_cast<float>(centerY.getValue(context)),
              EffectItemNumber::roundToUnit(blur.getValue(context)), centerOnBase.value);
    return std::move(image);
}

void AngleClipFilter::clipAngle(Media::ResourceBuffer& image, float baseAngle_, float rangeAngle_, float centerX_,
                                float centerY_, std::int32_t blur_, bool centerOnBase_)
{
    float a = baseAngle_;
    float b = rangeAngle_;
    // Centring puts half the range on each side of the base: base 0 and range 90 start at -45. A
    // negative range is centred opposite the base: -90 gives 180 + 45 = 225 here, and the next
    // step makes it 135 to 225.
    if (centerOnBase_) {
        if (b < 0.0f) {
            a += 180.0f;
        }
        a -= b / 2.0f;
    }
    if (b < 0.0f) {
        a += b;
        b = -b;
    }
    if (b <= 0.0f) {
        return;
    }
    if (b >= 360.0f) {
        const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        image.clear(transparent);
        return;
    }
    requireFilterResource(common.get(), "Effect::AngleClipFilter::clipAngle");
    CommonResource::Constant constant{};
    // Minus the fan's centre in pixels: a 200 x 100 image with centre (10, 0) gives (-110, -50).
    constant.offset[0] = -(static_cast<float>(image.width) / 2.0f + centerX_);
    constant.offset[1] = -(static_cast<float>(image.height) / 2.0f + centerY_);
    // The added half turn makes S and E both lean towards L, the middle of the fan. For a = 0 and
    // b = 90 they are S (0, 1), E (1, 0) and L (0.71, 0.71).
    direction(constant.directionS, a);
    direction(constant.directionE, a + b + 180.0f);
    direction(constant.directionL, a + b / 2.0f - 90.0f);
    // The added 1 keeps the range above zero without blur: blur 0 gives 0.5 and blur 1 gives 1.
    constant.range = static_cast<float>(blur_ + 1) / 2.0f;
    // Peaks at a half turn: with constant.range at 1, it is about 1.35 for b = 90 and 3.5 for b =
    // 180.
    constant.limit = (std::max(0.0f, 90.0f - std::abs(b - 180.0f)) / 45.0f + std::sin(b * kRadian / 2.0f) / 2.0f + 1.0f)
                     * constant.range;
    // Exactly 180 goes to the wide shader.
    Media::PixelShader& shader = b < 180.0f ? common->narrow : common->wide;
    auto& d3d = Media::Direct3DService::Get();
    auto& states = Resource::ShaderResources::get();
    // The class's constants are shared by every caller: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    common->constantData = constant;
    d3d.context->updateSubresource(common->constant0, &common->constantData);
    shader.draw(image, common->constant0, states.blendStates.state(kBlendMultiply));
}

}  // namespace Effect
