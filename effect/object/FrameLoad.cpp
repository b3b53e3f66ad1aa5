#include "effect/object/FrameLoad.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"inputVideo", false}};
constexpr OperationTable kOperations{"Effect::FrameLoad", kRows};

}  // namespace

FrameLoad::FrameLoad() : EffectBase(L"フレームバッファ", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
}

FrameLoad::~FrameLoad() = default;

std::shared_ptr<EffectBase> FrameLoad::create()
{
    return std::make_shared<FrameLoad>();
}

}  // namespace Effect
