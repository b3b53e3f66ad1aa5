/*
 * Builds a throwaway program folder, copies compiled script modules into it, starts the module
 * service and checks what it loads, refuses, reports and unloads. The service scans the folder
 * while it starts, so files and refusals have to be in place before start(). Hooks send trust
 * questions and error boxes into vectors of the fixture, which the cases compare afterwards. Other
 * cases skip the folder and register tables made of probe functions; scripts then call these
 * through both Lua engines, and what the probes read is collected in one shared list.
 */
#include "script/ScriptModuleService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FileText.h"
#include "ScriptHarness.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginHooks.h"
#include "script/ScriptModule.h"

namespace {

namespace fs = std::filesystem;

// Without QV_BINARY_DIR the path starts at the working directory, so "calc" becomes
// "./modules/calc.mod2".
fs::path builtModule(const char* name)
{
    const char* binary = std::getenv("QV_BINARY_DIR");
    return fs::path(binary ? binary : ".") / "modules" / (std::string(name) + ".mod2");
}

// Tells whether a library is still loaded by looking for its path in the process's own memory map,
// a Linux facility. The full path matters: two copies are both called calc.mod2, and
// ".../Script/calc.mod2" does not match the line of ".../Script/pack/calc.mod2".
bool mapped(const fs::path& path)
{
    return TestSupport::readText("/proc/self/maps").find(path.string()) != std::string::npos;
}

// A program folder whose data folder holds the script modules of a case, the trust
// list answering from a set, and the error boxes recorded.
class ScriptModuleServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each case run in the process gets its own folder, script-modules0, script-modules1 and
        // so on, so a library path seen in the memory map cannot belong to an earlier case.
        static int counter = 0;
        const char* tmp = std::getenv("QV_TEST_TMP");
        root = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / ("script-modules" + std::to_string(counter++));
        fs::create_directories(root / "install" / "data");
        // The program folder has to be redirected before any service starts, since the scan finds
        // its modules through it.
        System::FileName::resetVariableList((root / "install").wstring());
        script = root / "install" / "data" / "Script";
        fs::create_directories(script);
        // Both callbacks capture this and write into the fixture's vectors, so they must not be
        // called once the fixture is gone.
        Effect::effectHooks().showError = [this](const std::wstring& text) { errors.push_back(text); };
        Plugin::pluginHooks().confirmTrustModule = [this](const std::wstring& key) {
            asked.push_back(key);
            return refused.count(key) == 0;
        };
    }
    // Takes the services down in the reverse order of start(), the modules first while the
    // services they were started with still exist. A case may already have reset modules itself;
    // resetting an empty pointer does nothing. The folder is deleted last, after the libraries in
    // it have been let go.
    void TearDown() override
    {
        modules.reset();
        configHandles.reset();
        logHandles.reset();
        trust.reset();
        System::FileName::resetVariableList();
        fs::remove_all(root);
    }

    // The target name is independent of the built one, so a single library can stand in the folder
    // under several names. Has to run before start(), because a file added later misses the scan.
    void place(const char* built, const fs::path& relative)
    {
        fs::create_directories((script / relative).parent_path());
        fs::copy_file(builtModule(built), script / relative, fs::copy_options::overwrite_existing);
    }

    // Creates the services in the order they are needed: the trust list is loaded and the handle
    // lists exist before the script module service, whose creation scans the folder and already
    // asks for trust. The returned reference is valid until modules is reset.
    Plugin::ScriptModuleService& start()
    {
        trust = std::make_unique<System::Singleton<Plugin::ModuleService>>();
        System::Singleton<Plugin::ModuleService>::getInstance()->loadTrustFile();
        logHandles = std::make_unique<System::Singleton<Plugin::LogHandleList>>();
        configHandles = std::make_unique<System::Singleton<Plugin::ConfigHandleList>>();
        modules = std::make_unique<System::Singleton<Plugin::ScriptModuleService>>();
        return *System::Singleton<Plugin::ScriptModuleService>::getInstance();
    }

    fs::path root;
    fs::path script;
    std::vector<std::wstring> errors;
    // Keys in the order the questions came, which also shows the order of the scan.
    std::vector<std::wstring> asked;
    // Keys the trust question answers with no; a key not listed here is trusted.
    std::set<std::wstring> refused;
    // The hook guards are members, so they are constructed before SetUp replaces the callbacks and
    // destroyed after TearDown has ended the services.
    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks()};
    System::ScopedHooks<Plugin::PluginHooks> pluginHooks{Plugin::pluginHooks()};
    // Declared in the order start() fills them, so plain member destruction would also run from
    // the modules back to the trust list.
    std::unique_ptr<System::Singleton<Plugin::ModuleService>> trust;
    std::unique_ptr<System::Singleton<Plugin::LogHandleList>> logHandles;
    std::unique_ptr<System::Singleton<Plugin::ConfigHandleList>> configHandles;
    std::unique_ptr<System::Singleton<Plugin::ScriptModuleService>> modules;
};

