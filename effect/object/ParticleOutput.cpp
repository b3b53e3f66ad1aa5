#include "effect/object/ParticleOutput.h"

#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"outputVideo", false}, {"getOutputView", false}, {"getDefaultInputEffect", true}
};
constexpr OperationTable kOperations{"Effect::ParticleOutput", kRows, &MoveEffect::operationTable};

}  // namespace

ParticleOutput::ParticleOutput() : MoveEffect(L"パーティクル出力", EffectKind::Output, EffectMedia::Video)
{
    declareOperations(kOperations);
    positionGroup = &position;
    sizeItem = &zoom;
    rotationItem = &angle;
}

ParticleOutput::~ParticleOutput() = default;

EffectDefine* ParticleOutput::getDefaultInputEffect()
{
    // A new particle object starts with the figure input.
    auto* service = System::Singleton<EffectService>::getInstance();
    return service != nullptr ? &service->findEffect(L"図形") : nullptr;
}

std::shared_ptr<EffectBase> ParticleOutput::create()
{
    return std::make_shared<ParticleOutput>();
}

}  // namespace Effect
