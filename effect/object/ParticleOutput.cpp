#include "effect/object/ParticleOutput.h"

#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/NotBuilt.h"

namespace Effect {

ParticleOutput::ParticleOutput() : MoveEffect(L"パーティクル出力", EffectKind::Output, EffectMedia::Video)
{
    positionGroup = &position;
    sizeItem = &zoom;
    rotationItem = &angle;
}

ParticleOutput::~ParticleOutput() = default;

void ParticleOutput::outputVideo(Render::RenderVideoTargetObject&, Media::RenderBuffer&,
                                 std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ParticleOutput::outputVideo");
}

Render::RenderVideoTargetObjectView ParticleOutput::getOutputView(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::ParticleOutput::getOutputView");
}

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
