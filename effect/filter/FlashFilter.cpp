#include "effect/filter/FlashFilter.h"

#include <cmath>
#include <cstdint>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BlurFilter.h"
#include "effect/filter/LightPass.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::FlashFilter", kRows};

// Samples reach three quarters of the way to the burst's centre.
constexpr float kFlashRange = 75.0f;

}  // namespace

FlashFilter::FlashFilter() : EffectBase(L"閃光", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

FlashFilter::~FlashFilter() = default;

std::shared_ptr<EffectBase> FlashFilter::create()
{
    return std::make_shared<FlashFilter>();
}

const System::SelectList& FlashFilter::compositeModeList()
{
    static const System::SelectList list{{0, L"前方に合成"}, {1, L"後方に合成"}, {2, L"光成分のみ"}};
    return list;
}

std::unique_ptr<Media::ResourceBuffer> FlashFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const bool fixed = fixedSize.value || context.frameBuffer;
    float shift[2] = {0.0f, 0.0f};
    auto flash = getRegisteredDefault<BlurFilter>(L"放射ブラー")
                     .radialBlur(*image, shift[0], shift[1], kFlashRange, static_cast<float>(x.getValue(context)),
                                 static_cast<float>(y.getValue(context)), fixed);
    context.view.centre[0] += shift[0];
    context.view.centre[1] += shift[1];
    // The left and top of the burst's extent, where the picture sits.
    const auto place = [](std::uint32_t size, std::uint32_t grown, float moved) {
        return static_cast<std::int32_t>(
            std::lround(static_cast<float>(static_cast<std::int64_t>(size) - grown) / 2.0f - moved));
    };
    const std::int32_t px = place(image->width, flash->width, shift[0]);
    const std::int32_t py = place(image->height, flash->height, shift[1]);
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!lightColor.unset) {
        const Media::ColorF c = lightColor.getColor(&context);
        color[0] = c.r;
        color[1] = c.g;
        color[2] = c.b;
        LightPass::fill(*flash, color, LightPass::Tint);
    }
    const auto s = static_cast<float>(strength.getValue(context) / 100.0);
    if (s < 1.0f) {
        color[3] = s;
        LightPass::fill(*flash, color, LightPass::Multiply);
    }
    switch (compositeMode.value) {
    case 0:
        LightPass::offsetCopy(*flash, *image, px, py, LightPass::AddImage);
        break;
    case 1:
        LightPass::offsetCopy(*flash, *image, px, py, LightPass::Over);
        break;
    default:
        break;
    }
    return flash;
}

}  // namespace Effect
