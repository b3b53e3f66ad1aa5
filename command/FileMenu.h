#pragma once

#include <cstdint>
#include <vector>

#include "command/MenuBase.h"

namespace Plugin {
class OutputService;
}

namespace Menu {

// The "ファイル" menu: new, open, close and save projects, the recent and
// backed-up project lists, file output, the general plug-ins' import and
// export entries and leaving the program. Every item calls the edit service,
// the output service or the general plug-in service; the menu holds no state.
class FileMenu final : public MenuBase {
public:
    FileMenu();
    ~FileMenu() override;

    void createMenu() override;

    // The open picker's filter: project files, then every file.
    static constexpr wchar_t kProjectFilter[] = L"ProjectFile (*.vnp2)\0*.vnp2\0AllFile (*.*)\0*.*\0";

    // The actions of the items, as the menu and the shortcuts run them.
    static void newProject();
    static void openProject();
    static void closeProject();
    static void saveProjectAndExit();
    // Asks the main window to close; its close handling asks to save first.
    static void postClose();

    // Registration indexes of the writers in menu order.
    static std::vector<std::int32_t> getOutputMenuOrder(const Plugin::OutputService& service);
};

}  // namespace Menu
