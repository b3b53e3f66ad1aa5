/*
 * Gives the script functions access to the run being served by forwarding to the current instance,
 * which holds the state. Most of the code is thin; the parts with logic choose a render context,
 * build the random source, and compute progress and elapsed time.
 */
#include "script/ScriptRunContext.h"

#include <stdexcept>

#include "effect/item/EffectItemNumber.h"
#include "effect/script/ScriptEffect.h"
#include "platform/os/Machine.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaCurrent.h"
#include "script/LuaInstance.h"
#include "script/ScriptGlobalMath.h"

namespace Script {

std::wstring scriptName()
{
    return currentInstance().getScriptName();
}

std::wstring scriptFolder()
{
    return currentInstance().getScriptFolder();
}

Render::RenderVideoTargetObject& renderContext()
{
    Plugin::LuaInstance& instance = currentInstance();
    // An instance without a context of its own falls back to its render target.
    if (instance.renderContext == nullptr) {
        return instance.getRenderVideoTarget();
    }
    return *instance.renderContext;
}

Render::RenderVideoTargetObject& renderTarget()
{
    return currentInstance().getRenderVideoTarget();
}

Effect::EffectBase& runningEffect()
{
    return currentInstance().getEffect();
}

double objectProgress()
{
    const Render::RenderVideoTargetObject& context = renderContext();
    if (!context.object) {
        return 0.0;
    }
    return Plugin::ScriptGlobalMath::objectProgress(context.time + context.timeBeyondFrame, context.object->frame.start,
                                                     context.object->frame.end);
}

// The returned source holds pointers into the storage, so the caller must keep the storage alive
// as long as it uses the source.
Plugin::ScriptRandom::Source randomSource(RandomSourceStorage& storage)
{
    const Plugin::LuaInstance& instance = currentInstance();
    const Render::RenderVideoTargetObject& context = *instance.renderContext;
    Plugin::ScriptRandom::Source source;
    source.layer = context.object ? context.object->layer : context.layer;
    if (instance.renderTarget != nullptr) {
        storage.subObject = instance.renderTarget->instanceIndex;
        source.subObject = &storage.subObject;
    }
    // The item seed is mixed in only when both a movement and its item are set; otherwise the
    // pointer stays null and baseSeed skips it.
    if (instance.movement != nullptr && instance.parameterItem != nullptr) {
        storage.itemSeed = static_cast<std::int32_t>(instance.parameterItem->getRandomSeed());
        source.itemSeed = &storage.itemSeed;
    }
    // Frames count from the context's start offset: frame 50 with offset 20 draws as 30. The
    // unsigned subtraction wraps where a signed one could overflow.
    source.frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(context.frame) -
                                             static_cast<std::uint32_t>(context.startOffset));
    return source;
}

double scriptTime()
{
    const std::int64_t frequency = Platform::Os::performanceFrequency();
    if (frequency <= 0) {
        return 0.0;
    }
    const std::int64_t elapsed = Platform::Os::performanceCounter() - currentInstance().getStartCounter();
    // Ticks become milliseconds: 5000 ticks at 1000000 per second give 5.
    return static_cast<double>(elapsed) * 1000.0 / static_cast<double>(frequency);
}

void appendMessage(const std::wstring& text)
{
    currentInstance().messageText += text;
}

// Hands out the owning pointer by reference, so a caller can replace or take the run's image.
std::unique_ptr<Media::ResourceBuffer>& runImage()
{
    return currentInstance().image;
}

void setDrawn()
{
    currentInstance().drawn = true;
}

void loadObjectVariables()
{
    currentInstance().loadObjectVariables();
}

void storeObjectVariables()
{
    currentInstance().storeObjectVariables();
}

Effect::EffectItem* findScriptItem(const std::string& key)
{
    // The pointer form of the cast yields null for other effect types, which then counts as an
    // item not found. The map keeps ownership of the item returned.
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&runningEffect());
    if (script == nullptr) {
        return nullptr;
    }
    const auto found = script->scriptItems.find(key);
    return found != script->scriptItems.end() ? found->second.get() : nullptr;
}

}  // namespace Script
