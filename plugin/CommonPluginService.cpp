/*
 * Loads the general plug-ins at construction, hands each one the host table and keeps what it
 * registers, then runs the registered functions later when a menu, an event or a file drop asks
 * for them. The table's functions carry no self argument, so they find the service through a
 * static and act for the plug-in in current_, which is set only while that plug-in registers. A
 * failure inside a table function is parked per thread, and runPluginCall raises it once the
 * plug-in has returned. Menu entries are addressed by their position in their list, which is why
 * registration closes when loading ends.
 */
#include "plugin/CommonPluginService.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectService.h"
#include "media/TextDraw.h"
#include "plugin/CommonEditSection.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonWindowClient.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "plugin/ModuleInfoRows.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginHooks.h"
#include "plugin/PluginLibrary.h"

namespace Plugin {

namespace {

constexpr const char* kRegisterPlace = "Plugin::CommonPluginService::registerPlugin";
constexpr const char* kSectionPlace = "Plugin::CommonPluginService::callEditSection";

// Set before the first plug-in loads and cleared after the last one is released, so a table
// function called in between finds the service.
CommonPluginService* activeService = nullptr;
// The first failure of a host member during the running plug-in call of this thread.
thread_local std::exception_ptr deferredFailure;

// A drop handle a general plug-in registered: the input service lists it like a reader.
class CommonFileDropHandle final : public InputPlugin {
public:
    CommonFileDropHandle(std::wstring handleName, std::wstring filter)
        : InputPlugin(std::move(handleName), std::move(filter), L"", FileDrop)
    {
    }

    // The base class wants a reader, but this handle yields no file; dropped paths go to fileDrop
    // instead.
    std::shared_ptr<InputFile> createInputFile(const std::wstring&, std::int32_t) override { return nullptr; }

    void fileDrop(const std::wstring& path, std::int32_t layer, std::int32_t frame) override
    {
        // The service is looked up at each drop instead of being stored in the handle; with no
        // active service the drop is ignored.
        if (auto* service = CommonPluginService::active()) {
            service->callFileDrop(function, parameter, paramFunction, path, layer, frame);
        }
    }

