#include "effect/filter/FrameLineFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"filterVideo", false}, {"usesReferenceScene", false}, {"getReferenceSceneTime", false},
    {"getReferenceSceneIndex", false}, {"acceptsFileExtension", false}
};
constexpr OperationTable kOperations{"Effect::FrameLineFilter", kRows};

}  // namespace

FrameLineFilter::FrameLineFilter() : EffectBase(L"枠線", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
    declareOperations(kOperations);
}

FrameLineFilter::~FrameLineFilter() = default;

std::shared_ptr<EffectBase> FrameLineFilter::create()
{
    return std::make_shared<FrameLineFilter>();
}

}  // namespace Effect
