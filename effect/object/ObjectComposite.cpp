#include "effect/object/ObjectComposite.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"inputVideo", false}, {"getLayerRange", true}};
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
