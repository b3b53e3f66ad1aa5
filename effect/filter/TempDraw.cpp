#include "effect/filter/TempDraw.h"

#include <cmath>

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::TempDraw", kRows};

}  // namespace

TempDraw::TempDraw() : EffectBase(L"オフスクリーン描画", EffectKind::Filter, EffectMedia::Video)
{
    declareOperations(kOperations);
}

TempDraw::~TempDraw() = default;

std::shared_ptr<EffectBase> TempDraw::create()
{
    return std::make_shared<TempDraw>();
}

std::unique_ptr<Media::ResourceBuffer> TempDraw::filterVideo(Render::RenderVideoTargetObject& context,
                                                             std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // An earlier off-screen draw or motion blur has placed the object already.
    if (context.pixelExact) {
        return std::move(image);
    }
    context.callOutputAnchors(static_cast<std::int32_t>(image->width), static_cast<std::int32_t>(image->height));
    const std::array<float, 2> size = context.getTargetSize(context.view);
    auto frame = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(std::lround(size[0])),
                                                         static_cast<std::uint32_t>(std::lround(size[1])));
    const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    frame->clear(transparent);
    // The object's transform is the one its output gives the chain's first member.
    drawAsFirstMember(context, *frame, *image);
    // The output then draws the frame-sized image 1:1 and makes no second anchor pass.
    context.pixelExact = true;
    context.placementChanged = true;
    const float alpha = context.view.alpha;
    context.view.resetPlacement();
    context.view.alpha = alpha;
    return frame;
}

}  // namespace Effect
