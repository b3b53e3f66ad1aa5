#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/ScriptPluginInstance.h"
#include "script/ScriptValue.h"

namespace Effect {
class EffectItem;
}

namespace Script {
class RunBudget;
}

namespace Plugin {

class LuaBase;

// printf's "%f" of the value: number items reach scripts rounded to it.
std::string formatFixed6(double value);
// The number formatFixed6 writes, read back: what a script sees of a number item.
double roundFixed6(double value);

// A script run in a Lua state. It holds the script lock and its state from
// construction to destruction and is the current instance meanwhile.
class LuaInstance final : public ScriptPluginInstance {
public:
    // An effect run; an effect that runs project text gets a fresh restricted state.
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
    void setFieldNumbers(const char* const* names, const double* values, std::size_t count) override;
    void getFieldNumbers(const char* const* names, double* values, std::size_t count) override;

    // Logs a failed load or run with the lines around the error, under the script's name.
    void reportScriptError(const char* message, const std::string& loadedText) const;

    LuaBase& getEngine() const { return engine; }
    Lua::lua_State* getState() const { return state; }
    // Bytes print wrote in this run.
    std::size_t printedBytes = 0;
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
    void protect(void (LuaInstance::*body)(), const Script::RunBudget& budget);
    void publishVariables();
    void storeVariables();

    void enter();
    void setPackagePath();
    // Of the compiled chunks a pooled state keeps, by their text, in its registry.
    static constexpr lua_Integer kChunkCacheEntries = 64;
    static constexpr std::size_t kChunkCacheTextLimit = 64 * 1024;
    struct ChunkLoad {
        const std::string* text;
        // The chunk's name; empty when the text names itself.
        const std::string* name;
        int status;
        // Pushed after the chunk, as its arguments.
        const std::vector<Script::ScriptValue>* arguments;
    };
    // Pushes a function of the state that sets (or returns) the named fields of the
    // table it is given, compiled once per list of names; false when a name is no plain name.
    static constexpr std::size_t kAccessorFieldLimit = 64;
    bool pushFieldAccessor(const char* const* names, std::size_t count, bool setter);
    // Returns the chunk of the text, from the cache or compiled (then cached), and after it the
    // run's arguments; or the load error.
    static int loadChunk(Lua::lua_State* state);
    // On an empty stack: the cache table at 1 and the chunk on top; false with the load error on top.
    static bool pushChunk(const LuaModule& lua, Lua::lua_State* state, ChunkLoad& load);
    // Pushes the C function as a Lua function the state keeps, made on first use.
    void pushHostFunction(lua_CFunction function);
    // Loads and runs text, under the name unless that is empty, with the local values as its
    // arguments; raises with the Lua message, or the bound the run crossed.
    void run(const std::string& text, const std::string& name, int results, const char* place,
             const Script::RunBudget& budget);
    // A code or table item's value as data; a value that is not data is refused and
    // the header's default takes its place. Returns the default's text when that is
    // code, which only the script's own header can write.
    std::optional<std::string> publishCode(const std::string& key, const Effect::EffectItem& item,
                                           const std::string& text, bool table, Script::ScriptValue& value);
    // Assigns a value to the target a key names: a local of the script, a global or another place.
    void publishValue(std::string_view target, Script::ScriptValue&& value);

    LuaBase& engine;
    Lua::lua_State* state = nullptr;
    Script::CurrentRun saved;
    bool locked = false;
    std::int64_t startCounter = 0;
    bool ownState = false;
    // The locals of the prelude, in order (views of the effect's item keys, read while
    // the prelude is written), and their values.
    std::vector<std::string_view> localNames;
    std::vector<Script::ScriptValue> localValues;
};

}  // namespace Plugin
