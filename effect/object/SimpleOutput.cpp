#include "effect/object/SimpleOutput.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"outputVideo", false}, {"getOutputView", false}};
constexpr OperationTable kOperations{"Effect::SimpleOutput", kRows};

}  // namespace

SimpleOutput::SimpleOutput() : EffectBase(L"基本出力", EffectKind::Output, EffectMedia::Video)
{
    declareOperations(kOperations);
}

SimpleOutput::~SimpleOutput() = default;

std::shared_ptr<EffectBase> SimpleOutput::create()
{
    return std::make_shared<SimpleOutput>();
}

}  // namespace Effect