    // Filled in after registration: either function alone, or parameter together with
    // paramFunction. callFileDrop receives all three and picks the one that is set.
    void (*function)(EDIT_SECTION*, const char16_t*) = nullptr;
    void* parameter = nullptr;
    void (*paramFunction)(void*, const char16_t*) = nullptr;
};

// The host table's members: nothing may unwind into the plug-in's frames, so a
// failure waits until its call has returned.
template <class Work>
void host(Work work)
{
    // The try covers the lookup of the service as well as the work, and it catches everything,
    // because the caller is the plug-in's own code.
    try {
        CommonPluginService* service = CommonPluginService::active();
        if (service == nullptr) {
            throw System::makeException("Plugin::CommonPluginService", "not register except initialize");
        }
        work(*service);
    } catch (...) {
        CommonPluginService::deferFailure(std::current_exception());
    }
}

std::wstring text(const char16_t* value)
{
    return utf16ToWide(value);
}

// Lambdas without captures convert to the plain function pointers the table holds. Texts are
// converted inside host, so a failure while converting is held back like one in the member itself.
HOST_APP_TABLE makeHostTable()
{
    HOST_APP_TABLE t{};
    t.setPluginInformation = [](const char16_t* v) { host([&](auto& s) { s.setPluginInformation(text(v)); }); };
    t.registerInputPlugin = [](INPUT_PLUGIN_TABLE* v) { host([&](auto& s) { s.registerInputPlugin(v); }); };
    t.registerOutputPlugin = [](OUTPUT_PLUGIN_TABLE* v) { host([&](auto& s) { s.registerOutputPlugin(v); }); };
    t.registerFilterPlugin = [](FILTER_PLUGIN_TABLE* v) { host([&](auto& s) { s.registerFilterPlugin(v); }); };
    t.registerScriptModule = [](SCRIPT_MODULE_TABLE* v) { host([&](auto& s) { s.registerScriptModule(v); }); };
    t.registerImportMenu = [](const char16_t* n, void (*f)(EDIT_SECTION*)) {
        host([&](auto& s) { s.registerImportMenu(text(n), f); });
    };
    t.registerExportMenu = [](const char16_t* n, void (*f)(EDIT_SECTION*)) {
        host([&](auto& s) { s.registerExportMenu(text(n), f); });
    };
    t.registerWindowClient = [](const char16_t* n, std::uint64_t w) {
        host([&](auto& s) { s.registerWindowClient(text(n), w); });
    };
    // The result starts as null and stays so when the member raises: the plug-in sees a null
    // handle at once, and the error itself comes up after its call has returned.
    t.createEditHandle = []() -> EDIT_HANDLE* {
        EDIT_HANDLE* handle = nullptr;
        host([&](auto& s) { handle = s.createEditHandle(); });
        return handle;
    };
    t.registerProjectLoadHandler = [](void (*f)(PROJECT_FILE*)) {
        host([&](auto& s) { s.registerProjectLoadHandler(f); });
    };
    t.registerProjectSaveHandler = [](void (*f)(PROJECT_FILE*)) {
        host([&](auto& s) { s.registerProjectSaveHandler(f); });
    };
    t.registerLayerMenu = [](const char16_t* n, void (*f)(EDIT_SECTION*)) {
        host([&](auto& s) { s.registerLayerMenu(text(n), f); });
    };
    t.registerObjectMenu = [](const char16_t* n, void (*f)(EDIT_SECTION*)) {
        host([&](auto& s) { s.registerObjectMenu(text(n), f); });
    };
    t.registerConfigMenu = [](const char16_t* n, void (*f)(std::uint64_t, void*)) {
        host([&](auto& s) { s.registerConfigMenu(text(n), f); });
    };
    t.registerEditMenu = [](const char16_t* n, void (*f)(EDIT_SECTION*)) {
        host([&](auto& s) { s.registerEditMenu(text(n), f); });
    };
    t.registerClearCacheHandler = [](void (*f)(EDIT_SECTION*)) {
        host([&](auto& s) { s.registerClearCacheHandler(f); });
    };
    t.registerChangeSceneHandler = [](void (*f)(EDIT_SECTION*)) {
        host([&](auto& s) { s.registerChangeSceneHandler(f); });
    };
    t.registerImportMenuParam = [](const char16_t* n, void* p, void (*f)(void*)) {
        host([&](auto& s) { s.registerImportMenuParam(text(n), p, f); });
    };
    t.registerExportMenuParam = [](const char16_t* n, void* p, void (*f)(void*)) {
        host([&](auto& s) { s.registerExportMenuParam(text(n), p, f); });
    };
    t.registerLayerMenuParam = [](const char16_t* n, void* p, void (*f)(void*)) {
        host([&](auto& s) { s.registerLayerMenuParam(text(n), p, f); });
    };
    t.registerObjectMenuParam = [](const char16_t* n, void* p, void (*f)(void*)) {
        host([&](auto& s) { s.registerObjectMenuParam(text(n), p, f); });
    };
    t.registerEditMenuParam = [](const char16_t* n, void* p, void (*f)(void*)) {
        host([&](auto& s) { s.registerEditMenuParam(text(n), p, f); });
    };
    t.registerFileDropHandler = [](const char16_t* n, const char16_t* filter,
                                   void (*f)(EDIT_SECTION*, const char16_t*)) {
        host([&](auto& s) { s.registerFileDropHandler(text(n), utf16FilterToWide(filter), f); });
    };
    t.registerFileDropParamHandler = [](const char16_t* n, const char16_t* filter, void* p,
                                        void (*f)(void*, const char16_t*)) {
        host([&](auto& s) { s.registerFileDropParamHandler(text(n), utf16FilterToWide(filter), p, f); });
    };
    return t;
}

// For "registerEditMenu" this gives "Plugin::CommonPluginService::registerEditMenu". The string is
// a temporary at the call sites, so its c_str() may be used only within the same full expression,
// as the logging and raising calls do.
std::string memberPlace(const char* member)
{
    return std::string("Plugin::CommonPluginService::") + member;
}

void callEntry(CommonPluginService& service, const std::vector<CommonPluginService::MenuEntry>& entries, int index,
               const char* place, const char* notFound)
{
    // With three entries, 0 to 2 are valid while -1 and 3 raise. The sign is tested before the
    // cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(entries.size())) {
        throw System::makeException(place, notFound);
    }
    // A copy: the entry's list cannot change now, but the call must not depend on it.
    const CommonPluginService::MenuEntry entry = entries[static_cast<std::size_t>(index)];
    service.callEditSection(entry);
}

}  // namespace

