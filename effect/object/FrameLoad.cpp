#include "effect/object/FrameLoad.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
