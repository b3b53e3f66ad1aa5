#pragma once

#include <memory>
#include <string>

namespace Effect {
class EffectBase;
class EffectItemNumber;
class ScriptMovement;
}  // namespace Effect
namespace Render {
class RenderVideoTargetObject;
struct SectionTime;
}  // namespace Render

namespace Plugin {

class ScriptPluginInstance;

// A script engine: makes the instances that run scripts, one per run.
class ScriptPlugin {
public:
    virtual ~ScriptPlugin();

    virtual std::unique_ptr<ScriptPluginInstance> createMovementInstance(const Effect::ScriptMovement& movement,
                                                                         const Effect::EffectItemNumber& item,
                                                                         const Render::SectionTime& time,
                                                                         Render::RenderVideoTargetObject& context) = 0;
    virtual std::unique_ptr<ScriptPluginInstance> createEffectInstance(Effect::EffectBase& effect,
                                                                       Render::RenderVideoTargetObject& context) = 0;
    // Runs a bare expression chunk (UTF-8) and returns its first result as a number.
    virtual double executeScript(const std::string& text);

    // "Lua5.1.4" or "LuaJIT2.1".
    std::wstring name;
    // "lua" or "luaJIT".
    std::string tag;
    // The library's soname.
    std::wstring libraryFile;
};

}  // namespace Plugin