CommonPluginService::CommonPluginService() : hostTable_(std::make_unique<HOST_APP_TABLE>(makeHostTable()))
{
    // Both the static and the edit section must stand before the scan, because the plug-ins call
    // back into the host table while they register and may ask for an edit handle.
    activeService = this;
    editSection_ = std::make_unique<CommonEditSection>(*this);
    try {
        // registerPlugin deals with standard exceptions itself, so one plug-in that fails to
        // register does not end the scan.
        scanTrustedPluginFiles(System::FileName::expandedPath(L"%Plugin%"), L"*.vnx2",
                               System::Singleton<ModuleService>::getInstance(),
                               "Plugin::CommonPluginService::CommonPluginService",
                               [this](const std::wstring& path) { registerPlugin(path); });
    } catch (...) {
        // The destructor does not run for an object whose constructor raised, so the static has to
        // be cleared here or it would point at a dead service.
        activeService = nullptr;
        throw;
    }
    // From here on the registering members raise, so the menu lists no longer grow and an index
    // handed to a menu keeps naming the same entry.
    registrationClosed_ = true;
}

// Everything that holds a raw plug-in pointer or a function inside a module goes before the
// plug-ins, since releasing a plug-in can unload the code behind those pointers.
CommonPluginService::~CommonPluginService()
{
    windowClients_.clear();
    editSection_.reset();
    exportMenus_.clear();
    importMenus_.clear();
    layerMenus_.clear();
    objectMenus_.clear();
    configMenus_.clear();
    editMenus_.clear();
    clearCacheHandlers_.clear();
    // The standard does not fix the order in which clear destroys elements, so the loop releases
    // the plug-ins one by one in load order.
    for (auto& plugin : plugins_) {
        plugin.reset();
    }
    plugins_.clear();
    // Cleared last: a module that calls the host table while it ends still reaches this object,
    // where the closed registration turns the call into a parked failure.
    activeService = nullptr;
}

CommonPluginService* CommonPluginService::active()
{
    return activeService;
}

void CommonPluginService::deferFailure(std::exception_ptr failure)
{
    if (!deferredFailure) {
        deferredFailure = std::move(failure);
    }
}

void CommonPluginService::runPluginCall(const std::function<void()>& call)
{
    // Starts with an empty slot, so a failure left by an earlier host call on this thread is not
    // blamed on this one.
    deferredFailure = nullptr;
    try {
        call();
    } catch (...) {
        // An exception from the call itself takes precedence, and the parked one is dropped with
        // it.
        deferredFailure = nullptr;
        throw;
    }
    // The exchange empties the slot before the rethrow, so nothing stays behind for the thread's
    // next call.
    if (std::exception_ptr failure = std::exchange(deferredFailure, nullptr)) {
        std::rethrow_exception(failure);
    }
}

