#include "effect/filter/EdgeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"onEffectEvent", true}};
constexpr OperationTable kOperations{"Effect::EdgeFilter", kRows};

}  // namespace

EdgeFilter::EdgeFilter() : EffectBase(L"エッジ抽出", EffectKind::Filter, EffectMedia::Video, L"抽出")
{
    declareOperations(kOperations);
    luminanceEdge.notifyChange = true;
    alphaEdge.notifyChange = true;
    filterObject = true;
}

EdgeFilter::~EdgeFilter() = default;

std::shared_ptr<EffectBase> EdgeFilter::create()
{
    return std::make_shared<EdgeFilter>();
}

bool EdgeFilter::onEffectEvent(EffectEvent&)
{
    return true;
}

}  // namespace Effect