TEST_F(ScriptModuleServiceTest, TheScanLoadsTrustedModulesOfTheFolderAndItsSubFolders)
{
    // Each file stands for one outcome: loaded, duplicate, too deep, in a hidden folder, failing
    // in one of three ways, refused, or with another extension.
    place("calc", "calc.mod2");
    place("calc", "pack/calc.mod2");
    place("quiet", "pack/quiet.mod2");
    place("calc", "pack/deep/deeper.mod2");
    place("calc", ".hidden/hidden.mod2");
    place("tableless", "tableless.mod2");
    place("faulty", "faulty.mod2");
    // The same library as calc.mod2, so nothing but the refusal can keep it out.
    place("calc", "refused.mod2");
    refused.insert(L"refused.mod2");
    TestSupport::writeText(script / "text.mod2", "not a library");
    TestSupport::writeText(script / "calc.anm2", "-- not a module");

    Plugin::ScriptModuleService& service = start();

    // Files of the folder itself come first in name order, then those of the sub-folder, with keys
    // relative to the script folder and joined by a backslash. The file two levels down, the one
    // in .hidden and the .anm2 file are not even asked about.
    const std::vector<std::wstring> expectedAsked = {L"calc.mod2", L"faulty.mod2", L"refused.mod2", L"tableless.mod2",
                                                     L"text.mod2",
                                                     L"pack\\calc.mod2", L"pack\\quiet.mod2"};
    EXPECT_EQ(asked, expectedAsked);
    EXPECT_NE(service.findModule(L"calc"), nullptr);
    EXPECT_NE(service.findModule(L"quiet"), nullptr);
    for (const wchar_t* absent : {L"deeper", L"hidden", L"faulty", L"tableless", L"refused", L"text"}) {
        EXPECT_EQ(service.findModule(absent), nullptr) << System::wideToUtf8(absent);
    }
    // The errors follow the order of the scan: faulty, tableless and text give the first three,
    // and pack\calc, reached after them, gives the fourth. The refused module adds none, as
    // turning down a module is not an error.
    ASSERT_EQ(errors.size(), 4u);
    for (const std::wstring& error : {errors[0], errors[1], errors[2]}) {
        EXPECT_EQ(error.rfind(L"Failed to register script module.\n\n", 0), 0u);
    }
    // The fault reading the table is caught by the guard, which names the plug-in.
    EXPECT_NE(errors[0].find(L"initializeScriptModule"), std::wstring::npos) << System::wideToUtf8(errors[0]);
    EXPECT_NE(errors[0].find(L"faulty.mod2"), std::wstring::npos);
    EXPECT_NE(errors[1].find(L"GetProcAddress"), std::wstring::npos);
    EXPECT_NE(errors[2].find(L"LoadLibrary"), std::wstring::npos);
    EXPECT_EQ(errors[3], L"Failed to register script module. [calc]\n\nDuplicate effects with the same key exist.");
    // The first calc stays loaded; the duplicate and the failures are unloaded again.
    EXPECT_TRUE(mapped(script / "calc.mod2"));
    EXPECT_FALSE(mapped(script / "pack" / "calc.mod2"));
    EXPECT_FALSE(mapped(script / "tableless.mod2"));
    EXPECT_FALSE(mapped(script / "faulty.mod2"));
    EXPECT_FALSE(mapped(script / "refused.mod2"));

    const std::vector<Plugin::ModuleInfoEntry> rows = service.getModuleInfoList();
    // The quiet module was found above, so one row means that it is loaded but left out of the
    // list.
    ASSERT_EQ(rows.size(), 1u) << "a module without information is not listed";
    EXPECT_EQ(rows[0].name, L"calc");
    EXPECT_EQ(rows[0].information, L"計算モジュール");
    EXPECT_EQ(rows[0].typeLabel, L"スクリプトモジュール");
    EXPECT_EQ(rows[0].note, L"");
    EXPECT_EQ(rows[0].type, 5);

    // Ends the service while the folder still exists, so that the map shows the unloading and not
    // the clean-up of the fixture.
    modules.reset();
    EXPECT_FALSE(mapped(script / "calc.mod2")) << "the service unloads its modules";
}

