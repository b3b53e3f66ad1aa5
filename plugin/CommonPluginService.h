#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Plugin {

// Stand-in: no general plug-in is loaded and no host table is built yet. Start-up creates and releases it in its place.
class CommonPluginService {
public:
    CommonPluginService();
    ~CommonPluginService();
    CommonPluginService(const CommonPluginService&) = delete;
    CommonPluginService& operator=(const CommonPluginService&) = delete;

    // An entry of the File menu's import or export sub-menu, as a general
    // plug-in registers it while it initialises.
    struct MenuEntry {
        std::wstring name;
        std::function<void()> call;
    };
    // Empty until general plug-ins are loaded.
    std::vector<MenuEntry> importMenus;
    std::vector<MenuEntry> exportMenus;

    // Run the entry of that index; an index outside the list raises
    // "not found import menu." / "not found export menu.".
    void importMenuCallback(int index);
    void exportMenuCallback(int index);

    // The clear-cache handlers, in registration order; empty until general plug-ins are loaded.
    std::vector<std::function<void()>> clearCacheHandlers;
    // Runs every handler under the guard; a handler's exception is reported and the next still runs.
    void callClearCacheHandlers();

    // The Edit menu's plug-in entries in registration order; a name "group\\item"
    // goes into a sub-menu of the group. Empty until general plug-ins are loaded.
    std::vector<MenuEntry> editMenus;
    // Runs the entry of that index; an index outside the list raises "not found edit menu.".
    void editMenuCallback(int index);

    // The timeline's layer-menu and object-menu entries, in registration order. Empty until
    // general plug-ins are loaded.
    std::vector<MenuEntry> layerMenus;
    std::vector<MenuEntry> objectMenus;
    // Run the entry of that index; an index outside the list raises
    // "not found layer menu." / "not found object menu.".
    void layerMenuCallback(int index);
    void objectMenuCallback(int index);
};

}  // namespace Plugin
