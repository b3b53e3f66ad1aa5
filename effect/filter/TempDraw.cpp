#include "effect/filter/TempDraw.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::TempDraw", kRows};

}  // namespace

TempDraw::TempDraw() : EffectBase(L"オフスクリーン描画", EffectKind::Filter, EffectMedia::Video)
{
    declareOperations(kOperations);
}

TempDraw::~TempDraw() = default;

std::shared_ptr<EffectBase> TempDraw::create()
{
    return std::make_shared<TempDraw>();
}

}  // namespace Effect