void CommonPluginService::registerPlugin(const std::wstring& path)
{
    try {
        auto plugin = std::make_shared<CommonPlugin>(path);
        System::Log::infoW(kRegisterPlace, L"register common plugin [%s]", path.c_str());
        // Listed before its function runs, because the entries it registers keep raw pointers to
        // it. Taking it out again after a failure would leave those entries pointing at a
        // destroyed plug-in.
        plugins_.push_back(plugin);
        current_ = plugin.get();
        // Refers to current_ itself and clears it on every way out, also when the call raises, so
        // that no later host call can register in this plug-in's name.
        struct Reset {
            CommonPlugin*& current;
            ~Reset() { current = nullptr; }
        } reset{current_};
        auto* proc = reinterpret_cast<void (*)(HOST_APP_TABLE*)>(plugin->symbol("RegisterPlugin"));
        if (proc == nullptr) {
            // Unlike the name table, this export is required; a module without it is reported as
            // failed.
            throw System::makeLastErrorException("GetProcAddress", kRegisterPlace);
        }
        HOST_APP_TABLE* table = hostTable_.get();
        // If a host member fails halfway, the plug-in still runs to the end of its function and
        // the first failure is raised here. What it registered successfully stays in the lists.
        runPluginCall([&] {
            System::guardedCall([proc, table] { proc(table); }, "(void(*)(HOST_APP_TABLE*))proc", kRegisterPlace,
                                path.c_str());
        });
    } catch (const std::exception& e) {
        if (const auto& show = pluginHooks().showError) {
            show(System::formatString(L"Failed to register common plugin.\n\n%s",
                                      System::toWideAnsi(e.what()).c_str()));
        }
    }
}

// Gives the plug-in being registered and is at the same time the guard of the registering members:
// some call it for the check alone and ignore the result. It needs both an open registration and a
// running RegisterPlugin call.
CommonPlugin& CommonPluginService::currentPlugin(const char* member) const
{
    if (registrationClosed_ || current_ == nullptr) {
        throw System::makeException(memberPlace(member).c_str(), "not register except initialize");
    }
    return *current_;
}

void CommonPluginService::setPluginInformation(const std::wstring& information)
{
    // Replaces the text taken from the file name or the name table, so the last call wins.
    currentPlugin("setPluginInformation").information = information;
}

void CommonPluginService::registerInputPlugin(const INPUT_PLUGIN_TABLE* table)
{
    currentPlugin("registerInputPlugin");
    // Without an input service the table is passed over silently; the output and filter members
    // below do the same with theirs.
    if (auto* input = System::Singleton<InputService>::getInstance()) {
        input->registerPlugin(table);
    }
}

void CommonPluginService::registerOutputPlugin(const OUTPUT_PLUGIN_TABLE* table)
{
    currentPlugin("registerOutputPlugin");
    if (auto* output = System::Singleton<OutputService>::getInstance()) {
        output->registerPlugin(table);
    }
}

void CommonPluginService::registerFilterPlugin(const FILTER_PLUGIN_TABLE* table)
{
    currentPlugin("registerFilterPlugin");
    if (auto* filters = System::Singleton<FilterPluginService>::getInstance()) {
        filters->registerPlugin(table);
    }
}

void CommonPluginService::registerScriptModule(const SCRIPT_MODULE_TABLE* table)
{
    CommonPlugin& plugin = currentPlugin("registerScriptModule");
    // The module's path goes along with the table, so the receiver can tell where it came from.
    // Without a hook nothing is registered.
    if (const auto& reach = pluginHooks().registerScriptModule) {
        reach(table, plugin.path());
    }
}

// The registering members build the entry with a null plug-in and this fills it in, so the guard
// runs before the log or the list is touched. line is a format whose one argument is the entry's
// name, so it needs exactly one %s.
void CommonPluginService::appendMenu(std::vector<MenuEntry>& registry, MenuEntry entry, const char* member,
                                     const wchar_t* line)
{
    entry.plugin = &currentPlugin(member);
    System::Log::infoW(memberPlace(member).c_str(), line, entry.name.c_str());
    registry.push_back(std::move(entry));
}

void CommonPluginService::registerImportMenu(const std::wstring& name, void (*function)(EDIT_SECTION*))
{
    // The braces follow MenuEntry's field order, so reordering those fields would change the
    // meaning of these calls; the two fields left out keep their null defaults.
    appendMenu(importMenus_, {nullptr, name, function}, "registerImportMenu", L"register import menu [%s]");
}

void CommonPluginService::registerExportMenu(const std::wstring& name, void (*function)(EDIT_SECTION*))
{
    appendMenu(exportMenus_, {nullptr, name, function}, "registerExportMenu", L"register export menu [%s]");
}