// The plug-in start runs before the table is read and its end before unloading; a
// refusing start skips the module, and a fault in the end is logged, never raised.
TEST_F(ScriptModuleServiceTest, PluginStartAndEndFrameEveryLoadedModule)
{
    place("calc", "calc.mod2");
    place("refusing", "refusing.mod2");
    place("endfault", "pack/endfault.mod2");
    // Has to exist before start(), since the modules write their first lines while they are being
    // loaded.
    LogCapture log;
    Plugin::ScriptModuleService& service = start();
    EXPECT_NE(service.findModule(L"calc"), nullptr);
    EXPECT_EQ(service.findModule(L"refusing"), nullptr);
    EXPECT_NE(service.findModule(L"endfault"), nullptr);
    // Only the refusing start is reported; endfault loads normally, because its fault comes at the
    // end.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(L"initialize plugin failed\n\n[Note]\nPlugin: " + (script / "refusing.mod2").wstring()),
              std::wstring::npos)
        << System::wideToUtf8(errors[0]);
    EXPECT_FALSE(mapped(script / "refusing.mod2"));
    // The handles reached the module before its table was read.
    const std::string data = (root / "install" / "data").string() + "/";
    EXPECT_TRUE(log.contains("INFO|Plugin::calc.mod2|app_data_path=" + data));
    EXPECT_TRUE(log.contains("INFO|Plugin::calc.mod2|default_font=" + System::wideToUtf8(Setting::Metric::defaultFamily)
                             + " 13.0"));

    // Runs the end of both remaining modules. The fault in endfault must neither leave the
    // destructor nor keep calc from being unloaded.
    EXPECT_NO_THROW(modules.reset());
    // The text is compared only up to "0x", so the case does not depend on the code that follows.
    EXPECT_TRUE(log.contains("ERROR|Plugin::ScriptModule::~ScriptModule|(void (*)())uninitializeProc() structured "
                             "exception\n\n[Note]\nCode: 0x"));
    EXPECT_FALSE(mapped(script / "pack" / "endfault.mod2")) << "a failing end still unloads";
    EXPECT_FALSE(mapped(script / "calc.mod2"));
}

// The shipped test module through obj.module on both engines.
TEST_F(ScriptModuleServiceTest, ScriptsCallTheModulesFunctions)
{
    place("calc", "calc.mod2");
    start();
    // An empty error means that the run has to succeed and print the given lines; otherwise error
    // is a piece of the expected message and the lines are not looked at.
    struct Case {
        const char* script;
        std::vector<std::string> lines;
        const char* error;
    };
    // In the second case select('#') counts what pcall returns, false and the message, which gives
    // the 2; the last pcall then prints both values. In the fourth, a string in place of the table
    // and a number in place of the list read as 0 and nil instead of failing. 'Calc' is not found
    // because the lookup respects case.
    const Case cases[] = {
        {"local m = obj.module('calc') print(m.sum(3, 4))", {"7 12"}, ""},
        {"local m = obj.module('calc') print(select('#', pcall(m.fail, 'bad input')), pcall(m.fail, 'bad input'))",
         {"2 false bad input"}, ""},
        {"print(obj.module('calc').total({base = 1, scale = 2, name = 'n'}, {1.5, 2.5}))", {"10 n"}, ""},
        {"print(obj.module('calc').total('x', 3))", {"0 nil"}, ""},
        {"obj.module('Calc')", {}, "module not found"},
        {"obj.module('missing')", {}, "module not found"},
    };
    for (const bool luaJit : {true, false}) {
        ScriptHarness harness(luaJit);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.script) + (luaJit ? " (LuaJIT)" : " (Lua)"));
            // The harness serves all cases of one engine, so lines left from the previous case
            // would be compared with this one.
            harness.log.lines.clear();
            const ScriptHarness::Result result = harness.runEffect(c.script);
            if (*c.error) {
                EXPECT_TRUE(result.failed);
                EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
            } else {
                EXPECT_EQ(result.error, "");
                EXPECT_EQ(harness.scriptLines(), c.lines);
            }
        }
    }
}

