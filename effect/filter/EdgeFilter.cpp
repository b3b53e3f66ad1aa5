#include "effect/filter/EdgeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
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
