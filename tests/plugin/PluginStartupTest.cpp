/*
 * Loads small plug-in modules from the build tree, takes them through ModuleService's start and
 * end, and compares the calls they record and the error texts with fixed expectations. The fixture
 * first writes a style and a language file, then creates the settings service. A test calls
 * startLists before it uses a module or a handle, because the translate service and the two handle
 * lists come into being there. Modules go through InitializePlugin, while the lookup tests create
 * configuration handles directly from a file name. The record size test at the end works on plain
 * numbers and needs no fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "InstallFolder.h"
#include "MessageOf.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "platform/os/Library.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandleList.h"
#include "quelmo2_plugin.h"

namespace {

namespace fs = std::filesystem;

// Gives the path of a built module: "complete" becomes modules/complete.vnx2 under QV_BINARY_DIR,
// or under the current directory when that variable is not set.
fs::path builtModule(const std::string& name)
{
    const char* binary = std::getenv("QV_BINARY_DIR");
    return fs::path(binary ? binary : ".") / "modules" / (name + ".vnx2");
}

// Brings a handle's UTF-16 text to UTF-8 by way of a wide string, so expectations can be written
// as plain literals.
std::string utf8(const char16_t* text)
{
    return System::wideToUtf8(Plugin::utf16ToWide(text));
}

// The program and data folders with a style of our own, the settings, the language
// table and the two handle lists of a run.
class PluginStartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        install = TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        // The broken and incomplete entries are deliberate: a size without a family, a size that
        // is no number, an empty value, a colour that is not hexadecimal and a word where a layout
        // size belongs. The lookup test relies on them for its fallback cases. The file is written
        // before the settings service exists, so the service cannot meet an earlier style.
        TestSupport::writeText(install / "data" / "style.conf",
                               "[Font]\r\nTitle=14.5,Fixture Sans\r\nSmall=9\r\nBroken=abc,Fixture Mono\r\nEmpty=\r\n"
                               "[Color]\r\nPair=ff0000,00ff80\r\nSingle=123456\r\nBroken=zz\r\n"
                               "[Layout]\r\nGap=7\r\nWord=wide\r\n");
        const fs::path languages = install / "data" / "Language";
        fs::create_directories(languages);
        // The key Hello stands in both sections with different texts, so a lookup in the wrong
        // section shows in its answer. The first section bears a module's file name, which is how
        // a handle finds its own texts.
        TestSupport::writeText(languages / "Test.vnl2",
                               "[complete.vnx2]\r\nHello=Bonjour\r\n[Other]\r\nHello=Hallo\r\n");
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
    }
    void TearDown() override
    {
        // Takes the objects down in the reverse of their creation, so the handle lists go before
        // the services they were built after. Resetting an empty pointer does nothing, so this
        // also holds for a test that ended before startLists.
        configHandles.reset();
        logHandles.reset();
        translate.reset();
        settings.reset();
        System::FileName::resetVariableList();
    }

    // language: the language file to use; empty: none, the fixture's file removed.
    void startLists(const std::string& language)
    {
        if (language.empty()) {
            fs::remove(install / "data" / "Language" / "Test.vnl2");
        }
        // The language is stored before the translate service is constructed, so the choice is
        // already in place when the service starts.
        Setting::getUserSettingStore()->getValue("Translate", "Language").text = language;
        translate = std::make_unique<System::Singleton<Translate::TranslateService>>();
        logHandles = std::make_unique<System::Singleton<Plugin::LogHandleList>>();
        configHandles = std::make_unique<System::Singleton<Plugin::ConfigHandleList>>();
    }

    // Valid only between startLists and TearDown, as the singleton lives in the fixture's pointer.
    static Plugin::ConfigHandleList& configs() { return *System::Singleton<Plugin::ConfigHandleList>::getInstance(); }
    static Plugin::LogHandleList& logs() { return *System::Singleton<Plugin::LogHandleList>::getInstance(); }

    // The declaration order matches the creation order, so plain destruction would take the
    // members down in the same order as TearDown.
    fs::path install;
    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
    std::unique_ptr<System::Singleton<Translate::TranslateService>> translate;
    std::unique_ptr<System::Singleton<Plugin::LogHandleList>> logHandles;
    std::unique_ptr<System::Singleton<Plugin::ConfigHandleList>> configHandles;
};

// A module loaded from the build, started, ended and closed as a service does.
struct LoadedModule {
    // A module that fails to open leaves library null, and nothing is thrown here for it; the
    // caller has to look at library before asking for symbols.
    explicit LoadedModule(const std::string& name) : path(builtModule(name).wstring())
    {
        library = Platform::Os::openLibraryFile(builtModule(name).string());
    }
    ~LoadedModule()
    {
        if (library) {
            Platform::Os::closeLibrary(library);
        }
    }
    // Gives a reference to a variable exported by the module. The type is taken on trust from the
    // caller, so T must match the module's own declaration, and the reference ends with the
    // module. For a pointer variable T is itself the pointer type, as in symbol<LOG_HANDLE*>.
    template <class T>
    T& symbol(const char* name) const
    {
        return *static_cast<T*>(Platform::Os::librarySymbol(library, name));
    }
    // The exported name is a zero-terminated character array: the reference to its first character
    // is turned back into an address and copied into a string, which may outlive the module.
    std::string calls() const { return &symbol<char>("startup_calls"); }

    std::wstring path;
    void* library = nullptr;
};

// Each module's start as the services meet it: the calls made in their order, and
// the refusal's text.
TEST_F(PluginStartupTest, StartUpCallsInOrderAndRefusesWithTheTexts)
{
    startLists("");
    struct Case {
        const char* module;
        const char* calls;
        // Parts of the refusal, in order; none when the module starts.
        std::vector<std::string> refusal;
    };
    const std::string place = "\n\n[Place]\nPlugin::ModuleService::InitializePlugin()";
    // The recorded letters show how far a start came. The newer module is refused after R,
    // configfault stops in C and so lacks the I, and the two modules with a size mismatch are
    // refused before a single call, which leaves their record empty.
    const Case cases[] = {
        {"complete", "RLCI", {}},
        {"startonly", "I", {}},
        {"newer", "R", {"version not supported\n\n[Note]\n", "プラグインはこの本体バージョンをサポートしていません\n\n[Plugin]\n",
                        "newer.vnx2" + place}},
        {"refusing", "RLCI", {"initialize plugin failed\n\n[Note]\nPlugin: ", "refusing.vnx2" + place}},
        {"configfault", "RLC",
         {"(void (*)(CONFIG_HANDLE*))initializeConfigProc() structured exception\n\n[Note]\nCode: 0x",
          "Module: ", "configfault.vnx2" + place + "\n\n[Plugin]\n", "configfault.vnx2"}},
        {"undeclared", "",
         {"plugin table size mismatch.\n\n[Note]\nPlugin: ",
          "undeclared.vnx2\nNo record sizes declared (QUELMO2_DECLARE_RECORD_SIZES)" + place}},
        {"larger", "",
         {"plugin table size mismatch.\n\n[Note]\nPlugin: ",
          "larger.vnx2\nLOG_HANDLE: 48 bytes declared, at most 40 known" + place}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        // Opened afresh for each case and closed at the end of the round, before the handle counts
        // are checked.
        LoadedModule module(c.module);
        ASSERT_NE(module.library, nullptr);
        // The text "no error" stands for a start that threw nothing.
        const std::string message =
            TestSupport::messageOf([&] { Plugin::ModuleService::InitializePlugin(module.library, module.path); });
        EXPECT_EQ(module.calls(), c.calls);
        if (c.refusal.empty()) {
            EXPECT_EQ(message, "no error");
            continue;
        }
        // Each part is searched from the end of the one before, which enforces their order and
        // lets varying text stand between them. For configfault the digits after "Code: 0x" are
        // skipped, and the last "configfault.vnx2" has to be a further occurrence, after the
        // [Plugin] heading.
        std::size_t at = 0;
        for (const std::string& part : c.refusal) {
            const std::size_t found = message.find(part, at);
            ASSERT_NE(found, std::string::npos) << "missing \"" << part << "\" in\n" << message;
            at = found + part.size();
        }
    }
    // Only the modules that asked got handles: complete, refusing and configfault.
    EXPECT_EQ(logs().size(), 3u);
    // The counts add up over the whole loop, and a failed start does not take its handles back:
    // refusing and configfault still count although both were refused and closed.
    EXPECT_EQ(configs().size(), 3u);
}

// The log handle writes each level under the module's file name; both handles still
// answer once the module is gone; a fault in the end names no plug-in.
TEST_F(PluginStartupTest, HandlesOutliveTheirModuleAndTheEndIsGuarded)
{
    startLists("");
    LogCapture log;
    LOG_HANDLE* logger = nullptr;
    CONFIG_HANDLE* config = nullptr;
    {
        // The block closes the module at its end, while the two handle pointers copied out of it
        // are used further down. That works because the handles belong to the lists and not to the
        // module.
        LoadedModule module("complete");
        Plugin::ModuleService::InitializePlugin(module.library, module.path);
        logger = module.symbol<LOG_HANDLE*>("startup_logger");
        config = module.symbol<CONFIG_HANDLE*>("startup_config");
        EXPECT_NO_THROW(Plugin::ModuleService::UninitializePlugin(module.library));
        EXPECT_EQ(module.calls(), "RLCIU");
    }
    const std::vector<std::string> written = {"PLUGIN|Plugin::complete.vnx2|log", "INFO|Plugin::complete.vnx2|info",
                                              "WARN|Plugin::complete.vnx2|warn", "ERROR|Plugin::complete.vnx2|error",
                                              "VERBOSE|Plugin::complete.vnx2|verbose 𠮷"};
    // A captured line is level, source and message. The last message ends in a character outside
    // the basic plane, a surrogate pair in UTF-16, so it also checks that pairs survive the
    // conversion.
    EXPECT_EQ(log.texts(), written);
    ASSERT_NE(logger, nullptr);
    ASSERT_NE(config, nullptr);
    logger->info(logger, u"after");
    EXPECT_EQ(log.texts().back(), "INFO|Plugin::complete.vnx2|after");
    EXPECT_EQ(utf8(config->app_data_path), (install / "data").string() + "/");
    EXPECT_EQ(config->get_layout_size(config, "Gap"), 7);

    LoadedModule faulting("endfault");
    Plugin::ModuleService::InitializePlugin(faulting.library, faulting.path);
    const std::string message =
        TestSupport::messageOf([&] { Plugin::ModuleService::UninitializePlugin(faulting.library); });
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the message; the digits of the code are left open.
    EXPECT_EQ(message.rfind("(void (*)())uninitializeProc() structured exception\n\n[Note]\nCode: 0x", 0), 0u)
        << message;
    EXPECT_NE(message.find("\n\n[Place]\nPlugin::ModuleService::UninitializePlugin()"), std::string::npos);
    EXPECT_EQ(message.find("[Plugin]"), std::string::npos);
}

// The configuration handle's lookups over the fixture style, with and without a language.
TEST_F(PluginStartupTest, ConfigHandleAnswersFromTheStyleAndTheLanguage)
{
    startLists("Test");
    ASSERT_TRUE(Translate::TranslateService::isActive());
    CONFIG_HANDLE* config = configs().create(L"complete.vnx2");
    // The default family is read from the settings and not spelled out, and it must not be empty,
    // or the fallback rows below would prove nothing.
    const std::string family = System::wideToUtf8(Setting::Metric::defaultFamily);
    ASSERT_FALSE(family.empty());
    struct Font {
        const char* key;
        std::string family;
        float size;
    };
    // Size and family fall back separately: "abc,Fixture Mono" keeps its family and takes the size
    // 13, while "9" keeps its size and takes the default family.
    const Font fonts[] = {
        {"DefaultFamily", family, 13.0f}, {"Title", "Fixture Sans", 14.5f}, {"Small", family, 9.0f},
        {"Broken", "Fixture Mono", 13.0f}, {"Empty", family, 13.0f},      {"Missing", family, 13.0f},
    };
    for (const Font& f : fonts) {
        const FONT_INFO* info = config->get_font_info(config, f.key);
        EXPECT_EQ(utf8(info->name), f.family) << f.key;
        EXPECT_EQ(info->size, f.size) << f.key;
    }
    struct Colour {
        const char* key;
        std::int32_t index;
        std::int32_t code;
    };
    // Index -1 asks for the number of colours, 2 for Pair and 0 for a missing key. An index past
    // the end, an unreadable colour and a missing key all give 0, the same value as black.
    const Colour colours[] = {
        {"Pair", -1, 2},        {"Pair", 0, 0xff0000}, {"Pair", 1, 0x00ff80}, {"Pair", 2, 0},
        {"Single", -1, 1},      {"Single", 0, 0x123456}, {"Broken", 0, 0},    {"Missing", -1, 0},
        {"Missing", 0, 0},      {"Missing", 5, 0},
    };
    for (const Colour& c : colours) {
        EXPECT_EQ(config->get_color_code_index(config, c.key, c.index), c.code) << c.key << " " << c.index;
    }
    // Without an index the first colour of the list is given.
    EXPECT_EQ(config->get_color_code(config, "Pair"), 0xff0000);
    EXPECT_EQ(config->get_color_code(config, "Missing"), 0);
    EXPECT_EQ(config->get_layout_size(config, "Word"), 0);
    EXPECT_EQ(config->get_layout_size(config, "Missing"), 0);

    // translate looks in the section of the handle's own file name, get_language_text in the
    // section it is given. A text without an entry comes back unchanged.
    EXPECT_EQ(utf8(config->translate(config, u"Hello")), "Bonjour");
    EXPECT_EQ(utf8(config->translate(config, u"Unknown")), "Unknown");
    EXPECT_EQ(utf8(config->get_language_text(config, u"Other", u"Hello")), "Hallo");
    // Two modules of one file name in two sub-folders read the same section.
    CONFIG_HANDLE* twin = configs().create(L"complete.vnx2");
    EXPECT_EQ(utf8(twin->translate(twin, u"Hello")), "Bonjour");
}

TEST_F(PluginStartupTest, WithoutALanguageTextsComeBackAsTheyAre)
{
    startLists("");
    ASSERT_FALSE(Translate::TranslateService::isActive());
    CONFIG_HANDLE* config = configs().create(L"complete.vnx2");
    EXPECT_EQ(utf8(config->translate(config, u"Hello")), "Hello");
    EXPECT_EQ(utf8(config->get_language_text(config, u"Other", u"Hello")), "Hello");
}

// The size declaration against the host's records: a record the host fills may
// be shorter in the module, one the module fills may not be shorter than published;
// a refusal names the record and both sizes.
TEST(PluginRecordSizes, DeclarationsFitOnlyWithinTheHostsRecords)
{
    // The count stands apart from the sizes, so a count over the limit can be tried without a list
    // to match it.
    struct Case {
        std::uint32_t count;
        std::vector<std::uint32_t> sizes;
        // Empty when the sizes fit.
        std::wstring mismatch;
    };
    // The position in the list decides the record: the first is LOG_HANDLE, the fifth
    // SCRIPT_MODULE_FUNCTION, the seventh INPUT_PLUGIN_TABLE. A size of 0 passes for a record the
    // module does not use, and a shorter list leaves the rest unchecked. So 32 for LOG_HANDLE fits
    // and 48 exceeds its 40, whereas 8 for SCRIPT_MODULE_FUNCTION falls short of its 16.
    const Case cases[] = {
        {6, {40, 56, 16, 224, 16, 16}, L""},
        {3, {40, 56, 16}, L""},
        {6, {32, 48, 16, 200, 16, 16}, L""},
        {6, {40, 56, 16, 0, 0, 0}, L""},
        {0, {}, L""},
        {1, {48}, L"LOG_HANDLE: 48 bytes declared, at most 40 known"},
        {6, {40, 56, 16, 232, 16, 16}, L"SCRIPT_MODULE_CALL: 232 bytes declared, at most 224 known"},
        {6, {40, 56, 16, 224, 8, 16}, L"SCRIPT_MODULE_FUNCTION: 8 bytes declared, at least 16 needed"},
        {6, {40, 56, 16, 224, 16, 24}, L"SCRIPT_MODULE_TABLE: 24 bytes declared, at most 16 known"},
        {7, {40, 56, 16, 224, 16, 16, 8}, L"INPUT_PLUGIN_TABLE: 8 bytes declared, at least 96 needed"},
        {7, {40, 56, 16, 224, 16, 16, 0}, L""},
        {Plugin::ModuleService::kRecordCountLimit + 1, {},
         std::to_wstring(Plugin::ModuleService::kRecordCountLimit + 1) + L" records declared, at most 36 known"},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the sizes are listed to tell a failing one apart.
        std::string shown;
        for (const std::uint32_t size : c.sizes) {
            shown += std::to_string(size) + " ";
        }
        EXPECT_EQ(System::wideToUtf8(Plugin::ModuleService::recordSizeMismatch(c.count, c.sizes)),
                  System::wideToUtf8(c.mismatch))
            << shown;
    }
}


}  // namespace
