#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "quelmo2_plugin.h"

namespace Edit {
class Scene;
class UpdateSection;
}

namespace Event {
class CommandPayload;
}

namespace Plugin {

class CommonPlugin;
class CommonPluginService;

// The edit-section and read-section tables, the edit handles and the per-project
// data table of the general plug-ins. Their functions take no self argument, so
// they reach the one instance through a static.
class CommonEditSection {
public:
    explicit CommonEditSection(CommonPluginService& service);
    ~CommonEditSection();
    CommonEditSection(const CommonEditSection&) = delete;
    CommonEditSection& operator=(const CommonEditSection&) = delete;

    // Stops playback, opens an edit transaction on the current scene, starts the
    // section and runs the body with the full table; the close commits.
    void runFullSection(const std::function<void(EDIT_SECTION*)>& body);
    // The scene of the open section; null outside one or before any scene is current.
    Edit::Scene* sectionScene() const;
    // The section start inside a transaction someone else opened.
    void beginSection(Edit::UpdateSection& section);
    EDIT_SECTION* fullTable() { return &full_; }
    EDIT_SECTION* readTable() { return &read_; }

    // Lives until the service ends; the plug-in names whose project data it reaches.
    EDIT_HANDLE* createEditHandle(CommonPlugin* plugin);
    // A project load or save handler on the plug-in's data.
    void callProjectHandler(CommonPlugin& plugin, void (*function)(PROJECT_FILE*), const char* call,
                            const char* place);
    PROJECT_FILE* projectFile(const std::string& dataKey);
    // -1, -1: no file drop is being handled.
    void setDropPosition(std::int32_t layer, std::int32_t frame);

    // What an edit handle's call from another thread sends the interface thread
    // (commands 5 and 6); the sender waits, so it owns the record.
    struct SectionCall {
        void (*function)(EDIT_SECTION*) = nullptr;
        void* parameter = nullptr;
        void (*paramFunction)(void*, EDIT_SECTION*) = nullptr;
        // Set on the interface thread when the section opened and ran without an error.
        bool ran = false;
    };
    // Runs a sent call on the interface thread; a failure is logged.
    static void runSentCall(Event::CommandPayload* payload);

    // The host-private tail of an edit handle.
    struct Handle {
        EDIT_HANDLE table;
        CommonPlugin* plugin;
    };

private:
    CommonPluginService& service_;
    EDIT_SECTION full_{};
    EDIT_SECTION read_{};
    PROJECT_FILE projectFile_{};
    std::deque<Handle> handles_;
};

}  // namespace Plugin
