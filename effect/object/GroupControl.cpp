#include "effect/object/GroupControl.h"

#include "effect/NotBuilt.h"

namespace Effect {

GroupControl::GroupControl() : MoveEffect(L"グループ制御", EffectKind::Control, EffectMedia::Video, L"オブジェクト制御")
{
    positionGroup = &position;
    sizeItem = &zoom;
    rotationItem = &rotationZ;
}

GroupControl::~GroupControl() = default;

void GroupControl::controlVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::GroupControl::controlVideo");
}

EffectItemLayerRange& GroupControl::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> GroupControl::create()
{
    return std::make_shared<GroupControl>();
}

}  // namespace Effect
