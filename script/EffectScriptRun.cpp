/*
 * Runs script text for effects, scene changes, text blocks and movements. Each run finds its
 * engine, has it create an instance for the effect or movement, puts the inputs into the
 * instance's fields, executes the text and reads the result back. The instance lives only as long
 * as the call, so nothing kept in its fields reaches the next run.
 */
#include "script/EffectScriptRun.h"

#include "core/Exception.h"
#include "effect/EffectHooks.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptMovement.h"
#include "media/ResourceBuffer.h"
#include "script/ScriptPlugin.h"
#include "script/ScriptPluginInstance.h"

namespace Plugin {

namespace {

// The cast gives null for an effect that is no ScriptEffect; that, a missing resource and a
// resource without an engine all raise the same message, under the caller's name in place.
std::shared_ptr<ScriptPlugin> engineOf(Effect::EffectBase& effect, const char* place)
{
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&effect);
    if (script == nullptr || !script->getScriptResource() || !script->getScriptResource()->engine) {
        throw System::makeException(place, "not found script plugin.");
    }
    return script->getScriptResource()->engine;
}

}  // namespace

std::unique_ptr<Media::ResourceBuffer> runEffectScript(Effect::EffectBase& effect,
                                                       Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer> image,
                                                       const std::string& text)
{
    // Held by value and declared before the instance, so the engine is destroyed after it, even if
    // the script resource lets go of its engine during the run.
    const std::shared_ptr<ScriptPlugin> engine = engineOf(effect, "Plugin::runEffectScript");
    std::unique_ptr<ScriptPluginInstance> instance = engine->createEffectInstance(effect, context);
    instance->image = std::move(image);
    instance->executeEffect(text);
    // The explicit move is needed because image is a member, not a local. When executeEffect
    // raises, the picture is lost with the instance, as the caller has already given it up.
    return std::move(instance->image);
}

void runSceneChangeScript(Effect::EffectBase& effect, Render::RenderVideoTargetObject& context,
                          std::unique_ptr<Media::ResourceBuffer> before, float progress, const std::string& text)
{
    const std::shared_ptr<ScriptPlugin> engine = engineOf(effect, "Plugin::runSceneChangeScript");
    std::unique_ptr<ScriptPluginInstance> instance = engine->createEffectInstance(effect, context);
    // The picture is only an input here: whatever the script leaves in image is dropped with the
    // instance.
    instance->image = std::move(before);
    instance->sceneChangeProgress = progress;
    instance->executeEffect(text);
}

std::vector<Effect::TextScriptResult> runTextScripts(Effect::EffectBase& effect,
                                                     Render::RenderVideoTargetObject& context,
                                                     const std::vector<std::string>& blocks)
{
    const std::shared_ptr<ScriptPlugin> engine = engineOf(effect, "Plugin::runTextScripts");
    std::unique_ptr<ScriptPluginInstance> instance = engine->createEffectInstance(effect, context);
    std::vector<Effect::TextScriptResult> results(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // All blocks share the instance, so without this a block would also return the text of
        // those before it.
        instance->messageText.clear();
        try {
            instance->executeEffect(blocks[i]);
            results[i].text = instance->messageText;
        } catch (const std::exception& e) {
            // The loop goes on after a failure: if the second of three blocks raises, results[1]
            // holds the error and results[0] and results[2] their texts. Text the failed block had
            // already given is not copied.
            results[i].failed = true;
            results[i].error = e.what();
        }
    }
    return results;
}

double runMovementScript(const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
                         const Render::SectionTime& time, Render::RenderVideoTargetObject& context)
{
    if (!movement.engine) {
        throw System::makeException("Plugin::runMovementScript", "not found script plugin.");
    }
    // A copy of the pointer, so the engine outlives the instance even if the movement changes its
    // own during the run.
    const std::shared_ptr<ScriptPlugin> engine = movement.engine;
    std::unique_ptr<ScriptPluginInstance> instance = engine->createMovementInstance(movement, item, time, context);
    return instance->executeMovement(movement.scriptText);
}

}  // namespace Plugin
