/*
 * Runs the general plug-in service against real built test modules and checks loading,
 * registration, menu callbacks, window clients, project data and enumerations. Each test copies
 * modules into the plug-in folder first and builds the service afterwards, because the service's
 * constructor does the loading. What a module saw is then read back from its own exported
 * variables, chiefly a string that gains one letter per call. Hooks stand in for the trust
 * question, the error display and the main window. The second fixture adds undo and edit services
 * and a current scene, which the tests of menu, cache and project handlers work on.
 */
#include "plugin/CommonPluginService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "TestModules.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "platform/ui/Menu.h"
#include "plugin/CommonEditSection.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonWindowClient.h"
#include "plugin/InputService.h"
#include "plugin/PluginHandleList.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHooks.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "window/PopupMenu.h"

namespace {

namespace fs = std::filesystem;

// Shared ground for all tests here. It does not build the service itself, since a test must first
// choose which modules to install.
class CommonPluginServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before install(), which expands %Plugin% through this variable list.
        System::FileName::initializeVariableList();
        // The hooks have to be in place before a service is built: modules are accepted without a
        // question, and error texts land in the errors list, where a test can count them. The
        // window id is an arbitrary number that later checks look for again as 0x4200007.
        hooks->confirmTrustModule = [](const std::wstring&) { return true; };
        hooks->showError = [this](const std::wstring& text) { errors.push_back(text); };
        hooks->getMainWindowId = [] { return std::uint64_t(0x4200007); };
    }

    // Copies a built module into the plug-in folder (or a folder below it); the path it has there.
    std::wstring install(const std::string& name, const std::wstring& folder = L"")
    {
        // An empty folder name leaves the plug-in folder itself as the target. Existing
        // directories are fine, and a copy left by an earlier test is overwritten instead of
        // making the copy fail.
        fs::path target = fs::path(System::FileName::expandedPath(L"%Plugin%")) / folder;
        fs::create_directories(target);
        target /= name + ".vnx2";
        fs::copy_file(fs::path(TestModules::path(name, ".vnx2")), target, fs::copy_options::overwrite_existing);
        return target.wstring();
    }

    // A variable of the module the host loaded from that path.
    template <class T>
    T& variable(const std::wstring& module, const char* name)
    {
        // Opening the path again reaches the copy already in memory, and closing drops just this
        // extra use. The returned reference therefore depends on the host still holding the
        // module, so call this only while the service is alive.
        void* library = Platform::Os::openLibraryFile(System::wideToUtf8(module));
        auto* value = static_cast<T*>(Platform::Os::librarySymbol(library, name));
        Platform::Os::closeLibrary(library);
        return *value;
    }

    // The exported variable is a zero-terminated character array; taking the address of its first
    // character turns it into a C string, which is copied here. The copy does not follow later
    // calls.
    std::string calls(const std::wstring& module) { return &variable<char>(module, "common_calls"); }

    static std::vector<std::wstring> names(const std::vector<Plugin::CommonPluginService::MenuEntry>& entries)
    {
        std::vector<std::wstring> result;
        for (const auto& entry : entries) {
            result.push_back(entry.name);
        }
        return result;
    }

    // Members are destroyed in reverse order, so the hooks outlive both singletons. A service that
    // is local to a test is gone before any of these members.
    System::ScopedHooks<Plugin::PluginHooks> hooks{Plugin::pluginHooks()};
    System::Singleton<Plugin::ModuleService> trust;
    System::Singleton<Event::EventService> events;
    std::vector<std::wstring> errors;
};

