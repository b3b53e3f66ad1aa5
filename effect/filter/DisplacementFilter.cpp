#include "effect/filter/DisplacementFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

DisplacementFilter::DisplacementFilter()
    : MoveXYAnchorEffect(L"ディスプレイスメントマップ", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    method.notifyChange = true;
    filterObject = true;
}

DisplacementFilter::~DisplacementFilter() = default;

std::shared_ptr<EffectBase> DisplacementFilter::create()
{
    return std::make_shared<DisplacementFilter>();
}

void DisplacementFilter::updateItemVisibility()
{
    moveX.createsRow = method.value == 0;
    moveY.createsRow = method.value == 0;
    scaleAmount.createsRow = method.value == 1;
    scaleAspect.createsRow = method.value == 1;
    rotateAmount.createsRow = method.value == 2;
}

void DisplacementFilter::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::DisplacementFilter::preInputVideo");
}

std::unique_ptr<Media::ResourceBuffer> DisplacementFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                       std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::DisplacementFilter::filterVideo");
}

bool DisplacementFilter::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::DisplacementFilter::onEffectEvent");
}

bool DisplacementFilter::usesReferenceScene(Edit::Scene&)
{
    notBuilt("Effect::DisplacementFilter::usesReferenceScene");
}

bool DisplacementFilter::getReferenceSceneTime(Edit::Scene&, std::int32_t, double&)
{
    notBuilt("Effect::DisplacementFilter::getReferenceSceneTime");
}

std::int32_t DisplacementFilter::getReferenceSceneIndex()
{
    notBuilt("Effect::DisplacementFilter::getReferenceSceneIndex");
}

bool DisplacementFilter::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::DisplacementFilter::acceptsFileExtension");
}

bool DisplacementFilter::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    notBuilt("Effect::DisplacementFilter::anchorEvent");
}

const System::SelectList& DisplacementFilter::methodList()
{
    static const System::SelectList list{{0, L"移動変形"}, {1, L"拡大変形"}, {2, L"回転変形"}};
    return list;
}

}  // namespace Effect
