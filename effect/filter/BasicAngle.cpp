#include "effect/filter/BasicAngle.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BasicAngle", kRows};

}  // namespace

BasicAngle::BasicAngle() : EffectBase(L"回転", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicAngle::~BasicAngle() = default;

std::shared_ptr<EffectBase> BasicAngle::create()
{
    return std::make_shared<BasicAngle>();
}

}  // namespace Effect