void CommonPluginService::registerLayerMenu(const std::wstring& name, void (*function)(EDIT_SECTION*))
{
    appendMenu(layerMenus_, {nullptr, name, function}, "registerLayerMenu", L"register layer menu [%s]");
}

void CommonPluginService::registerObjectMenu(const std::wstring& name, void (*function)(EDIT_SECTION*))
{
    appendMenu(objectMenus_, {nullptr, name, function}, "registerObjectMenu", L"register object menu [%s]");
}

void CommonPluginService::registerEditMenu(const std::wstring& name, void (*function)(EDIT_SECTION*))
{
    appendMenu(editMenus_, {nullptr, name, function}, "registerEditMenu", L"register edit menu [%s]");
}

void CommonPluginService::registerImportMenuParam(const std::wstring& name, void* parameter, void (*function)(void*))
{
    // Goes into the same list as the plain import entries, so both kinds share one numbering: a
    // plain entry followed by a parameter entry get the indices 0 and 1. The null in third place
    // leaves function unset.
    appendMenu(importMenus_, {nullptr, name, nullptr, function, parameter}, "registerImportMenuParam",
               L"register import menu param [%s]");
}

void CommonPluginService::registerExportMenuParam(const std::wstring& name, void* parameter, void (*function)(void*))
{
    appendMenu(exportMenus_, {nullptr, name, nullptr, function, parameter}, "registerExportMenuParam",
               L"register export menu param [%s]");
}

void CommonPluginService::registerLayerMenuParam(const std::wstring& name, void* parameter, void (*function)(void*))
{
    appendMenu(layerMenus_, {nullptr, name, nullptr, function, parameter}, "registerLayerMenuParam",
               L"register layer menu param [%s]");
}

void CommonPluginService::registerObjectMenuParam(const std::wstring& name, void* parameter, void (*function)(void*))
{
    appendMenu(objectMenus_, {nullptr, name, nullptr, function, parameter}, "registerObjectMenuParam",
               L"register object menu param [%s]");
}

void CommonPluginService::registerEditMenuParam(const std::wstring& name, void* parameter, void (*function)(void*))
{
    appendMenu(editMenus_, {nullptr, name, nullptr, function, parameter}, "registerEditMenuParam",
               L"register edit menu param [%s]");
}

void CommonPluginService::registerConfigMenu(const std::wstring& name, void (*function)(std::uint64_t, void*))
{
    CommonPlugin& plugin = currentPlugin("registerConfigMenu");
    System::Log::infoW(memberPlace("registerConfigMenu").c_str(), L"register config menu [%s]", name.c_str());
    configMenus_.push_back({&plugin, name, function});
    // A deque does not move its elements when one is appended at the end, so this address stays
    // valid as more entries arrive; a vector could relocate them. A second registration by the
    // same plug-in redirects the pointer, while both entries stay in the list.
    plugin.configEntry = &configMenus_.back();
}

void CommonPluginService::registerWindowClient(const std::wstring& name, std::uint64_t window)
{
    CommonPlugin& plugin = currentPlugin("registerWindowClient");
    System::Log::infoW(memberPlace("registerWindowClient").c_str(), L"register window client [%s]", name.c_str());
    windowClients_.push_back(
        std::make_unique<CommonWindowClient>(&plugin, name, "Window." + System::wideToUtf8(name), window));
}

CommonWindowClient* CommonPluginService::recreateWindowClient(const std::wstring& name)
{
    // If several clients share the name, the first in the list is the one replaced.
    const auto found = std::find_if(windowClients_.begin(), windowClients_.end(),
                                    [&name](const auto& client) { return client->name == name; });
    if (found == windowClients_.end()) {
        throw System::makeException("Plugin::CommonPluginService::recreateWindowClient", "not found window client");
    }
    // Everything the new client needs is read out first, because the erase below destroys the old
    // one; the section name is copied for the same reason.
    CommonPlugin* plugin = (*found)->getPlugin();
    const std::string sectionName = (*found)->sectionName;
    const std::uint64_t window = (*found)->getWindowHandle();
    // The old panel saves its placement as it goes; the new one reads it.
    windowClients_.erase(found);
    windowClients_.push_back(std::make_unique<CommonWindowClient>(plugin, name, sectionName, window));
    // Earlier pointers to the replaced client are dead now, so callers must go on with this one.
    // Rebuilding B in the list A, B, C leaves A, C, B.
    return windowClients_.back().get();
}