// A module function that faults ends the run with the guard's own text, followed by the
// function and the place of the script that called it, on both engines.
TEST_F(ScriptModuleServiceTest, AFaultInAModuleFunctionNamesTheFunctionAndTheCallingLine)
{
    place("calc", "calc.mod2");
    start();
    for (const bool luaJit : {true, false}) {
        SCOPED_TRACE(luaJit ? "LuaJIT" : "Lua");
        ScriptHarness harness(luaJit);
        HarnessScript script(L"Crash");
        // Only the file name of this path appears in the expected place, [Crash.anm2].
        script.getScriptResource()->path = L"/s/Crash.anm2";
        script.getScriptResource()->text = "local m = obj.module('calc')\nlocal n = m.sum(1, 2)\nm.crash()\n";
        const ScriptHarness::Result result = harness.runEffect(script, script.getScriptResource()->text);
        ASSERT_TRUE(result.failed);
        // The message is checked at its start and its end; from the part between, which describes
        // the fault, only the module's file name is required.
        const std::string kept = "lua.pcall() structured exception\n\n[Note]\n";
        EXPECT_EQ(result.error.compare(0, kept.size(), kept), 0) << result.error;
        EXPECT_NE(result.error.find("calc.mod2"), std::string::npos) << result.error;
        const std::string added = "\n\n[Place]\nPlugin::LuaInstance::executeEffect()"
                                  "\n\n[Script Module]\ncalc.crash\n\n[Script]\n[Crash.anm2]:3";
        // Stops here on a shorter message: the subtraction below would wrap around and substr
        // would throw.
        ASSERT_GE(result.error.size(), added.size());
        EXPECT_EQ(result.error.substr(result.error.size() - added.size()), added) << result.error;
    }
}

// What the probe functions saw, one "name=value" each.
std::vector<std::string>& seen()
{
    // Static because the entries of a function table are plain function pointers and cannot carry
    // a list of their own. It outlives a run, so the test clears it before each engine.
    static std::vector<std::string> lines;
    return lines;
}

// The quotes keep a null pointer apart from a text that reads "null".
std::string text(const char* value)
{
    return value ? std::string("\"") + value + "\"" : "null";
}

void record(const char* name, const std::string& value)
{
    seen().push_back(std::string(name) + "=" + value);
}

