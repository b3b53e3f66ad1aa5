#include "effect/filter/FlashFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BlurFilter.h"
#include "effect/filter/LightPass.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::FlashFilter", kRows};

// Samples reach three quarters of the way to the burst's centre.
constexpr float kFlashRange = 75.0f;

// The burst's pixel (x, y) takes the picture's (x + px, y + py) with the blend, which leaves the
// burst as it is where the picture adds nothing: only the part under the picture is drawn, through
// a copy of its own.
void composite(Media::ResourceBuffer& flash, Media::ResourceBuffer& image, std::int32_t px, std::int32_t py,
               LightPass::Blend blend)
{
    const std::int64_t left = std::max<std::int64_t>(-std::int64_t{px}, 0);
    const std::int64_t top = std::max<std::int64_t>(-std::int64_t{py}, 0);
    const std::int64_t right = std::min<std::int64_t>(flash.width, std::int64_t{image.width} - px);
    const std::int64_t bottom = std::min<std::int64_t>(flash.height, std::int64_t{image.height} - py);
    if (right <= left || bottom <= top) {
        return;
    }
    const auto width = static_cast<std::uint32_t>(right - left);
    const auto height = static_cast<std::uint32_t>(bottom - top);
    auto& d3d = Media::Direct3DService::Get();
    // The copy writes it whole.
    Media::ResourceBuffer under(width, height, d3d.pixelFormat, Media::ResourceBuffer::Overwritten{});
    {
        Platform::Gpu::ContextScope scope(*d3d.device);
        under.copyFromRegion(flash, static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), width, height);
    }
    LightPass::offsetCopy(under, image, static_cast<std::int32_t>(left + px), static_cast<std::int32_t>(top + py),
                          blend);
    Platform::Gpu::ContextScope scope(*d3d.device);
    const Platform::Gpu::Box box{0, 0, 0, width, height, 1};
    d3d.context->copySubresourceRegion(flash.texture, static_cast<std::uint32_t>(left),
                                       static_cast<std::uint32_t>(top), under.texture, &box);
}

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
    // The tint, (colour x alpha, alpha), and the dimming, x strength, act on each texel alike, so
    // they give the same burst on the picture before its blur as on the blur: a pass over the
    // picture instead of two over a burst of sixteen times its pixels.
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const auto s = static_cast<float>(strength.getValue(context) / 100.0);
    std::unique_ptr<Media::ResourceBuffer> light;
    if (!lightColor.unset || s < 1.0f) {
        light = image->clone();
        if (!lightColor.unset) {
            const Media::ColorF c = lightColor.getColor(&context);
            color[0] = c.r;
            color[1] = c.g;
            color[2] = c.b;
            LightPass::fill(*light, color, LightPass::Tint);
        }
        if (s < 1.0f) {
            color[3] = s;
            LightPass::fill(*light, color, LightPass::Multiply);
        }
    }
    float shift[2] = {0.0f, 0.0f};
    auto flash = getRegisteredDefault<BlurFilter>(L"放射ブラー")
                     .radialBlur(light ? *light : *image, shift[0], shift[1], kFlashRange,
                                 static_cast<float>(x.getValue(context)), static_cast<float>(y.getValue(context)),
                                 fixed);
    light.reset();
    context.view.centre[0] += shift[0];
    context.view.centre[1] += shift[1];
    // The left and top of the burst's extent, where the picture sits.
    const auto place = [](std::uint32_t size, std::uint32_t grown, float moved) {
        return static_cast<std::int32_t>(
            std::lround(static_cast<float>(static_cast<std::int64_t>(size) - grown) / 2.0f - moved));
    };
    const std::int32_t px = place(image->width, flash->width, shift[0]);
    const std::int32_t py = place(image->height, flash->height, shift[1]);
    if (compositeMode.value == 0 || compositeMode.value == 1) {
        composite(*flash, *image, px, py, compositeMode.value == 0 ? LightPass::AddImage : LightPass::Over);
    }
    return flash;
}

}  // namespace Effect
