#include "effect/filter/LightFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::LightFilter", kRows};

}  // namespace

LightFilter::LightFilter() : EffectBase(L"ライト", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
}

LightFilter::~LightFilter() = default;

std::shared_ptr<EffectBase> LightFilter::create()
{
    return std::make_shared<LightFilter>();
}

}  // namespace Effect
