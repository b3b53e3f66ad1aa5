#include "effect/filter/ObjectDivide.h"

#include "effect/NotBuilt.h"

namespace Effect {

ObjectDivide::ObjectDivide() : EffectBase(L"オブジェクト分割", EffectKind::Filter, EffectMedia::Video, L"配置") {}

ObjectDivide::~ObjectDivide() = default;

std::shared_ptr<EffectBase> ObjectDivide::create()
{
    return std::make_shared<ObjectDivide>();
}

std::unique_ptr<Media::ResourceBuffer> ObjectDivide::filterVideo(Render::RenderVideoTargetObject&,
                                                                 std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ObjectDivide::filterVideo");
}

}  // namespace Effect
