#include "effect/filter/EdgeFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

EdgeFilter::EdgeFilter() : EffectBase(L"エッジ抽出", EffectKind::Filter, EffectMedia::Video, L"抽出")
{
    luminanceEdge.notifyChange = true;
    alphaEdge.notifyChange = true;
    filterObject = true;
}

EdgeFilter::~EdgeFilter() = default;

std::shared_ptr<EffectBase> EdgeFilter::create()
{
    return std::make_shared<EdgeFilter>();
}

bool EdgeFilter::onEffectEvent(EffectEvent&)
{
    return true;
}

std::unique_ptr<Media::ResourceBuffer> EdgeFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::EdgeFilter::filterVideo");
}

}  // namespace Effect
