#include "effect/object/BeforeObjectLoad.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"inputVideo", false}};
constexpr OperationTable kOperations{"Effect::BeforeObjectLoad", kRows};

}  // namespace

BeforeObjectLoad::BeforeObjectLoad() : EffectBase(L"直前オブジェクト", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
}

BeforeObjectLoad::~BeforeObjectLoad() = default;

std::shared_ptr<EffectBase> BeforeObjectLoad::create()
{
    return std::make_shared<BeforeObjectLoad>();
}

}  // namespace Effect
