#include "script/EffectScriptRun.h"

#include "core/Exception.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptMovement.h"
#include "media/ResourceBuffer.h"
#include "script/ScriptPlugin.h"
#include "script/ScriptPluginInstance.h"

namespace Plugin {

std::unique_ptr<Media::ResourceBuffer> runEffectScript(Effect::EffectBase& effect,
                                                       Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer> image,
                                                       const std::string& text)
{
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&effect);
    if (script == nullptr || !script->getScriptResource() || !script->getScriptResource()->engine) {
        throw System::makeException("Plugin::runEffectScript", "not found script plugin.");
    }
    const std::shared_ptr<ScriptPlugin> engine = script->getScriptResource()->engine;
    std::unique_ptr<ScriptPluginInstance> instance = engine->createEffectInstance(effect, context);
    instance->image = std::move(image);
    instance->executeEffect(text);
    return std::move(instance->image);
}

double runMovementScript(const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
                         const Render::SectionTime& time, Render::RenderVideoTargetObject& context)
{
    if (!movement.engine) {
        throw System::makeException("Plugin::runMovementScript", "not found script plugin.");
    }
    const std::shared_ptr<ScriptPlugin> engine = movement.engine;
    std::unique_ptr<ScriptPluginInstance> instance = engine->createMovementInstance(movement, item, time, context);
    return instance->executeMovement(movement.scriptText);
}

}  // namespace Plugin