// Two folder levels below the plug-in folder are not searched; a module without
// "RegisterPlugin" is reported and stays listed with nothing registered.
TEST_F(CommonPluginServiceTest, LoadsTheFolderAndOneLevelBelowAndRegistersInOrder)
{
    // The expected list follows from these four copies: the top folder gives testcommon, pack
    // gives othercommon and unregistered, and the copy in pack/deeper is one level too far down.
    // That makes three plug-ins, not four.
    const std::wstring top = install("testcommon");
    install("othercommon", L"pack");
    install("unregistered", L"pack");
    install("othercommon", L"pack/deeper");
    // The capture starts before the service because the lines checked below are written while its
    // constructor runs.
    LogCapture log;
    Plugin::CommonPluginService service;

    // A fatal check, since the lines below index up to element 2. The module that failed to
    // register still has an entry, with its file name as the information text.
    ASSERT_EQ(service.getPluginList().size(), 3u);
    EXPECT_EQ(service.getPluginList()[0]->baseName, L"testcommon");
    EXPECT_EQ(service.getPluginList()[0]->information, L"test general plug-in");
    EXPECT_EQ(service.getPluginList()[1]->baseName, L"othercommon");
    EXPECT_EQ(service.getPluginList()[2]->baseName, L"unregistered");
    EXPECT_EQ(service.getPluginList()[2]->information, L"unregistered.vnx2");
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // text varies, but must name the lookup that failed.
    EXPECT_EQ(errors[0].rfind(L"Failed to register common plugin.\n\n", 0), 0u);
    EXPECT_NE(errors[0].find(L"GetProcAddress"), std::wstring::npos);

    using Names = std::vector<std::wstring>;
    // Both registering modules offer the same entries, and equal names are not merged: each
    // plug-in adds its own pair, in load order. The handlers below carry the plug-in's base name
    // instead and so stay distinct.
    EXPECT_EQ(names(service.getImportMenus()), (Names{L"インポートA", L"インポートB", L"インポートA", L"インポートB"}));
    EXPECT_EQ(names(service.getEditMenus()), (Names{L"単独", L"組\\項目", L"単独", L"組\\項目"}));
    EXPECT_EQ(names(service.getClearCacheHandlers()), (Names{L"testcommon", L"othercommon"}));
    ASSERT_EQ(service.getConfigMenus().size(), 2u);
    // Compares addresses, not contents. The plug-in points into the service's own list, so a
    // change to that container must keep its elements in place once the pointer is set.
    EXPECT_EQ(service.getPluginList()[0]->configEntry, &service.getConfigMenus()[0]);
    EXPECT_TRUE(service.isRegistrationClosed());
    // Loading alone leaves exactly one letter. Later tests build on it, so "IB" means one further
    // call after start-up.
    EXPECT_EQ(calls(top), "I");
    EXPECT_NE(variable<EDIT_HANDLE*>(top, "common_handle"), nullptr);
    // The enumerations give nothing while registration is open.
    EXPECT_EQ(variable<int>(top, "common_enumerated_in_register"), 0);

    std::vector<std::string> lines;
    for (const auto& line : log.snapshot()) {
        lines.push_back(line.message);
    }
    // Matches whole messages, so extra text in a log line makes the check fail.
    const auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has("LoadLibrary: " + System::wideToUtf8(top)));
    EXPECT_TRUE(has("register common plugin [" + System::wideToUtf8(top) + "]"));
    for (const char* line :
         {"register import menu [インポートA]", "register edit menu [単独]", "register edit menu param [組\\項目]",
          "register project load handler [testcommon]", "register project save handler [testcommon]",
          "register cache clear handler [testcommon]", "register config menu [設定項目]",
          "create edit handle [testcommon]"}) {
        EXPECT_TRUE(has(line)) << line;
    }
    // Searches every line for a part of the path, which shows that the third-level copy was not
    // even attempted, rather than tried and dropped.
    bool deeper = false;
    for (const auto& line : lines) {
        deeper |= line.find("deeper") != std::string::npos;
    }
    EXPECT_FALSE(deeper);
}