// Called as probe(5, 2.5, "s", {k = 3, x = 1.5, t = "v", b = true, 7, 8}, true, nil, guarded, "abc").
void probeArguments(SCRIPT_MODULE_CALL* call)
{
    // Argument indexes count from 0, so with eight arguments -1 and arg_count() are the nearest
    // indexes outside the range on either side. The order of these records is the order of
    // expectedArguments in the test; a new one needs its entry at the same position there.
    record("arg_count", std::to_string(call->arg_count()));
    record("arg_int 0", std::to_string(call->arg_int(0)));
    record("arg_int -1", std::to_string(call->arg_int(-1)));
    record("arg_int count", std::to_string(call->arg_int(call->arg_count())));
    record("arg_double 1", std::to_string(call->arg_double(1)));
    record("arg_double -1", std::to_string(call->arg_double(-1)));
    record("arg_double count", std::to_string(call->arg_double(call->arg_count())));
    record("arg_text 2", text(call->arg_text(2)));
    record("arg_text table", text(call->arg_text(3)));
    record("arg_text -1", text(call->arg_text(-1)));
    record("arg_text count", text(call->arg_text(call->arg_count())));
    record("arg_data table", call->arg_data(3) ? "pointer" : "null");
    record("arg_data -1", call->arg_data(-1) ? "pointer" : "null");
    record("arg_field_int", std::to_string(call->arg_field_int(3, "k")));
    record("arg_field_double", std::to_string(call->arg_field_double(3, "x")));
    record("arg_field_text", text(call->arg_field_text(3, "t")));
    // The field holds the number 3, which is handed over as the text "3".
    record("arg_field_text number", text(call->arg_field_text(3, "k")));
    record("arg_field_bool", std::to_string(call->arg_field_bool(3, "b")));
    record("arg_field_int missing", std::to_string(call->arg_field_int(3, "none")));
    record("arg_field_int null key", std::to_string(call->arg_field_int(3, nullptr)));
    // Argument 6 is the table whose __index raises an error. The read has to give 0 without
    // running it.
    record("arg_field_int guarded", std::to_string(call->arg_field_int(6, "any")));
    // Strings in Lua have a metatable that leads to the string library, so an ordinary index of
    // "len" would find a function; a raw read finds nothing.
    record("arg_field_text string", text(call->arg_field_text(7, "len")));
    record("arg_field_int number", std::to_string(call->arg_field_int(0, "k")));
    record("arg_field_double number", std::to_string(call->arg_field_double(0, "k")));
    record("arg_field_bool number", std::to_string(call->arg_field_bool(0, "k")));
    record("arg_field_int -1", std::to_string(call->arg_field_int(-1, "k")));
    record("arg_field_double count", std::to_string(call->arg_field_double(call->arg_count(), "k")));
    // Only the list part counts: 7 and 8 give 2, while k, x, t and b are left out.
    record("arg_length", std::to_string(call->arg_length(3)));
    record("arg_length -1", std::to_string(call->arg_length(-1)));
    record("arg_length count", std::to_string(call->arg_length(call->arg_count())));
    // Elements also count from 0 here, so element 0 is Lua's t[1], the 7, element 1 is the 8, and
    // element 2 is the first one past the end.
    record("arg_element_int", std::to_string(call->arg_element_int(3, 0)));
    record("arg_element_double", std::to_string(call->arg_element_double(3, 1)));
    record("arg_element_text", text(call->arg_element_text(3, 0)));
    record("arg_element_int past", std::to_string(call->arg_element_int(3, 2)));
    record("arg_element_text past", text(call->arg_element_text(3, 2)));
    record("arg_element_int number", std::to_string(call->arg_element_int(0, 0)));
    record("arg_element_double string", std::to_string(call->arg_element_double(7, 0)));
    record("arg_element_text -1", text(call->arg_element_text(-1, 0)));
    record("arg_element_int guarded", std::to_string(call->arg_element_int(6, 0)));
    record("arg_bool 4", std::to_string(call->arg_bool(4)));
    record("arg_bool nil", std::to_string(call->arg_bool(5)));
    record("arg_bool -1", std::to_string(call->arg_bool(-1)));
    record("arg_bool count", std::to_string(call->arg_bool(call->arg_count())));
}

int ints[] = {1, 2};
double doubles[] = {0.5, 1.5};
const char* texts[] = {"p", "q"};
const char* keys[] = {"a", "b"};
bool bools[] = {true, false};

// Each call adds one result, so a script receives fifteen values in this order, and
// expectedReturns lists them the same way. The fields calls pair keys[i] with the value at i,
// while the elements calls make a list starting at 1.
void probeReturns(SCRIPT_MODULE_CALL* call)
{
    call->return_int(-3);
    call->return_double(0.25);
    call->return_text("t");
    call->return_data(&ints);
    call->return_fields_int(keys, ints, 2);
    call->return_fields_double(keys, doubles, 2);
    call->return_fields_text(keys, texts, 2);
    call->return_elements_int(ints, 2);
    call->return_elements_double(doubles, 2);
    call->return_elements_text(texts, 2);
    call->return_bool(true);
    call->return_elements_bool(bools, 2);
    call->return_fields_bool(keys, bools, 2);
    // A length of 0 still returns a value, an empty table, so later results keep their positions.
    call->return_elements_int(ints, 0);
    call->return_fields_int(keys, ints, 0);
}

// More results than a Lua stack holds.
void probeFlood(SCRIPT_MODULE_CALL* call)
{
    for (int i = 0; i < 100000; ++i) {
        call->return_int(i);
    }
}

