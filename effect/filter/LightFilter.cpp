#include "effect/filter/LightFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