EDIT_HANDLE* CommonPluginService::createEditHandle()
{
    // The same test as in currentPlugin, written out because the message differs.
    if (registrationClosed_ || current_ == nullptr) {
        throw System::makeException(memberPlace("createEditHandle").c_str(), "not create except initialize");
    }
    System::Log::infoW(memberPlace("createEditHandle").c_str(), L"create edit handle [%s]",
                       current_->baseName.c_str());
    return editSection_->createEditHandle(current_);
}

void CommonPluginService::registerProjectLoadHandler(void (*function)(PROJECT_FILE*))
{
    CommonPlugin& plugin = currentPlugin("registerProjectLoadHandler");
    System::Log::infoW(memberPlace("registerProjectLoadHandler").c_str(), L"register project load handler [%s]",
                       plugin.baseName.c_str());
    if (auto* events = plugin.getEventService()) {
        // The function runs later, when the project event fires. The plug-in owns the subscription
        // and its destructor removes it, which is what allows the listener to hold a plain
        // reference to the plug-in.
        events->projectLoadListeners.subscribe(plugin.getEventOwner(), [this, &plugin, function] {
            editSection_->callProjectHandler(plugin, function, "funcProjectLoad",
                                             "Plugin::CommonPlugin::registerProjectLoadHandler");
        });
    }
}

void CommonPluginService::registerProjectSaveHandler(void (*function)(PROJECT_FILE*))
{
    CommonPlugin& plugin = currentPlugin("registerProjectSaveHandler");
    System::Log::infoW(memberPlace("registerProjectSaveHandler").c_str(), L"register project save handler [%s]",
                       plugin.baseName.c_str());
    if (auto* events = plugin.getEventService()) {
        events->projectSaveListeners.subscribe(plugin.getEventOwner(), [this, &plugin, function] {
            editSection_->callProjectHandler(plugin, function, "funcProjectSave",
                                             "Plugin::CommonPlugin::registerProjectSaveHandler");
        });
    }
}

void CommonPluginService::registerChangeSceneHandler(void (*function)(EDIT_SECTION*))
{
    CommonPlugin& plugin = currentPlugin("registerChangeSceneHandler");
    System::Log::infoW(memberPlace("registerChangeSceneHandler").c_str(), L"register change scene handler [%s]",
                       plugin.baseName.c_str());
    if (auto* events = plugin.getEventService()) {
        // The event's integer is not passed on; the handler gets an edit section instead. The
        // plug-in is handed along so that its path labels the guarded call.
        events->currentSceneListeners.subscribe(plugin.getEventOwner(), [this, &plugin, function](int) {
            callEditSection(function, &plugin);
        });
    }
}

void CommonPluginService::registerClearCacheHandler(void (*function)(EDIT_SECTION*))
{
    CommonPlugin& plugin = currentPlugin("registerClearCacheHandler");
    System::Log::infoW(memberPlace("registerClearCacheHandler").c_str(), L"register cache clear handler [%s]",
                       plugin.baseName.c_str());
    // Kept in a list rather than subscribed to an event, because these handlers run inside a
    // transaction their caller has already opened. With no menu text to store, the file's base
    // name serves as the entry's name.
    clearCacheHandlers_.push_back({&plugin, plugin.baseName, function});
}

namespace {

CommonFileDropHandle* makeDropHandle(const char* member, const std::wstring& name, const std::wstring& fileFilter)
{
    auto* input = System::Singleton<InputService>::getInstance();
    // A missing input service raises here, unlike in registerInputPlugin, since there would be no
    // handle to put the functions in.
    if (input == nullptr) {
        throw System::makeException(memberPlace(member).c_str(), "no input service");
    }
    auto plugin = input->registerPlugin("Plugin::CommonFileDropHandle",
                                        [&] { return std::make_shared<CommonFileDropHandle>(name, fileFilter); });
    // The cast relies on the input service giving back the object the factory made, and the raw
    // pointer on the service keeping its own reference once the local one ends. A null result
    // stays null, and the callers test for it.
    return static_cast<CommonFileDropHandle*>(plugin.get());
}

}  // namespace

