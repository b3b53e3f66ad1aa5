#include "effect/filter/TempDraw.h"

#include "effect/NotBuilt.h"

namespace Effect {

TempDraw::TempDraw() : EffectBase(L"オフスクリーン描画", EffectKind::Filter, EffectMedia::Video) {}

TempDraw::~TempDraw() = default;

std::shared_ptr<EffectBase> TempDraw::create()
{
    return std::make_shared<TempDraw>();
}

std::unique_ptr<Media::ResourceBuffer> TempDraw::filterVideo(Render::RenderVideoTargetObject&,
                                                             std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::TempDraw::filterVideo");
}

}  // namespace Effect
