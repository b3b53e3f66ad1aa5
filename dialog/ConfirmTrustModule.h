#pragma once

#include <string>
#include <vector>

#include "dialog/DialogItemListView.h"
#include "dialog/DialogTemplate.h"
#include "plugin/PackageFile.h"

namespace Dialog {

// The confirmations around plug-in and script files: a warning, the files, and a
// confirm pair instead of OK; true only when the confirm button ended it. File
// names and texts that came with a package are shown as they stand.
class ConfirmTrustModule : public DialogTemplate {
public:
    // One line of the file list: a path with its suffixes.
    class PackageFileView : public DialogItemListViewBase::Item {
    public:
        explicit PackageFileView(std::wstring text);
        std::wstring getText(int column) override;

        std::wstring text;
    };

    // The question for a file met for the first time in the plug-in or script
    // folders, named by its trust key.
    static bool confirmNewFile(const std::wstring& key);
    // The install question for a dropped plug-in or script file; overwrite: a file
    // of that name is at the target.
    static bool confirmInstallFile(const std::wstring& path, bool overwrite);
    // The install question for a package: the files it brings or removes, and its
    // name, information and description, each left out when empty.
    static bool confirmInstallPackage(const std::vector<Plugin::PackageFile>& files, const std::wstring& name,
                                      const std::wstring& information, const std::wstring& description);
    // The uninstall question over the owner (null: the main window).
    static bool confirmUninstallPackage(QWidget* owner, const std::vector<Plugin::PackageFile>& files,
                                        const std::wstring& name, const std::wstring& information);

private:
    // The form of a single file: a heading, the file shown framed, the risk notes.
    static bool confirmFile(const wchar_t* title, const wchar_t* heading, const std::wstring& shown,
                            const wchar_t* closingNote, const wchar_t* refuseText);
    // Ends every form: its emphasised closing note and the confirm pair; true when confirmed.
    bool ask(const wchar_t* closingNote, const wchar_t* confirmText, const wchar_t* refuseText, QWidget* owner);
    void addWarning(const wchar_t* text, float iconScale);
    DialogItemStatic* addVerbatim(const std::wstring& text, bool fullWidth);
    // The package's name (emphasised) and information, each only when given.
    void addPackageTexts(const std::wstring& name, const std::wstring& information);
    // One line per file; showStates: the overwrite and delete suffixes too.
    void addFileList(const std::vector<Plugin::PackageFile>& files, bool showStates);
    void addRiskNotes();
};

}  // namespace Dialog
