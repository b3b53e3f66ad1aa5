/*
 * Runs the platform's file and folder pickers for the rest of the program. Both file functions
 * open a modal scope, let prepare turn the path and the filter into a request, add their own
 * settings and pass it to run, which writes the path only when a file was chosen. The folder
 * picker goes to the platform directly.
 */
#include "dialog/FilePicker.h"

#include <cwchar>

#include "core/FileName.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "dialog/FileDialogTemplate.h"
#include "platform/ui/FileDialog.h"
#include "window/ModalWindowScope.h"
#include "window/WindowService.h"

namespace Dialog {

namespace {

// The platform's path limit stands in for the common dialog's name buffer.
constexpr std::size_t kNameLimit = 4095;

// Null while there is no window service; the picker is then asked for without an owner.
Platform::Ui::Window* mainWindow()
{
    auto* windows = System::Singleton<Window::WindowService>::getInstance();
    return windows ? windows->getMainWindow() : nullptr;
}

std::wstring defaultExtension(const wchar_t* filter, int index)
{
    const std::wstring extension = System::FileName::getFilterExtension(filter, index);
    // "*.*" names no extension to append.
    return extension == L"*" ? std::wstring() : extension;
}

// Splits the filter into pairs and the path into folder and name. For example, the filter "Text",
// NUL, "*.txt;*.log", NUL, NUL gives one pair, and the loop ends at the last NUL. A null filter
// gives no pairs.
Platform::Ui::FileDialogRequest prepare(const std::wstring& path, const wchar_t* filter)
{
    Platform::Ui::FileDialogRequest request;
    for (const wchar_t* p = filter; p != nullptr && *p != 0;) {
        const wchar_t* description = p;
        p += std::wcslen(p) + 1;
        const wchar_t* patterns = p;
        // A description with nothing after it gets empty patterns. Stepping on here would carry p
        // past the NUL that ends the whole filter.
        if (*p != 0) {
            p += std::wcslen(p) + 1;
        }
        request.filters.emplace_back(description, patterns);
    }
    request.filterIndex = System::FileName::findFilterIndex(filter, path);
    request.owner = mainWindow();
    std::wstring name = path.substr(0, kNameLimit);
    // A path such as "/data/" is a folder alone, so the name stays empty.
    if (!name.empty() && name.back() == L'/') {
        request.folder = name;
        return request;
    }
    // "/data/a.txt" becomes the folder "/data/" and the name "a.txt". Without a slash the whole
    // text is the name and the folder stays unset.
    const std::size_t slash = name.rfind(L'/');
    if (slash != std::wstring::npos) {
        request.folder = name.substr(0, slash + 1);
        name.erase(0, slash + 1);
    }
    request.name = name;
    return request;
}

// Shows the picker; a refused name is dropped and the picker shown once more.
bool run(Platform::Ui::FileDialogRequest request, std::wstring& path)
{
    // A separate string receives the answer, so the caller's path is unchanged after Cancel.
    std::wstring chosen;
    auto answer = Platform::Ui::runFileDialog(request, chosen);
    // The second try makes sense only when there was a name to drop; with an empty one the request
    // would be the same again.
    if (answer == Platform::Ui::FileDialogAnswer::RefusedName && !request.name.empty()) {
        request.name.clear();
        answer = Platform::Ui::runFileDialog(request, chosen);
    }
    if (answer != Platform::Ui::FileDialogAnswer::Chosen) {
        return false;
    }
    path = chosen;
    return true;
}

}  // namespace

// Only template 146 brings controls; another id gives an extension without any, and the id is kept
// in both cases.
FileDialogTemplate::FileDialogTemplate(std::int32_t templateId)
    : Platform::Ui::FileDialogExtension(templateId == kOutputSettingTemplate
                                            ? std::vector<Control>{{1001, true, L"Setting"},
                                                                   {1002, true, L"Setting"},
                                                                   {1003, false, {}},
                                                                   {1004, false, {}}}
                                            : std::vector<Control>{}),
      templateId(templateId)
{
}

bool selectOpenFile(std::wstring& path, const wchar_t* filter)
{
    // The scope has to last until the picker has closed, so it is a named local that ends with the
    // function.
    const Window::ModalWindowScope modal;
    Platform::Ui::FileDialogRequest request = prepare(path, filter);
    // Follows the filter entry that prepare picked for the starting path.
    request.defaultSuffix = defaultExtension(filter, request.filterIndex);
    return run(std::move(request), path);
}

bool selectSaveFile(std::wstring& path, const wchar_t* filter, const wchar_t* title, bool setDefaultExtension,
                    unsigned extraFlags, FileDialogTemplate* extension)
{
    const Window::ModalWindowScope modal;
    Platform::Ui::FileDialogRequest request = prepare(path, filter);
    request.save = true;
    request.extension = extension;
    request.overwritePrompt = (extraFlags & kOverwritePrompt) != 0;
    if (setDefaultExtension) {
        request.defaultSuffix = defaultExtension(filter, request.filterIndex);
    }
    // A null title leaves the request's title unset. Another is looked up in the dialog table only
    // while a translation is active, and otherwise shown as given.
    if (title != nullptr) {
        const auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
        request.title = translate && Translate::TranslateService::isActive()
                            ? translate->lookup(Translate::TranslateService::Table::Dialog, title)
                            : title;
    }
    return run(std::move(request), path);
}

bool selectFolder(std::wstring& path)
{
    return Platform::Ui::selectFolder(path, mainWindow());
}

}  // namespace Dialog
