/*
 * Checks the Lua binding on two engines loaded at run time, LuaJIT and plain Lua 5.1. C++
 * functions wrapped by Script::published are registered in a Lua state, scripts call them, and a
 * C++ exception reaches the script as a Lua error. The functions find their engine through
 * Script::currentRun().binding, so it must point to the module that owns the state before a script
 * runs. The later tests use LuaModule and the library functions directly and check loading,
 * freeing, error codes and log lines.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/LogCapture.h"
#include "platform/os/ErrorCode.h"
#include "platform/os/Library.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaModule.h"

namespace {

constexpr const wchar_t* kLuaJit = L"libluajit-5.1.so.2";
constexpr const wchar_t* kLua = L"liblua5.1.so.0";

// Shared by all tests in the process, so set it to 0 right before the call to be measured.
int destroyed = 0;

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test must come first: with a shorter text the unsigned subtraction would wrap
    // around.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Counted {
    ~Counted() { ++destroyed; }
};

int twice(Lua::lua_State* state)
{
    // Takes the engine from the current run, not from the state, so a wrong binding would call
    // into the other library.
    const Plugin::LuaModule& lua = Script::lua();
    lua.lua_pushnumber(state, 2 * Script::checkNumber(state, 1));
    // Lua reads the return value as the number of results on the stack.
    return 1;
}

int fail(Lua::lua_State* state)
{
    // Lives on the stack across the throw, so its destructor shows whether the C++ frame was
    // unwound; a plain jump out of the function would skip it.
    Counted alive;
    throw std::runtime_error("broken " + Script::checkString(state, 1));
}

// A Lua state of one library with the two test functions published.
class State {
public:
    explicit State(const wchar_t* library)
    {
        // Loading comes first because the calls that follow go through pointers looked up in the
        // library.
        module.loadModule(library);
        state = module.luaL_newstate();
        module.luaL_openlibs(state);
        // Saved before the binding is replaced, so nested State objects restore each other's run
        // when destroyed in reverse order.
        saved = Script::currentRun();
        Script::currentRun().binding = &module;
        global.add("twice", &Script::published<twice>);
        object.add("fail", &Script::published<fail>);
        // Registering under "_G" makes twice a global, while "obj" becomes a table, so scripts
        // call obj.fail.
        module.luaL_register(state, "_G", global.data());
        module.luaL_register(state, "obj", object.data());
    }
    ~State()
    {
        // The state is closed while the library's code is still loaded, and the old run is
        // restored before the module is freed, so the binding is not left on a freed module.
        module.lua_close(state);
        Script::currentRun() = saved;
        module.freeModule();
    }

    // The first result as text, or the error message after "error: ".
    std::string run(const char* text)
    {
        // Drops what registration or an earlier run left on the stack, so index -1 is this run's
        // result or message.
        module.lua_settop(state, 0);
        // The call runs only if the text compiled. Either failure leaves its message on top, and
        // asking for one result turns a missing one into nil.
        if (module.luaL_loadstring(state, text) != 0 || module.lua_pcall(state, 0, 1, 0) != 0) {
            return std::string("error: ") + module.toString(state, -1);
        }
        const char* result = module.toString(state, -1);
        // The text belongs to Lua, so it is copied into the returned string. A result with no text
        // form also reads as "nil", which is why the scripts use tostring or type.
        return result ? result : "nil";
    }

    Plugin::LuaModule module;
    Lua::lua_State* state = nullptr;
    Script::FunctionTable global;
    Script::FunctionTable object;
    Script::CurrentRun saved;
};

}  // namespace

TEST(LuaBinding, PublishedFunctionsRunAndRaiseOnBothEngines)
{
    for (const wchar_t* library : {kLuaJit, kLua}) {
        SCOPED_TRACE(std::filesystem::path(library).string());
        State lua(library);
        EXPECT_EQ(lua.run("return twice(21)"), "42");
        // A string that looks like a number is accepted: '4' becomes 4 and gives 8.
        EXPECT_EQ(lua.run("return twice('4')"), "8");
        // Where the engine puts the chunk name in front differs; the text after it does not.
        EXPECT_TRUE(endsWith(lua.run("return twice()"), ": bad argument #1 (number expected, got no value)"));
        // Needed in each pass: the pcall below destroys a second Counted, so the second engine
        // would start from 2.
        destroyed = 0;
        EXPECT_EQ(lua.run("obj.fail('x')"), "error: [string \"obj.fail('x')\"]:1: broken x");
        // The body's objects are gone before Lua leaves it.
        EXPECT_EQ(destroyed, 1);
        // The state stays usable, and a protected call sees the message.
        EXPECT_EQ(lua.run("local ok, m = pcall(obj.fail, 'y') return tostring(ok) .. m"), "falsebroken y");
        EXPECT_EQ(lua.run("return twice(1.5)"), "3");
    }
}

TEST(LuaBinding, BothEnginesLiveInOneProcess)
{
    State jit(kLuaJit);
    State plain(kLua);
    // Building plain left the binding on its module, so it has to be set back before a script runs
    // on jit.
    Script::currentRun().binding = &jit.module;
    EXPECT_EQ(jit.run("return type(jit)"), "table");
    Script::currentRun().binding = &plain.module;
    // The global table jit exists in LuaJIT only, which tells the two engines apart.
    EXPECT_EQ(plain.run("return type(jit)"), "nil");
    EXPECT_EQ(plain.run("return _VERSION"), "Lua 5.1");
}

TEST(LuaBinding, LoadsOnceAndFreesOnce)
{
    LogCapture log;
    Plugin::LuaModule module;
    // Freeing a module that was not loaded must do nothing and log nothing.
    module.freeModule();
    EXPECT_TRUE(log.texts().empty());
    module.loadModule(kLuaJit);
    module.loadModule(kLuaJit);
    EXPECT_TRUE(module.loaded());
    module.freeModule();
    module.freeModule();
    EXPECT_FALSE(module.loaded());
    // Two loads and three frees leave one line of each kind, so the repeated calls had no effect.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "INFO|Plugin::LuaModule::loadModule|load script module [libluajit-5.1.so.2]",
                               "INFO|Plugin::LuaModule::freeModule|free script module"}));
}

TEST(LuaBinding, FailedLoadsReleaseAndRetry)
{
    struct Case {
        const wchar_t* library;
        std::uint32_t code;
        const char* call;
    };
    const Case cases[] = {
        // A real library without the Lua interface: the first name is missing.
        {L"libm.so.6", 127, "GetProcAddress"},
        {L"libnothing-here.so.7", 126, "LoadLibrary"},
        // A path is never opened, whatever it names.
        {L"./libluajit-5.1.so.2", 126, "LoadLibrary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        Plugin::LuaModule module;
        // The second attempt must fail in the same way, which shows that the first did not leave
        // the module half loaded.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                module.loadModule(c.library);
                ADD_FAILURE() << "loaded";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(c.call), std::string::npos) << e.what();
            }
            EXPECT_EQ(Platform::Os::lastError(), c.code);
            EXPECT_FALSE(module.loaded());
        }
        std::vector<std::string> lines;
        for (const auto& line : log.lines) {
            // Only INFO lines are compared, picked by the address of the log type, so lines of
            // other types do not disturb the expected list.
            if (line.type == &System::Log::INFO) {
                lines.push_back(line.message);
            }
        }
        const std::string load = "load script module [" + std::filesystem::path(c.library).string() + "]";
        // With 127 the library was opened and a name was missing, so it is freed again. With 126
        // nothing was opened, so there is no free line.
        if (c.code == 127) {
            EXPECT_EQ(lines, (std::vector<std::string>{load, "free script module", load, "free script module"}));
        } else {
            EXPECT_EQ(lines, (std::vector<std::string>{load, load}));
        }
    }
}

TEST(LuaBinding, MissingNameCarriesTheLoadersText)
{
    void* library = Platform::Os::openLibrary("libm.so.6");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Platform::Os::librarySymbol(library, "lua_pcall"), nullptr);
    EXPECT_EQ(Platform::Os::lastError(), 127u);
    EXPECT_NE(Platform::Os::lastErrorMessage().find("lua_pcall"), std::string::npos);
    EXPECT_TRUE(Platform::Os::closeLibrary(library));
}

TEST(LuaBinding, AFakeLibraryInTheCurrentFolderIsNeverLoaded)
{
    // A library by the soname in the current folder: libm lacks the Lua interface,
    // so loading it would fail.
    const char* tmp = std::getenv("QV_TEST_TMP");
    // The process id keeps test runs at the same time out of each other's folder.
    const auto folder = (tmp != nullptr ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path()) /
                        ("fake-lua-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    void* libm = Platform::Os::openLibrary("libm.so.6");
    // The file is found through a symbol inside it, so this has to happen before the library is
    // closed.
    const std::string libmPath = Platform::Os::moduleFileNameOf(Platform::Os::librarySymbol(libm, "cos"));
    Platform::Os::closeLibrary(libm);
    for (const char* candidate : {"/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/", "/lib64/", "/usr/lib/"}) {
        // If libmPath is absolute, the / operator drops the candidate folder and yields libmPath
        // itself.
        const auto source = std::filesystem::path(candidate) / libmPath;
        if (std::filesystem::exists(source)) {
            std::filesystem::copy_file(source, folder / "libluajit-5.1.so.2",
                                       std::filesystem::copy_options::overwrite_existing);
            break;
        }
    }
    // Stops here if no copy was made: without the decoy the load below would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(folder / "libluajit-5.1.so.2"));
    const auto saved = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it has to be set back at the end.
    std::filesystem::current_path(folder);
    Plugin::LuaModule module;
    EXPECT_NO_THROW(module.loadModule(kLuaJit));
    EXPECT_TRUE(module.loaded());
    // The decoy has no lua_pcall, so a pointer here means that the real engine was loaded.
    EXPECT_NE(module.lua_pcall, nullptr);
    module.freeModule();
    // Leave the folder before deleting it, or the process would be left in a folder that no longer
    // exists.
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(folder);
}