void CommonPluginService::registerFileDropHandler(const std::wstring& name, const std::wstring& fileFilter,
                                                  void (*function)(EDIT_SECTION*, const char16_t*))
{
    // Called for the guard only: the handle does not record its plug-in, so a failing drop is
    // reported without a module path.
    currentPlugin("registerFileDropHandler");
    System::Log::infoW(memberPlace("registerFileDropHandler").c_str(), L"register file drop handler [%s]",
                       name.c_str());
    if (auto* handle = makeDropHandle("registerFileDropHandler", name, fileFilter)) {
        handle->function = function;
    }
}

void CommonPluginService::registerFileDropParamHandler(const std::wstring& name, const std::wstring& fileFilter,
                                                       void* parameter, void (*function)(void*, const char16_t*))
{
    currentPlugin("registerFileDropParamHandler");
    System::Log::infoW(memberPlace("registerFileDropParamHandler").c_str(), L"register file drop param handler [%s]",
                       name.c_str());
    if (auto* handle = makeDropHandle("registerFileDropParamHandler", name, fileFilter)) {
        handle->parameter = parameter;
        handle->paramFunction = function;
    }
}

void CommonPluginService::callEditSection(void (*function)(EDIT_SECTION*), const CommonPlugin* plugin)
{
    const wchar_t* label = plugin != nullptr ? plugin->path().c_str() : nullptr;
    // The nesting matters. The guard encloses only the plug-in's function, the section encloses
    // the guard, and runPluginCall encloses both, so a parked host failure is raised after the
    // section has been closed.
    runPluginCall([&] {
        editSection_->runFullSection([&](EDIT_SECTION* edit) {
            System::guardedCall([function, edit] { function(edit); }, "callback", kSectionPlace, label);
        });
    });
}

void CommonPluginService::callEditSection(void* parameter, void (*function)(void*, EDIT_SECTION*))
{
    runPluginCall([&] {
        editSection_->runFullSection([&](EDIT_SECTION* edit) {
            // The parameter comes first in this signature. The owning plug-in is not known here,
            // so the guard gets no label.
            System::guardedCall([function, parameter, edit] { function(parameter, edit); }, "params->callback",
                                kSectionPlace);
        });
    });
}

void CommonPluginService::callEditSection(const std::function<void(Edit::Scene*, EDIT_SECTION*)>& body)
{
    runPluginCall([&] {
        // The scene is read inside the section because there is none to ask for outside it. The
        // body is not wrapped in guardedCall here, so that is left to the body where it enters
        // plug-in code.
        editSection_->runFullSection([&](EDIT_SECTION* edit) { body(editSection_->sectionScene(), edit); });
    });
}

void CommonPluginService::callEditSection(const MenuEntry& entry)
{
    // The parameter function is tested first and returns early, so no edit section is opened for
    // it. An entry with neither function does nothing.
    if (entry.paramFunction != nullptr) {
        const wchar_t* label = entry.plugin != nullptr ? entry.plugin->path().c_str() : nullptr;
        runPluginCall([&] {
            System::guardedCall([&entry] { entry.paramFunction(entry.parameter); }, "handle->callbackparam",
                                kSectionPlace, label);
        });
        return;
    }
    if (entry.function != nullptr) {
        callEditSection(entry.function, entry.plugin);
    }
}

