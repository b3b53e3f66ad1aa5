#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The plug-in tables (quelmo2_plugin.h).
struct EDIT_SECTION;
struct EDIT_HANDLE;
struct PROJECT_FILE;
struct HOST_APP_TABLE;
struct INPUT_PLUGIN_TABLE;
struct OUTPUT_PLUGIN_TABLE;
struct FILTER_PLUGIN_TABLE;
struct SCRIPT_MODULE_TABLE;

namespace Edit {
class Scene;
class UpdateSection;
}

namespace Effect {
struct ModuleInfo;
}

namespace Plugin {

class CommonPlugin;
class CommonEditSection;
class CommonWindowClient;

// A configuration menu entry of a general plug-in.
struct CommonConfigEntry {
    CommonPlugin* plugin = nullptr;
    std::wstring name;
    void (*function)(std::uint64_t window, void* module) = nullptr;
};

// The general plug-ins ("*.vnx2"): loads them at construction, hands them the host
// table while each registers, and owns what they registered. Interface thread only.
class CommonPluginService {
public:
    // A menu entry or a cache-clear handler; exactly one of the functions is set.
    struct MenuEntry {
        CommonPlugin* plugin = nullptr;
        std::wstring name;
        void (*function)(EDIT_SECTION* edit) = nullptr;
        void (*paramFunction)(void* param) = nullptr;
        void* parameter = nullptr;
    };

    // Loads the trusted modules of the plug-in folder and of its sub-folders, then
    // closes registration.
    CommonPluginService();
    // Window clients first, then edit handles and entries, then the plug-ins in list order.
    ~CommonPluginService();
    CommonPluginService(const CommonPluginService&) = delete;
    CommonPluginService& operator=(const CommonPluginService&) = delete;

    // Loads one module and runs its "RegisterPlugin"; a failure is shown in an
    // error box. A plug-in that failed after loading stays listed.
    void registerPlugin(const std::wstring& path);

    // The service the host table's members reach; null outside its life.
    static CommonPluginService* active();

    // Host table members, for the current plug-in; each raises "not register except
    // initialize" (createEditHandle "not create except initialize") once registration closed.
    void setPluginInformation(const std::wstring& information);
    void registerInputPlugin(const INPUT_PLUGIN_TABLE* table);
    void registerOutputPlugin(const OUTPUT_PLUGIN_TABLE* table);
    void registerFilterPlugin(const FILTER_PLUGIN_TABLE* table);
    void registerScriptModule(const SCRIPT_MODULE_TABLE* table);
    void registerImportMenu(const std::wstring& name, void (*function)(EDIT_SECTION*));
    void registerExportMenu(const std::wstring& name, void (*function)(EDIT_SECTION*));
    void registerLayerMenu(const std::wstring& name, void (*function)(EDIT_SECTION*));
    void registerObjectMenu(const std::wstring& name, void (*function)(EDIT_SECTION*));
    void registerEditMenu(const std::wstring& name, void (*function)(EDIT_SECTION*));
    void registerImportMenuParam(const std::wstring& name, void* parameter, void (*function)(void*));
    void registerExportMenuParam(const std::wstring& name, void* parameter, void (*function)(void*));
    void registerLayerMenuParam(const std::wstring& name, void* parameter, void (*function)(void*));
    void registerObjectMenuParam(const std::wstring& name, void* parameter, void (*function)(void*));
    void registerEditMenuParam(const std::wstring& name, void* parameter, void (*function)(void*));
    void registerConfigMenu(const std::wstring& name, void (*function)(std::uint64_t, void*));
    EDIT_HANDLE* createEditHandle();
    void registerProjectLoadHandler(void (*function)(PROJECT_FILE*));
    void registerProjectSaveHandler(void (*function)(PROJECT_FILE*));
    void registerChangeSceneHandler(void (*function)(EDIT_SECTION*));
    void registerClearCacheHandler(void (*function)(EDIT_SECTION*));
    void registerFileDropHandler(const std::wstring& name, const std::wstring& fileFilter,
                                 void (*function)(EDIT_SECTION*, const char16_t*));
    void registerFileDropParamHandler(const std::wstring& name, const std::wstring& fileFilter, void* parameter,
                                      void (*function)(void*, const char16_t*));

