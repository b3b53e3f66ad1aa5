/*
 * Adds a margin to each side of an image by drawing it into a buffer of another size. filterVideo
 * rounds the four margins, derives the new size and the shift, and has replacePass draw with one
 * of two shared copy shaders. When no margin is above zero, the image comes back as it was,
 * without a pass.
 */
#include "effect/filter/BasicExpand.h"

#include <cstdint>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::BasicExpand", kRows};

}  // namespace

BasicExpand::BasicExpand() : EffectBase(L"領域拡張", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicExpand::~BasicExpand() = default;

std::shared_ptr<EffectBase> BasicExpand::create()
{
    return std::make_shared<BasicExpand>();
}

std::unique_ptr<Media::ResourceBuffer> BasicExpand::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t t = EffectItemNumber::roundToUnit(top.getValue(context));
    const std::int32_t b = EffectItemNumber::roundToUnit(bottom.getValue(context));
    const std::int32_t l = EffectItemNumber::roundToUnit(left.getValue(context));
    const std::int32_t r = EffectItemNumber::roundToUnit(right.getValue(context));
    if (t <= 0 && b <= 0 && l <= 0 && r <= 0) {
        return std::move(image);
    }
    // A 100 x 50 image with left 10, right 20, top 5 and bottom 0 becomes 130 x 55.
    const auto width = static_cast<std::uint32_t>(static_cast<std::int32_t>(image->width) + l + r);
    const auto height = static_cast<std::uint32_t>(static_cast<std::int32_t>(image->height) + t + b);
    // Negative because adding it leads from the new image back to the old: with left 10 and top 5,
    // position (10, 5) becomes (0, 0).
    const std::int32_t offset[2] = {-l, -t};
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    // fill only chooses the shader; size and offset are the same either way.
    Media::PixelShader& shader = fill.value ? set.copyOffsetClampShader : set.copyOffsetShader;
    return replacePass(std::move(image), shader, offset, sizeof offset, width, height);
}

}  // namespace Effect
