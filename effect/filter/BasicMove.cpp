#include "effect/filter/BasicMove.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"anchorEvent", false}, {"createAnchors", false}};
constexpr OperationTable kOperations{"Effect::BasicMove", kRows};

}  // namespace

BasicMove::BasicMove() : AnchorEffectBase(L"座標", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicMove::~BasicMove() = default;

std::shared_ptr<EffectBase> BasicMove::create()
{
    return std::make_shared<BasicMove>();
}

}  // namespace Effect

namespace Effect {

std::unique_ptr<Media::ResourceBuffer> BasicMove::filterVideo(Render::RenderVideoTargetObject& context,
                                                              std::unique_ptr<Media::ResourceBuffer>&& image)
{
    float* p = context.view.position;
    p[0] = static_cast<float>(p[0] + x.getValue(context));
    p[1] = static_cast<float>(p[1] + y.getValue(context));
    p[2] = static_cast<float>(p[2] + z.getValue(context));
    return std::move(image);
}

}  // namespace Effect
