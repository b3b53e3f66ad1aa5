#include "effect/filter/BorderFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"filterVideo", false}, {"usesReferenceScene", false}, {"getReferenceSceneTime", false},
    {"getReferenceSceneIndex", false}, {"acceptsFileExtension", false}
};
constexpr OperationTable kOperations{"Effect::BorderFilter", kRows};

}  // namespace

BorderFilter::BorderFilter() : EffectBase(L"縁取り", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
    declareOperations(kOperations);
}

BorderFilter::~BorderFilter() = default;

std::shared_ptr<EffectBase> BorderFilter::create()
{
    return std::make_shared<BorderFilter>();
}

}  // namespace Effect
