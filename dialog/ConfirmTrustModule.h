#pragma once

#include <string>
#include <vector>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The confirmations around plug-in and script files: a warning, the files, and a
// confirm pair instead of OK; true only when the confirm button ended it. File
// names and texts that came with a package are shown as they stand.
class ConfirmTrustModule : public DialogTemplate {
public:
    // The question for a file met for the first time in the plug-in or script
    // folders, named by its trust key.
    static bool confirmNewFile(const std::wstring& key);
    // The install question for a dropped plug-in or script file; overwrite: a file
    // of that name is at the target.
    static bool confirmInstallFile(const std::wstring& key, bool overwrite);
    // The install question for a package: its name, information, package.txt and
    // the files it brings or removes, each line with its marks.
    static bool confirmInstallPackage(const std::wstring& name, const std::wstring& information,
                                      const std::wstring& text, const std::vector<std::wstring>& files);
    // The uninstall question over the files that would be removed.
    static bool confirmUninstallPackage(const std::vector<std::wstring>& files);

private:
    // The form of a single file: a heading, the file shown framed, the risk notes.
    static bool confirmFile(const wchar_t* title, const wchar_t* heading, const std::wstring& shown,
                            const wchar_t* closingNote, const wchar_t* refuseText);
    // Ends every form: its emphasised closing note and the confirm pair; true when confirmed.
    bool ask(const wchar_t* closingNote, const wchar_t* confirmText, const wchar_t* refuseText);
    DialogItemStatic* addWarning(const wchar_t* text);
    DialogItemStatic* addVerbatim(const std::wstring& text, bool framed);
    void addList(const std::wstring& text, std::int32_t height);
    void addRiskNotes();
};

}  // namespace Dialog