// The entry with a null name ends the list. "none" has a name but no function, so it is a real
// entry that the service keeps and that fails only when a script calls it.
SCRIPT_MODULE_FUNCTION probeFunctions[] = {
    {u"arguments", probeArguments},
    {u"returns", probeReturns},
    {u"none", nullptr},
    {u"flood", probeFlood},
    {nullptr, nullptr},
};
SCRIPT_MODULE_TABLE probeTable = {u"", probeFunctions};

// Every host function of the call table, through the real binding on both engines.
TEST_F(ScriptModuleServiceTest, TheCallTableReadsArgumentsAndPushesResults)
{
    Plugin::ScriptModuleService& service = start();
    // The module is named after the file without folder and extension, here "probe"; no such file
    // has to exist.
    service.registerPlugin(&probeTable, L"/plugins/probe.vnx2");
    ASSERT_NE(service.findModule(L"probe"), nullptr);
    // Modules are built separately against this layout, so its size is pinned at 28 pointers. A
    // member added or removed shows up here.
    EXPECT_EQ(sizeof(SCRIPT_MODULE_CALL), 28 * sizeof(void*));
    // std::to_string writes doubles with six decimals, so 2.5 reads "2.500000", and a bool reads
    // as 1 or 0.
    const std::vector<std::string> expectedArguments = {
        "arg_count=8", "arg_int 0=5", "arg_int -1=0", "arg_int count=0",
        "arg_double 1=2.500000", "arg_double -1=0.000000", "arg_double count=0.000000",
        "arg_text 2=\"s\"", "arg_text table=null", "arg_text -1=null", "arg_text count=null",
        "arg_data table=null", "arg_data -1=null",
        "arg_field_int=3", "arg_field_double=1.500000", "arg_field_text=\"v\"", "arg_field_text number=\"3\"",
        "arg_field_bool=1", "arg_field_int missing=0", "arg_field_int null key=0", "arg_field_int guarded=0",
        "arg_field_text string=null", "arg_field_int number=0", "arg_field_double number=0.000000",
        "arg_field_bool number=0", "arg_field_int -1=0", "arg_field_double count=0.000000",
        "arg_length=2", "arg_length -1=0", "arg_length count=0",
        "arg_element_int=7", "arg_element_double=8.000000", "arg_element_text=\"7\"",
        "arg_element_int past=0", "arg_element_text past=null", "arg_element_int number=0",
        "arg_element_double string=0.000000", "arg_element_text -1=null", "arg_element_int guarded=0",
        "arg_bool 4=1", "arg_bool nil=0", "arg_bool -1=0", "arg_bool count=0",
    };
    // A table whose every index raises: only raw reads keep its error out of the module.
    const char* argumentsScript =
        "local guarded = setmetatable({}, {__index = function() error('metamethod ran') end})\n"
        "obj.module('probe').arguments(5, 2.5, 's', {k = 3, x = 1.5, t = 'v', b = true, 7, 8}, true, nil, guarded, "
        "'abc')";
    // Turns each result into text that can be compared: pairs() has no fixed order, so keys are
    // sorted as strings, and tonumber(k) or k finds the original key again, "1" becoming 1. A
    // table with a = 1 and b = 2 gives {a:1,b:2}. Userdata prints as its type, since its address
    // changes. The second call to returns() only supplies the exact number of results.
    const char* returnsScript =
        "local function show(v)\n"
        "  if type(v) ~= 'table' then return type(v) == 'userdata' and 'userdata' or tostring(v) end\n"
        "  local keys = {}\n"
        "  for k in pairs(v) do keys[#keys + 1] = tostring(k) end\n"
        "  table.sort(keys)\n"
        "  local parts = {}\n"
        "  for _, k in ipairs(keys) do parts[#parts + 1] = k .. ':' .. tostring(v[tonumber(k) or k]) end\n"
        "  return '{' .. table.concat(parts, ',') .. '}'\n"
        "end\n"
        "local r = {obj.module('probe').returns()}\n"
        "local out = {}\n"
        "for i = 1, select('#', obj.module('probe').returns()) do out[i] = show(r[i]) end\n"
        "print(table.concat(out, ' '))";
    const std::string expectedReturns =
        "-3 0.25 t userdata {a:1,b:2} {a:0.5,b:1.5} {a:p,b:q} {1:1,2:2} {1:0.5,2:1.5} {1:p,2:q} true "
        "{1:true,2:false} {a:true,b:false} {} {}";
    for (const bool luaJit : {true, false}) {
        SCOPED_TRACE(luaJit ? "LuaJIT" : "Lua");
        ScriptHarness harness(luaJit);
        seen().clear();
        const ScriptHarness::Result arguments = harness.runEffect(argumentsScript);
        EXPECT_EQ(arguments.error, "");
        EXPECT_EQ(seen(), expectedArguments);

        // The lines of the arguments run are dropped, so that the comparison sees the single line
        // printed by returnsScript.
        harness.log.lines.clear();
        const ScriptHarness::Result returns = harness.runEffect(returnsScript);
        EXPECT_EQ(returns.error, "");
        EXPECT_EQ(harness.scriptLines(), std::vector<std::string>{expectedReturns});

        const ScriptHarness::Result none = harness.runEffect("obj.module('probe').none()");
        EXPECT_NE(none.error.find("undefine function"), std::string::npos) << none.error;

        // The call fails instead of writing past the stack.
        const ScriptHarness::Result flood = harness.runEffect("obj.module('probe').flood()");
        EXPECT_NE(flood.error.find("stack overflow"), std::string::npos) << flood.error;
    }
    // Outside a call the table answers nothing and pushes nothing.
    SCRIPT_MODULE_CALL* call = Plugin::ScriptModuleService::getCallTable();
    EXPECT_EQ(call->arg_count(), 0);
    EXPECT_EQ(call->arg_text(0), nullptr);
    // With no Lua stack to push to, the call has to return quietly.
    EXPECT_NO_THROW(call->return_int(1));
}

