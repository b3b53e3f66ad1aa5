#include "effect/object/MoveXYAnchorEffect.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"createAnchors", false}};

}  // namespace

const OperationTable MoveXYAnchorEffect::operationTable{"Effect::MoveXYAnchorEffect", kRows};

MoveXYAnchorEffect::MoveXYAnchorEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media,
                                       const wchar_t* category)
    : AnchorEffectBase(name, kind, media, category)
{
    declareOperations(operationTable);
}

}  // namespace Effect
