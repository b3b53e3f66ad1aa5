#pragma once

#include <cstdint>
#include <string>

#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/ScriptPluginInstance.h"

namespace Plugin {

class LuaBase;

// How values enter the variable prelude.
// printf's "%f" of the value.
std::string formatFixed6(double value);
// The UTF-8 text as a Lua string literal: backslashes doubled, line breaks
// (CR LF, CR, LF) as \n, double quotes escaped.
void appendEscaped(std::string& out, const std::string& text);
// A stored string value, whose backslash sequences are Lua's escapes and stay,
// as a literal that nothing in it can end: quotes, line breaks and a lone
// backslash are escaped.
void appendStringValue(std::string& out, const std::string& text);

// A script run in a Lua state. It holds the script lock and its state from
// construction to destruction and is the current instance meanwhile.
class LuaInstance final : public ScriptPluginInstance {
public:
    // An effect run; the script control effect gets a fresh restricted state.
    LuaInstance(LuaBase& engine, Effect::EffectBase& effect, Render::RenderVideoTargetObject& context);
    // A movement run.
    LuaInstance(LuaBase& engine, const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
                const Render::SectionTime& time, Render::RenderVideoTargetObject& context);
    ~LuaInstance() override;

    void executeEffect(const std::string& text) override;
    double executeMovement(const std::string& text) override;
    void loadObjectVariables() override;
    void storeObjectVariables() override;
    void setScriptVariables() override;
    double getFieldNumber(const char* name) override;
    void setFieldNumber(const char* name, double value) override;
    void setFieldBoolean(const char* name, bool value) override;

    // Logs a failed load or run with the lines around the error, under the script's name.
    void reportScriptError(const char* message, const std::string& loadedText) const;

    LuaBase& getEngine() const { return engine; }
    Lua::lua_State* getState() const { return state; }
    // The performance counter just before the script body started.
    std::int64_t getStartCounter() const { return startCounter; }

    // Pushes the global obj table for the field operations; end pops it. Nothing
    // pops it while unwinding: a Lua error passing through would lose its message
    // to a pop, and the stack is cleared when the call or the next run starts.
    class VariableAccessSection {
    public:
        explicit VariableAccessSection(LuaInstance& instance);
        void end();
        VariableAccessSection(const VariableAccessSection&) = delete;
        VariableAccessSection& operator=(const VariableAccessSection&) = delete;

    private:
        LuaInstance& instance;
    };

private:
    // The field operations outside the script's own call run under lua_pcall: a
    // metamethod a script put on obj or package that raises would otherwise leave
    // Lua with no protected call to return to, which ends the process. A
    // standard exception of the body reaches the caller with its text.
    struct ProtectedCall {
        LuaInstance* self;
        void (LuaInstance::*body)();
        bool failed;
        char error[Script::kErrorTextSize];
    };
    static int runProtected(Lua::lua_State* state);
    void protect(void (LuaInstance::*body)());
    void publishVariables();
    void storeVariables();

    void enter();
    void setPackagePath();
    // Loads and runs text with the given results; raises with the Lua message.
    void run(const std::string& text, int results, const char* place);

    LuaBase& engine;
    Lua::lua_State* state = nullptr;
    Script::CurrentRun saved;
    bool locked = false;
    std::int64_t startCounter = 0;
    bool ownState = false;
};

}  // namespace Plugin
