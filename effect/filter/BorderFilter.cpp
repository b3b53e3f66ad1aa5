#include "effect/filter/BorderFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

BorderFilter::BorderFilter() : EffectBase(L"縁取り", EffectKind::Filter, EffectMedia::Video, L"装飾") {}

BorderFilter::~BorderFilter() = default;

std::shared_ptr<EffectBase> BorderFilter::create()
{
    return std::make_shared<BorderFilter>();
}

void BorderFilter::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::BorderFilter::preInputVideo");
}

std::unique_ptr<Media::ResourceBuffer> BorderFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                 std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BorderFilter::filterVideo");
}

bool BorderFilter::usesReferenceScene(Edit::Scene&)
{
    notBuilt("Effect::BorderFilter::usesReferenceScene");
}

bool BorderFilter::getReferenceSceneTime(Edit::Scene&, std::int32_t, double&)
{
    notBuilt("Effect::BorderFilter::getReferenceSceneTime");
}

std::int32_t BorderFilter::getReferenceSceneIndex()
{
    notBuilt("Effect::BorderFilter::getReferenceSceneIndex");
}

bool BorderFilter::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::BorderFilter::acceptsFileExtension");
}

}  // namespace Effect
