#include "effect/object/MovieOutput.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"outputAudio", false}};
constexpr OperationTable kOperations{"Effect::MovieOutput", kRows, &BasicOutput::operationTable};

}  // namespace

MovieOutput::MovieOutput() : BasicOutput(L"映像再生", EffectMedia::VideoAudio)
{
    declareOperations(kOperations);
}

MovieOutput::~MovieOutput() = default;

std::shared_ptr<EffectBase> MovieOutput::create()
{
    return std::make_shared<MovieOutput>();
}

}  // namespace Effect