void CommonPluginService::callFileDrop(void (*function)(EDIT_SECTION*, const char16_t*), void* parameter,
                                       void (*paramFunction)(void*, const char16_t*), const std::wstring& path,
                                       std::int32_t layer, std::int32_t frame)
{
    // This UTF-16 copy lives until the method returns, so the pointer the plug-in receives is good
    // only during its call.
    const std::u16string file = Media::toUtf16(path);
    // Sets the drop position for as long as the handler runs and puts back -1, -1 on every way
    // out, including an exception. Otherwise later sections would go on reporting a finished drop.
    struct DropPosition {
        CommonEditSection& section;
        DropPosition(CommonEditSection& s, std::int32_t layer, std::int32_t frame) : section(s)
        {
            section.setDropPosition(layer, frame);
        }
        ~DropPosition() { section.setDropPosition(-1, -1); }
    } drop(*editSection_, layer, frame);
    // The parameter form runs without an edit section, yet the drop position is already set for it
    // too.
    if (paramFunction != nullptr) {
        runPluginCall([&] {
            System::guardedCall([&] { paramFunction(parameter, file.c_str()); }, "handle->callbackparam",
                                kSectionPlace);
        });
        return;
    }
    if (function == nullptr) {
        return;
    }
    runPluginCall([&] {
        editSection_->runFullSection([&](EDIT_SECTION* edit) {
            System::guardedCall([&] { function(edit, file.c_str()); }, "handle->callback", kSectionPlace);
        });
    });
}

void CommonPluginService::importMenuCallback(int index)
{
    // The index is the entry's position in the list that getImportMenus returns; the callbacks
    // below work the same way on their own lists.
    callEntry(*this, importMenus_, index, "Plugin::CommonPluginService::importMenuCallback", "not found import menu.");
}

void CommonPluginService::exportMenuCallback(int index)
{
    callEntry(*this, exportMenus_, index, "Plugin::CommonPluginService::exportMenuCallback", "not found export menu.");
}

void CommonPluginService::editMenuCallback(int index)
{
    callEntry(*this, editMenus_, index, "Plugin::CommonPluginService::editMenuCallback", "not found edit menu.");
}

void CommonPluginService::layerMenuCallback(int index)
{
    callEntry(*this, layerMenus_, index, "Plugin::CommonPluginService::layerMenuCallback", "not found layer menu.");
}

void CommonPluginService::objectMenuCallback(int index)
{
    callEntry(*this, objectMenus_, index, "Plugin::CommonPluginService::objectMenuCallback",
              "not found object menu.");
}

void CommonPluginService::callClearCacheHandlers(Edit::UpdateSection& section)
{
    // The transaction belongs to the caller, so the section is only started on it; runFullSection
    // would open another one. All handlers share this one start and the same table.
    editSection_->beginSection(section);
    for (const MenuEntry& handler : clearCacheHandlers_) {
        try {
            // One runPluginCall for each handler, so a failure parked by a host member is raised
            // inside this try and does not carry over to the next handler.
            runPluginCall([&] {
                EDIT_SECTION* edit = editSection_->fullTable();
                auto* function = handler.function;
                System::guardedCall([function, edit] { function(edit); }, "callback", kSectionPlace,
                                    handler.plugin->path().c_str());
            });
        } catch (const std::exception& e) {
            // The text is passed as an argument and not as the format, so percent signs in it are
            // printed as they are.
            System::Log::error(kSectionPlace, "%s", e.what());
        }
    }
}

void CommonPluginService::callConfigMenu(const CommonConfigEntry& entry)
{
    const auto& owner = pluginHooks().getMainWindowId;
    // Without the hook the function is called with window 0.
    const std::uint64_t window = owner ? owner() : 0;
    void* module = entry.plugin->moduleHandle();
    auto* function = entry.function;
    // No edit section is opened: a configuration function gets just the window and its own module
    // handle.
    runPluginCall([&] {
        System::guardedCall([function, window, module] { function(window, module); }, "func_config",
                            "Plugin::CommonPluginService::callConfigMenu", entry.plugin->path().c_str());
    });
}

std::vector<Effect::ModuleInfo> CommonPluginService::getModuleInfoList() const
{
    // The information text starts out as the file name, so a plug-in without a name table still
    // gets a row; one that supplied an empty text is left out.
    return moduleInfoRows(plugins_, 9, [](const CommonPlugin& plugin) { return !plugin.information.empty(); });
}

}  // namespace Plugin