// A module handed over by a general plug-in takes the plug-in's file name; the second of a name is refused.
TEST_F(ScriptModuleServiceTest, HandedOverTablesAreNamedAfterThePlugin)
{
    Plugin::ScriptModuleService& service = start();
    // The two paths differ only in their folder and both give the name "tools", so the second
    // registration is the duplicate.
    service.registerPlugin(&probeTable, L"/plugins/tools.vnx2");
    service.registerPlugin(&probeTable, L"/other/tools.vnx2");
    // A null table must be reported as an error and not read.
    service.registerPlugin(nullptr, L"/plugins/empty.vnx2");
    const auto module = service.findModule(L"tools");
    ASSERT_NE(module, nullptr);
    // Counts arguments, returns, none and flood; the closing null entry is not a function.
    EXPECT_EQ(module->functions.size(), 4u);
    EXPECT_EQ(service.findModule(L"empty"), nullptr);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], L"Failed to register script module. [tools]\n\nDuplicate effects with the same key exist.");
    EXPECT_EQ(errors[1].rfind(L"Failed to register script module.\n\n", 0), 0u);
    EXPECT_TRUE(service.getModuleInfoList().empty());
}

// Texts of the tables are UTF-16: names beyond ASCII and pairs of surrogates convert whole.
TEST_F(ScriptModuleServiceTest, TableTextsAreUtf16)
{
    static SCRIPT_MODULE_FUNCTION functions[] = {{u"計算", probeReturns}, {nullptr, nullptr}};
    // U+1F600 lies beyond 16 bits and is stored here as the pair D83D DE00. Converting unit by
    // unit would give two broken characters where the wide text below has one.
    static SCRIPT_MODULE_TABLE table = {u"情報\U0001F600", functions};
    Plugin::ScriptModuleService& service = start();
    service.registerPlugin(&table, L"/plugins/wide.vnx2");
    const std::vector<Plugin::ModuleInfoEntry> rows = service.getModuleInfoList();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].information, L"情報\U0001F600");
    ScriptHarness harness;
    // The script is a narrow string, so the function is found only if its UTF-16 name was
    // converted to the same bytes. The type is enough; the function is not called.
    const ScriptHarness::Result result = harness.runEffect("print(type(obj.module('wide')['計算']))");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(harness.scriptLines(), std::vector<std::string>{"function"});
}

}  // namespace
