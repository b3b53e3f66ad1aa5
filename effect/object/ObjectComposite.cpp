#include "effect/object/ObjectComposite.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"inputVideo", false}};
constexpr OperationTable kOperations{"Effect::ObjectComposite", kRows};

}  // namespace

ObjectComposite::ObjectComposite()
    : EffectBase(L"画像合成(オブジェクト)", EffectKind::Input, EffectMedia::Video, L"オブジェクト制御")
{
    declareOperations(kOperations);
}

ObjectComposite::~ObjectComposite() = default;

EffectItemLayerRange& ObjectComposite::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> ObjectComposite::create()
{
    return std::make_shared<ObjectComposite>();
}

}  // namespace Effect
