#include "effect/filter/BasicRotate.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BasicRotate", kRows};

}  // namespace

BasicRotate::BasicRotate() : EffectBase(L"ローテーション", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

BasicRotate::~BasicRotate() = default;

std::shared_ptr<EffectBase> BasicRotate::create()
{
    return std::make_shared<BasicRotate>();
}

}  // namespace Effect
