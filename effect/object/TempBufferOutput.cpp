#include "effect/object/TempBufferOutput.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"outputVideo", false}, {"getOutputView", false}};
constexpr OperationTable kOperations{"Effect::TempBufferOutput", kRows};

}  // namespace

TempBufferOutput::TempBufferOutput() : EffectBase(L"仮想バッファ出力", EffectKind::Output, EffectMedia::Video)
{
    declareOperations(kOperations);
}

TempBufferOutput::~TempBufferOutput() = default;

std::shared_ptr<EffectBase> TempBufferOutput::create()
{
    return std::make_shared<TempBufferOutput>();
}

}  // namespace Effect