    // An edit section on the current scene around the function: playback stops, one
    // undo group, notifications when it closes.
    void callEditSection(void (*function)(EDIT_SECTION*), const CommonPlugin* plugin = nullptr);
    void callEditSection(void* parameter, void (*function)(void*, EDIT_SECTION*));
    // A parameter entry is called without any section.
    void callEditSection(const MenuEntry& entry);
    // The same section for a filter plug-in's button, whose body also needs the
    // section's scene (null before any scene is current).
    void callEditSection(const std::function<void(Edit::Scene*, EDIT_SECTION*)>& body);
    // The drop position is what the section reports as the mouse position meanwhile.
    void callFileDrop(void (*function)(EDIT_SECTION*, const char16_t*), void* parameter,
                      void (*paramFunction)(void*, const char16_t*), const std::wstring& path, std::int32_t layer,
                      std::int32_t frame);

    // The index of the chosen entry; outside the list raises "not found import menu."
    // and so on.
    void importMenuCallback(int index);
    void exportMenuCallback(int index);
    void editMenuCallback(int index);
    void layerMenuCallback(int index);
    void objectMenuCallback(int index);
    // Inside the clear-cache command's transaction: each handler in order; a failure is
    // logged and the next still runs.
    void callClearCacheHandlers(Edit::UpdateSection& section);

    const std::vector<MenuEntry>& getImportMenus() const { return importMenus_; }
    const std::vector<MenuEntry>& getExportMenus() const { return exportMenus_; }
    const std::vector<MenuEntry>& getLayerMenus() const { return layerMenus_; }
    const std::vector<MenuEntry>& getObjectMenus() const { return objectMenus_; }
    const std::vector<MenuEntry>& getEditMenus() const { return editMenus_; }
    const std::vector<MenuEntry>& getClearCacheHandlers() const { return clearCacheHandlers_; }
    const std::deque<CommonConfigEntry>& getConfigMenus() const { return configMenus_; }
    const std::vector<std::shared_ptr<CommonPlugin>>& getPluginList() const { return plugins_; }
    // Calls the entry's function with the main window and the plug-in's module.
    void callConfigMenu(const CommonConfigEntry& entry);
    bool isRegistrationClosed() const { return registrationClosed_; }
    HOST_APP_TABLE* getHostTable() { return hostTable_.get(); }
    CommonEditSection& getEditSection() { return *editSection_; }

    // Keeps the first failure of a host member called from plug-in code, to be
    // raised once the plug-in's call has returned.
    static void deferFailure(std::exception_ptr failure);
    // Runs a call into plug-in code and raises what a host member deferred meanwhile.
    static void runPluginCall(const std::function<void()>& call);

    // One row per plug-in with an information text, as general plug-ins (type 9).
    std::vector<Effect::ModuleInfo> getModuleInfoList() const;

    // The panels of the plug-ins' own windows, in registration order (a rebuilt one last).
    const std::vector<std::unique_ptr<CommonWindowClient>>& getWindowClients() const { return windowClients_; }
    void registerWindowClient(const std::wstring& name, std::uint64_t window);
    // Destroys the client of that name and appends one built anew around the same window;
    // none raises "not found window client".
    CommonWindowClient* recreateWindowClient(const std::wstring& name);

private:
    void appendMenu(std::vector<MenuEntry>& registry, MenuEntry entry, const char* member, const wchar_t* line);
    CommonPlugin& currentPlugin(const char* member) const;
    std::unique_ptr<HOST_APP_TABLE> hostTable_;
    std::unique_ptr<CommonEditSection> editSection_;
    std::vector<std::shared_ptr<CommonPlugin>> plugins_;
    CommonPlugin* current_ = nullptr;
    bool registrationClosed_ = false;
    std::vector<MenuEntry> importMenus_;
    std::vector<MenuEntry> exportMenus_;
    std::vector<MenuEntry> layerMenus_;
    std::vector<MenuEntry> objectMenus_;
    std::vector<MenuEntry> editMenus_;
    std::vector<MenuEntry> clearCacheHandlers_;
    std::deque<CommonConfigEntry> configMenus_;
    std::vector<std::unique_ptr<CommonWindowClient>> windowClients_;
};

}  // namespace Plugin
