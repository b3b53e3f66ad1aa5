#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EventService.h"
#include "panel/tool/MultiInstanceComponent.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Control {
class EditControl;
class ExplorerControl;
class IconButtonControl;
class LayoutControl;
}  // namespace Control
namespace System {
class IniFile;
}
namespace Window {
class BaseMenu;
}

namespace Component {

// The dockable panel "メディアエクスプローラー:n": the desktop's file browser under a bar of back,
// forward and parent buttons, a path box and a bookmark button. Media files drag out of it
// onto the timeline. The bookmarks are one list shared by every explorer, read from
// "%AppData%/explorer.ini" by the first explorer when it is built and written back when it goes.
class ExplorerComponent : public MultiInstanceComponent<ExplorerComponent>,
                          public Window::WindowClientRenderTarget,
                          public Event::EventInstance {
public:
    struct Bookmark {
        std::wstring name;
        std::wstring path;
    };

    static constexpr const wchar_t* kBookmarkFile = L"%AppData%/explorer.ini";
    static constexpr std::int32_t kMaxPathLength = 256;

    explicit ExplorerComponent(int index);
    ~ExplorerComponent() override;
    ExplorerComponent(const ExplorerComponent&) = delete;
    ExplorerComponent& operator=(const ExplorerComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    // An explorer is never rebuilt: it never floats.
    void recreateClient(bool visible) override;
    // The bookmark name of the folder shown, else the folder, else the window name.
    std::wstring getTitle() const override;
    // The bookmark name, else the folder's last component, else the window name.
    std::wstring getTabTitle() const override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    // The bookmark entries, the data folders, then the window entries.
    void createPanelMenu(Window::BaseMenu& menu);

    // Asks for a name, proposed from the folder, and keeps the folder under it; a name
    // already used is taken over. A folder that does not exist is refused with a message.
    void addBookmark(const std::wstring& path);
    // Every bookmark of the folder.
    void removeBookmarks(const std::wstring& path);
    // The list sorted by name, below the path bar; a tip instead while there is none.
    void showBookmarkList();
    // The path box, the window and the tab titles after a navigation or a bookmark change.
    void refreshPath();
    // The name of the first bookmark whose path is exactly that one.
    static std::optional<std::wstring> findBookmarkName(const std::wstring& path);
    // The folder the view shows ("FolderPath"); empty before the first one.
    const std::wstring& getFolderPath() const;

    // The list shared by all explorers, in the order bookmarks were added or last sorted.
    static std::vector<Bookmark>& getBookmarks();
    // Replaces the list by the file's sections "bookmark.0", "bookmark.1" ... up to the first
    // that is missing, empty or lacks a key; no file leaves it empty.
    static void loadBookmarks();
    // The bookmarks of a file's table, as loadBookmarks takes them.
    static std::vector<Bookmark> readBookmarks(const System::IniFile& ini);
    // The file replaced whole, or kept as it was: a failure is logged, never shown. False then.
    static bool saveBookmarks();
    // The last component of the folder up to its last ".".
    static std::wstring proposeBookmarkName(const std::wstring& expandedPath);
    // Natural order of the names, equal names keeping their order.
    static void sortBookmarks();

    const std::int32_t headerHeight;
    Window::WindowControlList controls;
    std::unique_ptr<Control::IconButtonControl> backButton;
    std::unique_ptr<Control::IconButtonControl> forwardButton;
    std::unique_ptr<Control::IconButtonControl> parentButton;
    std::unique_ptr<Control::LayoutControl> pathBar;
    std::unique_ptr<Control::EditControl> pathBox;
    std::unique_ptr<Control::IconButtonControl> bookmarkButton;
    std::unique_ptr<Control::ExplorerControl> explorer;

private:
    void fireBookmarkChanged();
};

}  // namespace Component
