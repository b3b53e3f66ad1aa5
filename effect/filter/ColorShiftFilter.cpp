/*
 * Moves two colour channels in opposite directions and leaves the third in place. filterVideo
 * turns the angle and width into an offset vector, gives each channel a sign for it according to
 * the selected kind, and draws into a new buffer that is padded to hold the shifted edges. The
 * shader and constants are shared between instances through CommonResource, and the constants are
 * rewritten before the draw.
 */
#include "effect/filter/ColorShiftFilter.h"

#include <cmath>
#include <numbers>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::ColorShiftFilter", kRows};

}  // namespace

ColorShiftFilter::CommonResource::CommonResource()
{
    loadFilterShader(shift, "colorShiftShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

ColorShiftFilter::CommonResource::~CommonResource() = default;

ColorShiftFilter::ColorShiftFilter() : EffectBase(L"色ずれ", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

ColorShiftFilter::~ColorShiftFilter() = default;

std::shared_ptr<EffectBase> ColorShiftFilter::create()
{
    return std::make_shared<ColorShiftFilter>();
}

void ColorShiftFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void ColorShiftFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<ColorShiftFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> ColorShiftFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                     std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t kind = shiftKind.value;
    // Guards the sign table below: a kind outside 0 to 5 returns the input unchanged.
    if (kind < 0 || kind > 5) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::ColorShiftFilter::filterVideo");
    const double theta = angle.getValue(context) * std::numbers::pi / 180.0;
    const double w = shift.getValue(context);
    // Angle 0 points along positive y. The default angle 90 with width 5 gives dx = -5 and dy
    // close to 0.
    const double dx = -std::sin(theta) * w;
    const double dy = std::cos(theta) * w;
    // A filter object's frame keeps its size.
    const auto padX = context.frameBuffer ? 0 : static_cast<std::int32_t>(std::ceil(std::abs(dx) - 0.001));
    // Subtracting 0.001 absorbs rounding noise: a dy of about 3e-16 would otherwise round up to a
    // full pixel. Here it gives 0, 5 still gives 5, and 2.4 gives 3.
    const auto padY = context.frameBuffer ? 0 : static_cast<std::int32_t>(std::ceil(std::abs(dy) - 0.001));
    const auto width = static_cast<float>(image->width);
    const auto height = static_cast<float>(image->height);
    // Offsets as fractions of the input's size, not of the padded output's.
    const float d[2] = {static_cast<float>(dx) / width, static_cast<float>(dy) / height};
    // Per kind, the sign of D for red, green and blue.
    static constexpr float kSigns[3][3] = {{1, -1, 0}, {1, 0, -1}, {0, 1, -1}};
    // The remainder picks the channel pair and kind / 3 picks the mode. Kind 4 uses row 1, red
    // plus and blue minus, with mode 1.
    const float* sign = kSigns[kind % 3];
    auto& c = common->constantData;
    // The offset is negative because the output's origin lies padX and padY pixels outside the
    // input.
    c = {{1.0f / width, 1.0f / height},
         {static_cast<float>(-padX), static_cast<float>(-padY)},
         {sign[0] * d[0], sign[0] * d[1]},
         {sign[1] * d[0], sign[1] * d[1]},
         {sign[2] * d[0], sign[2] * d[1]},
         static_cast<float>(strength.getValue(context) / 100.0),
         kind / 3};
    // Padding goes on both sides, since the two channels move opposite ways: width 100 with padX 5
    // becomes 110.
    auto out = std::make_unique<Media::ResourceBuffer>(image->width + 2 * static_cast<std::uint32_t>(padX),
                                                       image->height + 2 * static_cast<std::uint32_t>(padY));
    auto& d3d = Media::Direct3DService::Get();
    {
        Platform::Gpu::ContextScope scope(*d3d.device);
        // The draw depends on this binding, so it comes first and within the same scope.
        d3d.bindPixelSampler0(image->SamplerState->state(0));
        constantPass(*out, common->shift, common->constant0, &c, *image);
    }
    return out;
}

const System::SelectList& ColorShiftFilter::shiftKindList()
{
    // The numbers carry meaning: filterVideo splits them by 3, so the A and B groups must keep the
    // same pair order.
    static const System::SelectList list{{0, L"赤緑A"}, {1, L"赤青A"}, {2, L"緑青A"},
                                         {3, L"赤緑B"}, {4, L"赤青B"}, {5, L"緑青B"}};
    return list;
}

}  // namespace Effect
