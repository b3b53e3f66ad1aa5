#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace Platform::Ui {

class Window;

// An area a picker shows below its own controls: buttons and right-aligned texts,
// each by its control id, the texts left of the buttons. Its owner hears the
// picker's opening, resizing, closing and button presses.
class FileDialogExtension {
public:
    struct Control {
        std::int32_t id = 0;
        bool button = false;
        std::wstring text;
    };
    // The controls in pairs of rows: each text beside the button of its row.
    explicit FileDialogExtension(std::vector<Control> controls);
    virtual ~FileDialogExtension();
    FileDialogExtension(const FileDialogExtension&) = delete;
    FileDialogExtension& operator=(const FileDialogExtension&) = delete;

    virtual void onInitDialog() {}
    virtual void onSize() {}
    virtual void onDestroy() {}
    virtual void onCommand(std::int32_t) {}

    // Both only while the picker shows; otherwise they do nothing and answer empty.
    void setItemText(std::int32_t id, const std::wstring& text);
    std::wstring getItemText(std::int32_t id) const;
    // The window system's id of the area while the picker shows, else 0.
    std::uint64_t nativeWindowId() const;

    const std::vector<Control>& controls() const { return controls_; }
    // Set by the picker while it shows.
    QWidget* area = nullptr;

private:
    std::vector<Control> controls_;
};

// One file picker (non-native, so it looks alike everywhere).
struct FileDialogRequest {
    // Each entry's description and its ";"-separated patterns.
    std::vector<std::pair<std::wstring, std::wstring>> filters;
    // 1-based entry selected first; 0 selects the first.
    int filterIndex = 0;
    // Appended (after a dot) to a name typed without an extension; empty for none.
    std::wstring defaultSuffix;
    // Empty: the toolkit's own title.
    std::wstring title;
    // Empty: the folder of the last file a picker gave, else the home folder.
    std::wstring folder;
    std::wstring name;
    bool save = false;
    bool overwritePrompt = false;
    Window* owner = nullptr;
    // Shown below the picker's controls when set.
    FileDialogExtension* extension = nullptr;
};

enum class FileDialogAnswer { Chosen, Cancelled, RefusedName };

// Shows one picker; on Chosen the path holds the file. A name the file system
// cannot hold (one with a NUL) is refused before anything is shown.
FileDialogAnswer runFileDialog(const FileDialogRequest& request, std::wstring& chosen);

// The folder picker, window-modal to the owner so other top windows stay usable.
// The path is where it starts (ignored when it names no folder) and, on OK, the folder.
bool selectFolder(std::wstring& path, Window* owner);

}  // namespace Platform::Ui