// Window clients are listed in registration order, each with its placement section and window;
// a rebuild, by name or by the panel itself, moves the client to the end around the same window
// and plug-in; a name no client has exactly raises and changes nothing.
TEST_F(CommonPluginServiceTest, WindowClientsRebuildToTheEndOfTheRegistry)
{
    install("windowcommon");
    LogCapture log;
    Plugin::CommonPluginService service;
    // Reads the registry afresh at each call and writes one row per client, such as "窓A Window.窓A
    // 11". The number is the window handle, so an unchanged number after a rebuild shows that the
    // same window was kept.
    const auto listed = [&service] {
        std::vector<std::string> rows;
        for (const auto& client : service.getWindowClients()) {
            rows.push_back(System::wideToUtf8(client->name) + " " + client->sectionName + " " +
                           std::to_string(client->getWindowHandle()));
        }
        return rows;
    };
    using Rows = std::vector<std::string>;
    EXPECT_EQ(listed(), (Rows{"窓A Window.窓A 11", "窓B Window.窓B 12", "窓C Window.窓C 13"}));
    bool logged = false;
    for (const auto& line : log.snapshot()) {
        logged |= line.message == "register window client [窓B]";
    }
    EXPECT_TRUE(logged);
    // Taken before any rebuild, so that the new client can be compared with the plug-in the old
    // one belonged to.
    Plugin::CommonPlugin* plugin = service.getPluginList()[0].get();

    // Use the returned pointer afterwards: the rebuilt client is a new entry at the end of the
    // list, and pointers to the earlier one should not be kept.
    Plugin::CommonWindowClient* rebuilt = service.recreateWindowClient(L"窓A");
    EXPECT_EQ(listed(), (Rows{"窓B Window.窓B 12", "窓C Window.窓C 13", "窓A Window.窓A 11"}));
    EXPECT_EQ(rebuilt, service.getWindowClients().back().get());
    EXPECT_EQ(rebuilt->getPlugin(), plugin);

    // The panel's own rebuild, as the framework asks for it, shows the new panel as asked.
    service.getWindowClients()[0]->recreateClient(true);
    // Index 0 was 窓B in the order B, C, A, so the list becomes C, A, B. The next call rebuilds 窓C
    // and gives A, B, C, which is the starting order again. The rebuilt panel is looked up with
    // back() each time because it has moved.
    EXPECT_EQ(listed(), (Rows{"窓C Window.窓C 13", "窓A Window.窓A 11", "窓B Window.窓B 12"}));
    EXPECT_FALSE(service.getWindowClients().back()->isHidden());
    service.getWindowClients()[0]->recreateClient(false);
    EXPECT_TRUE(service.getWindowClients().back()->isHidden());

    // Lookup takes neither a prefix nor another letter case: 窓 begins all three names and 窓a
    // differs from 窓A only in case.
    for (const wchar_t* name : {L"窓", L"窓a", L""}) {
        try {
            service.recreateWindowClient(name);
            // Reached only if nothing was thrown. It records the failure without leaving the test,
            // so the remaining names are still tried.
            ADD_FAILURE() << System::wideToUtf8(name) << " was found";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("not found window client"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Plugin::CommonPluginService::recreateWindowClient"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(listed(), (Rows{"窓A Window.窓A 11", "窓B Window.窓B 12", "窓C Window.窓C 13"}));
}

// The panel's window menu ends with a separator and "設定", which runs the plug-in's configuration
// entry; a plug-in without one gets no such item.
TEST_F(CommonPluginServiceTest, WindowMenuOffersSettingsOnlyWithAConfigurationEntry)
{
    // Qt needs its application object before widgets such as menus are created.
    TestSupport::ensureQtApplication();
    const std::wstring module = install("windowcommon");
    Plugin::CommonPluginService service;
    Plugin::CommonWindowClient& client = *service.getWindowClients()[0];
    // Builds a new menu at each call, so a changed configuration entry shows up. Only the last two
    // positions are returned, with "-" for a separator; the max keeps the start at 0 for shorter
    // menus. With run set, the command id of the last item is looked up and its function called,
    // and at() throws if none is attached.
    const auto lastItems = [&client](bool run) {
        Window::PopupMenu menu;
        client.createWindowMenu(menu);
        const int count = Platform::Ui::itemCount(menu.menu);
        std::vector<std::wstring> items;
        for (int i = std::max(0, count - 2); i < count; ++i) {
            items.push_back(Platform::Ui::isSeparatorAt(menu.menu, i) ? L"-" : Platform::Ui::positionText(menu.menu, i));
        }
        if (run) {
            menu.commands.at(Platform::Ui::positionCommand(menu.menu, count - 1))();
        }
        return items;
    };
    EXPECT_EQ(lastItems(true), (std::vector<std::wstring>{L"-", L"設定"}));
    // The second letter comes from choosing the item, which shows that the menu command reached
    // the module's configuration function.
    EXPECT_EQ(calls(module), "IG");
    EXPECT_EQ(variable<std::uint64_t>(module, "common_config_window"), 0x4200007u);

    // Removes the entry on the plug-in alone; the client stays the same. The next menu must drop
    // the separator together with the item.
    service.getPluginList()[0]->configEntry = nullptr;
    const std::vector<std::wstring> without = lastItems(false);
    EXPECT_EQ(std::count(without.begin(), without.end(), L"設定"), 0);
    EXPECT_EQ(std::count(without.begin(), without.end(), L"-"), 0);
}

// Adds a running service with testcommon as the one installed module of each test. The undo and
// edit singletons are members and so already exist when SetUp builds the service.
class CommonSectionTest : public CommonPluginServiceTest {
protected:
    void SetUp() override
    {
        // The base part goes first, as install() needs the path variables and the service's
        // constructor needs the hooks. The module must be in the folder before the service is
        // built.
        CommonPluginServiceTest::SetUp();
        module = install("testcommon");
        service = std::make_unique<Plugin::CommonPluginService>();
        edit.getInstance()->setCurrentScene(1, false);
    }
    // Destroys the service while the undo, edit and event singletons are all still alive.
    void TearDown() override { service.reset(); }

    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    std::wstring module;
    std::unique_ptr<Plugin::CommonPluginService> service;
};

// Menu entries run in a section on the current scene; a parameter entry gets its
// parameter and no section; an index outside the list and a late registration raise.
TEST_F(CommonSectionTest, MenuEntriesReachTheirFunctions)
{
    auto& scene = *edit.getInstance()->getCurrentScene();
    // Values chosen to be recognised again: the module copies out what its section reports, and
    // 12, 640 and scene 1 must come back.
    scene.view.cursorFrame = 12;
    scene.width = 640;
    // Callbacks take a position in the matching list, counted from 0, so 1 is インポートB.
    service->importMenuCallback(1);
    EXPECT_EQ(calls(module), "IB");
    const auto& info = variable<EDIT_INFO>(module, "common_info");
    EXPECT_EQ(info.frame, 12);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.scene_id, 1);
    EXPECT_EQ(variable<int>(module, "common_info_null"), 0);

    service->editMenuCallback(1);
    EXPECT_EQ(calls(module), "IBP");
    // Compares the pointer the function received with the one the module handed over at
    // registration, so the host must pass it through unchanged.
    EXPECT_EQ(variable<void*>(module, "common_param_seen"), TestModules::call<void*>(module, "common_parameter"));
    service->layerMenuCallback(0);
    service->objectMenuCallback(0);
    EXPECT_EQ(calls(module), "IBPLO");

    // Member function pointers let one loop cover three lists. Index 5 is past the end of each,
    // and every list has its own message.
    const struct {
        void (Plugin::CommonPluginService::*callback)(int);
        const char* text;
    } missing[] = {
        {&Plugin::CommonPluginService::importMenuCallback, "not found import menu."},
        {&Plugin::CommonPluginService::exportMenuCallback, "not found export menu."},
        {&Plugin::CommonPluginService::editMenuCallback, "not found edit menu."},
    };
    for (const auto& c : missing) {
        try {
            (service.get()->*c.callback)(5);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
    // This export entry itself tries to register an import menu. The refusal must travel back
    // through the plug-in's function to the caller as an exception, and the import list must still
    // hold its two entries afterwards.
    try {
        service->exportMenuCallback(0);
        ADD_FAILURE() << "a late registration went through";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("not register except initialize"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Plugin::CommonPluginService::registerImportMenu"), std::string::npos);
    }
    EXPECT_EQ(service->getImportMenus().size(), 2u);
}

// The configuration entry gets the main window and the plug-in's module.
TEST_F(CommonSectionTest, ConfigurationEntryGetsWindowAndModule)
{
    // The window id comes from the hook set in the base SetUp; the module handle must be the one
    // the service holds for this plug-in.
    service->callConfigMenu(service->getConfigMenus()[0]);
    EXPECT_EQ(variable<std::uint64_t>(module, "common_config_window"), 0x4200007u);
    EXPECT_EQ(variable<void*>(module, "common_config_module"), service->getPluginList()[0]->moduleHandle());
}

// The clear-cache handlers get the transaction's section, started with its undo group.
TEST_F(CommonSectionTest, ClearCacheHandlersShareTheCommandSection)
{
    edit.getInstance()->getCurrentScene()->view.cursorFrame = 33;
    {
        // The inner block ends the section before the module's records are checked. Frame 33, set
        // beforehand, shows that the handler saw the current scene through it.
        Edit::UpdateSection section = edit.getInstance()->beginUpdateSection();
        service->callClearCacheHandlers(section);
        EXPECT_TRUE(section.commitUndo);
    }
    EXPECT_EQ(calls(module), "IC");
    EXPECT_EQ(variable<EDIT_INFO>(module, "common_info").frame, 33);
}

// Save and load handlers keep their data under the plug-in's base name, in hex.
TEST_F(CommonSectionTest, ProjectHandlersKeepTheirData)
{
    auto& project = edit.getInstance()->project;
    // The listeners are called directly, so no project file is involved and the data stays in the
    // project's map.
    events.getInstance()->projectSaveListeners.call();
    EXPECT_EQ(variable<int>(module, "common_binary_ok"), 1);
    // Must stop the test on failure, because the lookups with [] below would silently create the
    // missing entry.
    ASSERT_EQ(project.pluginData.count("testcommon"), 1u);
    EXPECT_EQ(project.pluginData["testcommon"]["text"], "testcommon");
    // Four bytes, two lower-case digits each with leading zeros kept: 00, 7f, a0, ff.
    EXPECT_EQ(project.pluginData["testcommon"]["bytes"], "007fa0ff");
    // Changing the stored text proves that the load handler reads the project's data and not
    // something the module remembered from saving.
    project.pluginData["testcommon"]["text"] = "loaded";
    events.getInstance()->projectLoadListeners.call();
    EXPECT_EQ(std::string(&variable<char>(module, "common_loaded")), "loaded");
    EXPECT_EQ(calls(module), "IWR");
}

// The project data table: hex round trip, the size limit, a wrong length and a bad digit.
TEST_F(CommonSectionTest, ProjectFileBinaryValues)
{
    PROJECT_FILE* file = service->getEditSection().projectFile("key");
    std::vector<std::uint8_t> bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The product is cut to one byte, for example 37 * 7 = 259 becomes 3. As 7 is odd, every
        // run of 256 elements holds each byte value once, so all digit pairs are exercised.
        bytes[i] = std::uint8_t(i * 7);
    }
    // An error raised inside a plug-in call comes out of runPluginCall as an exception, which the
    // oversize case below relies on. Here 4096 bytes is the largest size taken, stored as 8192
    // digits.
    Plugin::CommonPluginService::runPluginCall([&] { file->set_param_binary("b", bytes.data(), 4096); });
    EXPECT_EQ(std::strlen(file->get_param_string("b")), 8192u);
    std::vector<std::uint8_t> back(4096);
    EXPECT_TRUE(file->get_param_binary("b", back.data(), 4096));
    EXPECT_EQ(back, bytes);

    std::vector<std::uint8_t> larger(4097);
    try {
        Plugin::CommonPluginService::runPluginCall([&] { file->set_param_binary("c", larger.data(), 4097); });
        ADD_FAILURE() << "4097 bytes were taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("invalid binary size"), std::string::npos);
    }
    // The refused value leaves no entry behind, not even a shortened one.
    EXPECT_EQ(file->get_param_string("c"), nullptr);

    std::uint8_t small[3] = {9, 9, 9};
    // The caller's size must match the stored length exactly: 3 against 4096 gives false, and the
    // buffer keeps its 9s.
    EXPECT_FALSE(file->get_param_binary("b", small, 3));
    EXPECT_EQ(small[0], 9);
    file->set_param_string("h", "0aZz");
    LogCapture log;
    EXPECT_FALSE(file->get_param_binary("h", small, 2));
    // Here the length fits, two bytes for four digits, so decoding starts: 0a is written before Z
    // stops it. After a false result the buffer may therefore be partly overwritten.
    EXPECT_EQ(small[0], 0x0a);
    ASSERT_EQ(log.snapshot().size(), 1u);
    EXPECT_EQ(log.snapshot()[0].message, "invalid hex format");
    file->clear_params();
    EXPECT_EQ(file->get_param_string("b"), nullptr);
}

// What the project file cannot hold is refused with a log line, so that a plug-in
// never makes the next save fail; what is taken saves and reads back the same.
TEST_F(CommonSectionTest, ProjectDataTheProjectFileCannotHoldIsRefused)
{
    PROJECT_FILE* file = service->getEditSection().projectFile("key");
    // Line breaks are refused in key and value, while an equals sign is refused only in the key.
    // Key and value are also judged together: "[section" with "v]" would form a line that begins
    // and ends like a section heading, whereas "[bracket" with "v" would not.
    const struct {
        const char* key;
        const char* value;
        bool taken;
    } cases[] = {
        {"plain", "a value = with signs; [and] brackets", true},
        {"empty", "", true},
        {"日本語", "値", true},
        {"cr", "a\rb", false},
        {"lf", "a\nb", false},
        {"ends in cr", "a\r", false},
        {"line\nbreak", "v", false},
        {"k=v", "v", false},
        {";comment", "v", false},
        {"[section", "v]", false},
        {"[bracket", "v", true},
        {"plugin.name", "other", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh capture per case, so that a warning from one refused pair cannot count for the
        // next.
        LogCapture log;
        file->set_param_string(c.key, c.value);
        // An empty value that was taken comes back as an empty string, not as null; null means
        // that nothing is stored under the key.
        const char* stored = file->get_param_string(c.key);
        EXPECT_EQ(stored != nullptr, c.taken);
        if (c.taken) {
            EXPECT_STREQ(stored, c.value);
        }
        EXPECT_EQ(log.contains("WARN|Plugin::CommonPlugin::setParamString|plugin data refused. plugin=key key="), !c.taken);
    }
    // The binary form goes the same way: its digits always fit, a key may not.
    const std::uint8_t bytes[2] = {1, 2};
    file->set_param_binary("bin=ary", bytes, 2);
    EXPECT_EQ(file->get_param_string("bin=ary"), nullptr);
    file->set_param_binary("binary", bytes, 2);
    EXPECT_STREQ(file->get_param_string("binary"), "0102");

    auto& project = edit.getInstance()->project;
    const std::wstring path = System::FileName::expandedPath(L"%AppData%/data.vnp2");
    project.saveProjectFile(path);
    // A copy, not a reference, so clearing the map below leaves it intact. What is compared after
    // loading can then only have come from the file.
    const auto saved = project.pluginData;
    project.pluginData.clear();
    project.loadProjectFile(path);
    EXPECT_EQ(project.pluginData, saved);
    // Four pairs from the table were taken, namely plain, empty, 日本語 and [bracket, and the binary
    // entry makes five.
    EXPECT_EQ(project.pluginData["key"].size(), 5u);
}

// After start-up the edit handle lists effects, their items and the module rows.
TEST_F(CommonSectionTest, EnumerationsListEffectsItemsAndModules)
{
    System::Singleton<Effect::EffectService> effects;
    System::Singleton<Plugin::InputService> input;
    // Registered by hand so that the module list has an input plug-in, which the last check
    // expects in front.
    input.getInstance()->registerPlugin(TestModules::path("testinput", ".vni2"));
    EDIT_HANDLE* handle = variable<EDIT_HANDLE*>(module, "common_handle");
    ASSERT_NE(handle, nullptr);

    using Rows = std::map<std::u16string, std::pair<std::int32_t, std::int32_t>>;
    Rows names;
    // The callback is a plain function pointer and cannot capture, so the container travels as the
    // untyped first argument. If a name came twice, emplace would keep the first row.
    handle->enum_effect_name(&names, [](void* p, const char16_t* name, std::int32_t type, std::int32_t flag) {
        static_cast<Rows*>(p)->emplace(name, std::pair(type, flag));
    });
    const Rows expected = {
        {u"テキスト", {2, 1}},     {u"方向ブラー", {1, 5}}, {u"音量調整", {1, 6}},
        {u"シーンチェンジ", {3, 1}}, {u"グループ制御", {4, 1}}, {u"並行光源(カメラ制御)", {1, 8}},
        {u"部分フィルタ", {4, 1}},
    };
    // Checks only the listed effects; others may be present. The count is a fatal check because
    // names[name] would insert a missing one.
    for (const auto& [name, row] : expected) {
        ASSERT_EQ(names.count(name), 1u) << System::wideToUtf8(Plugin::utf16ToWide(name.c_str()));
        EXPECT_EQ(names[name], row) << System::wideToUtf8(Plugin::utf16ToWide(name.c_str()));
    }

    std::vector<std::pair<std::u16string, std::int32_t>> items;
    // Clears the rows first, so the empty list after an unknown effect shows that the callback was
    // not called for it.
    const auto listItems = [&](const char16_t* effect) {
        items.clear();
        return handle->enum_effect_item(effect, &items, [](void* p, const char16_t* name, std::int32_t type) {
            static_cast<decltype(items)*>(p)->emplace_back(name, type);
        });
    };
    ASSERT_TRUE(listItems(u"テキスト"));
    const auto first = std::find_if(items.begin(), items.end(), [](const auto& row) { return row.first == u"サイズ"; });
    // Also covers a missing サイズ: first is then the end, the distance is 0, and the range of 12
    // below is never formed.
    ASSERT_GE(items.end() - first, 12);
    const std::vector<std::pair<std::u16string, std::int32_t>> textItems = {
        {u"サイズ", 2}, {u"字間", 2},  {u"行間", 2}, {u"表示速度", 2}, {u"フォント", 13}, {u"文字色", 7},
        {u"影・縁色", 7}, {u"文字装飾", 8}, {u"文字揃え", 8}, {u"B", 3}, {u"I", 3}, {u"テキスト", 4},
    };
    EXPECT_EQ(std::vector(first, first + 12), textItems);
    ASSERT_TRUE(listItems(u"動画ファイル"));
    for (const auto& [name, type] : items) {
        EXPECT_NE(name, u"音声付き");
        EXPECT_NE(name, u"YUV");
        EXPECT_TRUE(type >= 1 && type <= 16);
    }
    EXPECT_EQ(std::count(items.begin(), items.end(), std::pair<std::u16string, std::int32_t>(u"ファイル", 6)), 1);
    EXPECT_FALSE(listItems(u"無い効果"));
    EXPECT_TRUE(items.empty());

    std::vector<std::pair<std::int32_t, std::u16string>> modules;
    handle->enum_module_info(&modules, [](void* p, MODULE_INFO* info) {
        static_cast<decltype(modules)*>(p)->emplace_back(info->type, info->name);
    });
    // Input, output and filter plug-ins, script modules, general plug-ins, then scripts.
    const auto rank = [](std::int32_t type) {
        // Turns a type into its place in the expected order: 6 gives 0, 5 gives 3, 9 gives 4, and
        // a type not in the list gives 5 and so belongs last.
        const std::int32_t order[] = {6, 7, 8, 5, 9};
        const auto found = std::find(std::begin(order), std::end(order), type);
        return found != std::end(order) ? found - std::begin(order) : 5;
    };
    ASSERT_FALSE(modules.empty());
    // Compares neighbours only, which is enough for the whole order; equal ranks may follow each
    // other, as several modules can share a type.
    for (std::size_t i = 1; i < modules.size(); ++i) {
        EXPECT_LE(rank(modules[i - 1].first), rank(modules[i].first)) << i;
    }
    EXPECT_EQ(std::count(modules.begin(), modules.end(), std::pair<std::int32_t, std::u16string>(9, u"testcommon")),
              1);
    EXPECT_EQ(modules.front(), (std::pair<std::int32_t, std::u16string>(6, u"Test Input")));
}

}  // namespace
