#include "effect/object/BasicOutput.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"outputVideo", false}, {"getOutputView", false}};

}  // namespace

const OperationTable BasicOutput::operationTable{"Effect::BasicOutput", kRows, &MoveEffect::operationTable};

BasicOutput::BasicOutput(const wchar_t* name, std::uint8_t media) : MoveRotateEffect(name, EffectKind::Output, media)
{
    declareOperations(operationTable);
    positionGroup = &position;
    sizeItem = &zoom;
    rotationItem = &rotationZ;
    rotationGroup = &rotation;
}

BasicOutput::~BasicOutput() = default;

}  // namespace Effect
