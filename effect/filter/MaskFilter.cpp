#include "effect/filter/MaskFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

MaskFilter::MaskFilter() : MoveXYAnchorEffect(L"マスク", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    filterObject = true;
}

MaskFilter::~MaskFilter() = default;

std::shared_ptr<EffectBase> MaskFilter::create()
{
    return std::make_shared<MaskFilter>();
}

void MaskFilter::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::MaskFilter::preInputVideo");
}

std::unique_ptr<Media::ResourceBuffer> MaskFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::MaskFilter::filterVideo");
}

bool MaskFilter::usesReferenceScene(Edit::Scene&)
{
    notBuilt("Effect::MaskFilter::usesReferenceScene");
}

bool MaskFilter::getReferenceSceneTime(Edit::Scene&, std::int32_t, double&)
{
    notBuilt("Effect::MaskFilter::getReferenceSceneTime");
}

std::int32_t MaskFilter::getReferenceSceneIndex()
{
    notBuilt("Effect::MaskFilter::getReferenceSceneIndex");
}

bool MaskFilter::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::MaskFilter::acceptsFileExtension");
}

bool MaskFilter::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    notBuilt("Effect::MaskFilter::anchorEvent");
}

}  // namespace Effect
