#include "effect/filter/ObjectDivide.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::ObjectDivide", kRows};

}  // namespace

ObjectDivide::ObjectDivide() : EffectBase(L"オブジェクト分割", EffectKind::Filter, EffectMedia::Video, L"配置")
{
    declareOperations(kOperations);
}

ObjectDivide::~ObjectDivide() = default;

std::shared_ptr<EffectBase> ObjectDivide::create()
{
    return std::make_shared<ObjectDivide>();
}

}  // namespace Effect
