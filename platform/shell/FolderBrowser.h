#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/ErrorCode.h"

namespace Platform::Ui {
class Window;
}

namespace Platform::Shell {

// The columns a folder view shows.
enum class FolderColumn { Name, Size, Type, DateModified };

// The standard key text of a column, "{B725F130-47EF-101A-A5F1-02608C9EEBAC} 10" for the name.
std::wstring folderColumnKey(FolderColumn column);
// False for any text but the four keys.
bool parseFolderColumnKey(const std::wstring& key, FolderColumn& column);

// The user's desktop folder, or the home folder when there is none.
std::wstring desktopFolder();

// A file browser inside a window of the program: one folder's entries in a
// details, list or icon view, on a rectangle of the window's client area.
// Double-clicking a folder browses into it; files drag out as file URLs.
class FolderBrowser {
public:
    struct Events {
        // Before a folder is left for another; not before the first.
        std::function<void()> navigationPending;
        // The folder now shown, as an absolute path.
        std::function<void(const std::wstring& folder)> navigationComplete;
    };
    struct SortColumn {
        FolderColumn column = FolderColumn::Name;
        // 1 ascending, -1 descending.
        int direction = 1;
    };

    // Hidden until it gets a rectangle.
    static std::unique_ptr<FolderBrowser> create(Ui::Window& host, Events events);
    virtual ~FolderBrowser();

    // Client pixels of the host; an empty rectangle hides the browser.
    virtual Os::HResult setRect(int x, int y, int width, int height) = 0;
    // Fails for anything but an existing folder, without leaving the one shown.
    // A shown folder drops the history ahead of the current one and joins it.
    virtual Os::HResult browseTo(const std::wstring& folder) = 0;
    // Moves through the history; fails at its end, or when the folder there has gone
    // (which then leaves the history), without leaving the one shown.
    virtual Os::HResult goBack() = 0;
    virtual Os::HResult goForward() = 0;
    // The folder above the shown one, as browseTo; fails at the root.
    virtual Os::HResult goParent() = 0;
    // False until a folder was shown: there is no view to read or set before.
    virtual bool hasView() const = 0;

    // Modes 1 to 8: 4 details, 2 and 3 lists, the others icons of the given size.
    virtual Os::HResult getViewModeAndIconSize(int& mode, int& iconSize) = 0;
    virtual Os::HResult setViewModeAndIconSize(int mode, int iconSize) = 0;
    // None or one.
    virtual Os::HResult getSortColumns(std::vector<SortColumn>& columns) = 0;
    virtual Os::HResult setSortColumns(const std::vector<SortColumn>& columns) = 0;
    // The visible columns in display order.
    virtual Os::HResult getColumns(std::vector<FolderColumn>& columns) = 0;
    virtual Os::HResult setColumns(const std::vector<FolderColumn>& columns) = 0;
    virtual Os::HResult getColumnWidth(FolderColumn column, int& width) = 0;
    virtual Os::HResult setColumnWidth(FolderColumn column, int width) = 0;
};

}  // namespace Platform::Shell
