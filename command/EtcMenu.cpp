#include "command/EtcMenu.h"

#include <exception>

#include "core/Singleton.h"
#include "dialog/ErrorBox.h"
#include "dialog/PackageInfoDialog.h"
#include "plugin/ModuleService.h"
#include "window/WindowMenuManager.h"

namespace Menu {

namespace {

// The installed packages; the chosen ones go to the uninstall request.
void showPackageInfo()
{
    auto* modules = System::Singleton<Plugin::ModuleService>::getInstance();
    if (modules == nullptr) {
        return;
    }
    try {
        const std::vector<Plugin::ModuleService::InstalledPackage> packages =
            Plugin::ModuleService::getInstalledPackageList();
        std::vector<Dialog::PackageInfoDialog::Row> rows;
        for (const auto& package : packages) {
            rows.push_back({package.name, package.date, package.information});
        }
        Dialog::PackageInfoDialog dialog;
        std::vector<std::wstring> chosen;
        for (const std::size_t index : dialog.show(rows)) {
            chosen.push_back(packages[index].recordPath);
        }
        if (!chosen.empty()) {
            modules->requestUninstallPackages(nullptr, chosen);
        }
    } catch (const std::exception& e) {
        Dialog::showErrorBox(e.what(), Dialog::kExceptionCaption);
    }
}

}  // namespace

EtcMenu::EtcMenu() : MenuBase(4) {}
EtcMenu::~EtcMenu() = default;

void EtcMenu::createMenu()
{
    if (Window::WindowMenu* menu = getMenu()) {
        menu->insertItem(L"パッケージ情報", &showPackageInfo);
    }
}

}  // namespace Menu
