#include "effect/object/MoveEffect.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"getOutputView", false}, {"createAnchors", false}};

}  // namespace

const OperationTable MoveEffect::operationTable{"Effect::MoveEffect", kRows};

MoveEffect::MoveEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category)
    : AnchorEffectBase(name, kind, media, category)
{
    declareOperations(operationTable);
}

}  // namespace Effect
