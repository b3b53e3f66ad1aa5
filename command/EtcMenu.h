#pragma once

#include <string>
#include <vector>

#include "command/MenuBase.h"

namespace Effect {
struct ModuleInfo;
}

namespace Menu {

// The "その他" menu of the bar: what is installed, the data folders, the web page and
// the version. Its items are no shortcut commands.
class EtcMenu final : public MenuBase {
public:
    EtcMenu();
    ~EtcMenu() override;

    void createMenu() override;

    // The data folders of "アプリケーションデータ": caption and path variable, in menu order.
    struct DataFolder {
        const wchar_t* caption;
        const wchar_t* folder;
    };
    static const std::vector<DataFolder>& getDataFolders();
    // The web page entry; an address under a domain reserved for documentation.
    static constexpr wchar_t kWebCaption[] = L"Quelmo Vantor2 ウェブサイト";
    static constexpr char kWebAddress[] = "https://quelmo-vantor2.example.org/";

    // The list rows: name, information and the module type's label as the language table gives it.
    static std::vector<std::vector<std::wstring>> moduleRows(const std::vector<Effect::ModuleInfo>& modules);
    // The input, output, filter, script-module and general plug-ins, in that order.
    static std::vector<Effect::ModuleInfo> getPluginModules();

    static void showPluginInfo();
    static void showScriptInfo();
    static void showPackageInfo();
    // Opens the expanded folder as a file address through the desktop.
    static void openDataFolder(const std::wstring& folder);
    static void showVersion();
};

}  // namespace Menu
