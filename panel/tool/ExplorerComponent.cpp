/*
 * Builds the explorer panel and keeps the bookmark list that its instances share. The buttons, the
 * path box and the bookmark popup all drive one file view, and the view's navigation callback
 * comes back through refreshPath to update the path text and the tabs. A bookmark change travels
 * through the event service, so the other subscribed explorers refresh as well. Instance 0 loads
 * the shared list while it is built and saves it at the start of its destructor. The control
 * callbacks capture the panel and use the view, so the view has to exist before any input arrives.
 */
#include "panel/tool/ExplorerComponent.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "command/EtcMenu.h"
#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Text.h"
#include "dialog/ErrorBox.h"
#include "dialog/InputStringDialog.h"
#include "media/RenderTargetWindow.h"
#include "platform/os/PosixFile.h"
#include "platform/shell/FolderBrowser.h"
#include "platform/ui/Menu.h"
#include "window/BaseMenu.h"
#include "window/ListBox.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/WindowGroupTab.h"
#include "window/widget/EditControl.h"
#include "window/widget/ExplorerControl.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/LayoutControl.h"

namespace Component {

namespace {

constexpr const char* kExplorerLoad = "Component::ExplorerComponent::loadBookmarks";
constexpr const char* kExplorerSave = "Component::ExplorerComponent::saveBookmarks";
constexpr const char* kExplorerRecreate = "Component::ExplorerComponent::recreateClient";
// Any character but the control characters.
constexpr const wchar_t kExplorerPathFilter[] = L"[^\\x00-\\x1f]";
constexpr std::int32_t kExplorerEnterKey = 13;
constexpr std::int32_t kExplorerTipDuration = 3000;
// A bookmark file is a few lines a folder; far beyond that it is not one.
constexpr std::uintmax_t kExplorerFileByteLimit = 16u << 20;

// The lines and the icon are static because a button is given only a pointer to its icon, which
// has to stay valid as long as the button does. The two strokes meet at (0.4, 0.5), an arrowhead
// towards the smaller x.
const Media::Icon& explorerBackIcon()
{
    static const std::vector<Media::IconLine> lines = {{0.6f, 0.3f, 0.4f, 0.5f, 0.08f},
                                                       {0.4f, 0.5f, 0.6f, 0.7f, 0.08f}};
    static const Media::Icon icon{nullptr, nullptr, &lines};
    return icon;
}

const Media::Icon& explorerForwardIcon()
{
    static const std::vector<Media::IconLine> lines = {{0.4f, 0.3f, 0.6f, 0.5f, 0.08f},
                                                       {0.6f, 0.5f, 0.4f, 0.7f, 0.08f}};
    static const Media::Icon icon{nullptr, nullptr, &lines};
    return icon;
}

// The first two strokes meet at (0.5, 0.35) and the third runs from there to (0.5, 0.7), which
// gives the arrow its stem.
const Media::Icon& explorerParentIcon()
{
    static const std::vector<Media::IconLine> lines = {{0.3f, 0.55f, 0.5f, 0.35f, 0.08f},
                                                       {0.5f, 0.35f, 0.7f, 0.55f, 0.08f},
                                                       {0.5f, 0.35f, 0.5f, 0.7f, 0.08f}};
    static const Media::Icon icon{nullptr, nullptr, &lines};
    return icon;
}

const Media::Icon& explorerBookmarkIcon()
{
    static const std::array<Platform::Draw::PointF, 3> triangle = {
        Platform::Draw::PointF{0.3f, 0.4f}, Platform::Draw::PointF{0.7f, 0.4f}, Platform::Draw::PointF{0.5f, 0.62f}};
    // The triangle goes into the icon's first slot, whereas the other icons put their lines into
    // the third.
    static const Media::Icon icon{&triangle, nullptr, nullptr};
    return icon;
}

// A path variable's folder as the file system names it ("%Log%\" gives ".../Log").
std::wstring explorerFolderOf(const std::wstring& path)
{
    std::wstring folder = Platform::Os::fromFileSystemPath(
        Platform::Os::toFileSystemPath(System::FileName::expandedPath(path)));
    // Bookmarks match on exact text, so "/a/Log/" and "/a/Log" would count as two folders.
    // "/a/Log//" becomes "/a/Log" here, and the length test keeps the root "/" from becoming
    // empty.
    while (folder.size() > 1 && folder.back() == L'/') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

// Places the controls in units of the header height: with 24 the three buttons start at 0, 24 and
// 48 and the path bar at 72. The height is at least 1, so a zero or negative setting still leaves
// the controls a size.
ExplorerComponent::ExplorerComponent(int index)
    : MultiInstanceComponent(L"メディアエクスプローラー", "Window.explorer", index),
      Window::WindowClientRenderTarget(instanceWindowName, instanceSectionName,
                                       Window::PlacementRecord{0.0f, 0.0f, 0.2f, 0.7f, 0, index == 0}, 0),
      headerHeight(std::max(1, Setting::Metric::explorerHeaderHeight)),
      controls(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    const std::int32_t h = headerHeight;
    const auto makeButton = [this, h](std::int32_t x, const Media::Icon& icon, const wchar_t* tip) {
        auto button = std::make_unique<Control::IconButtonControl>(&controls, x, 0, h, h);
        button->icon = &icon;
        button->toolTipText = Window::translateMenuCaption(tip);
        return button;
    };
    backButton = makeButton(0, explorerBackIcon(), L"前に戻る");
    // The view is created further down, which is fine because the callback reads the member at the
    // click and not here. A click before the view is initialized does nothing.
    backButton->clickCallback = [this](Control::ButtonControl&) {
        if (explorer->isInitialized()) {
            explorer->goBack();
        }
    };
    forwardButton = makeButton(h, explorerForwardIcon(), L"次に移動");
    forwardButton->clickCallback = [this](Control::ButtonControl&) {
        if (explorer->isInitialized()) {
            explorer->goForward();
        }
    };
    parentButton = makeButton(2 * h, explorerParentIcon(), L"親のフォルダに移動");
    parentButton->clickCallback = [this](Control::ButtonControl&) {
        if (explorer->isInitialized()) {
            explorer->goParent();
        }
    };
    // The path box and the bookmark button are children of this bar: the button takes a width of h
    // and the box gives up the same h.
    pathBar = std::make_unique<Control::LayoutControl>(&controls, 3 * h, 0, 0, h);
    pathBox = std::make_unique<Control::EditControl>(pathBar.get(), 0, -h);
    pathBox->filter = kExplorerPathFilter;
    pathBox->maxLength = kMaxPathLength;
    // Returns true for Enter even when the view is not initialized and nothing is browsed, and
    // false for the other keys. The text goes to the view as typed, without the expansion that a
    // bookmark's path gets.
    pathBox->keyHook = [this](std::int32_t key) {
        if (key != kExplorerEnterKey) {
            return false;
        }
        if (explorer->isInitialized()) {
            explorer->browseTo(pathBox->getText());
        }
        return true;
    };
    bookmarkButton = std::make_unique<Control::IconButtonControl>(pathBar.get(), -h, 0, h, h);
    bookmarkButton->icon = &explorerBookmarkIcon();
    bookmarkButton->toolTipText = Window::translateMenuCaption(L"ブックマークを表示");
    bookmarkButton->clickCallback = [this](Control::ButtonControl&) {
        if (explorer->isInitialized()) {
            showBookmarkList();
        }
    };
    explorer = std::make_unique<Control::ExplorerControl>(&controls, 0, h, 0, 0);
    explorer->defaultColumns = {Platform::Shell::FolderColumn::Name, Platform::Shell::FolderColumn::Size,
                                Platform::Shell::FolderColumn::DateModified};
    explorer->setSectionName(sectionName);
    explorer->onNavigate = [this](Control::ExplorerControl&) { refreshPath(); };
    // The listener captures this panel, so it is registered under the event owner that the
    // destructor later removes.
    if (Event::EventService* events = getEventService()) {
        events->bookmarkListeners.subscribe(getEventOwner(), [this] { refreshPath(); });
    }
    // Loading clears and refills the list that all instances share, so only the first one does it.
    // It has to come before the name lookup below, or the path box would start with the raw folder
    // although a bookmark names it.
    if (index == 0) {
        loadBookmarks();
    }
    const auto name = findBookmarkName(explorer->folderPath);
    pathBox->setText(name ? *name : explorer->folderPath);
    // The layout is computed once all the controls are in the list.
    controls.updateRect();
}

// Undoes the constructor in an order that matters: the list is saved first, then the view goes,
// then the path bar's children before the bar itself, since they were built with a raw pointer to
// it.
ExplorerComponent::~ExplorerComponent()
{
    if (instanceIndex == 0) {
        saveBookmarks();
    }
    // The view saves its setting into the section as it goes.
    explorer.reset();
    bookmarkButton.reset();
    pathBox.reset();
    pathBar.reset();
    parentButton.reset();
    forwardButton.reset();
    backButton.reset();
    // The entries of the popup list call back into this panel, so a list it still owns must not
    // outlive it. A list owned by another panel is left open.
    if (Window::ListBox::getOwner() == this) {
        Window::ListBox::hide();
    }
    if (Event::EventService* events = getEventService()) {
        events->removeListeners(getEventOwner());
    }
}

// Always throws, so a caller that tries to float an explorer gets an exception and the panel stays
// unchanged.
void ExplorerComponent::recreateClient(bool)
{
    throw System::makeException(kExplorerRecreate, "not support floating window");
}

void ExplorerComponent::procMove()
{
    controls.updateRect();
}

void ExplorerComponent::procPaint()
{
    // Without a render target or with an empty rectangle there is nothing to draw on, and the
    // controls are not painted either.
    Media::RenderTargetWindow* host = getHostTarget();
    if (isHidden() || host == nullptr || host->target == nullptr || rectangle.width <= 0 || rectangle.height <= 0) {
        return;
    }
    {
        // The block ends the clip before the controls paint, so it covers the background fill
        // alone. The background comes first because the buttons and the path box are drawn over
        // it. The file view is not painted here.
        placeOn(*host);
        const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                             rectangle.y + rectangle.height, true);
        fillArea(host->brushes.background.createResource());
    }
    backButton->procPaint();
    forwardButton->procPaint();
    parentButton->procPaint();
    pathBox->procPaint();
    bookmarkButton->procPaint();
}

// The reference points into the view, so its text can change with the next navigation. Code that
// needs the folder later has to copy it, as createPanelMenu does.
const std::wstring& ExplorerComponent::getFolderPath() const
{
    return explorer->folderPath;
}

std::wstring ExplorerComponent::getTitle() const
{
    const std::wstring& folder = getFolderPath();
    if (const auto name = findBookmarkName(folder)) {
        return *name;
    }
    if (!folder.empty()) {
        return folder;
    }
    return WindowClientRenderTarget::getTitle();
}

std::wstring ExplorerComponent::getTabTitle() const
{
    const std::wstring& folder = getFolderPath();
    if (const auto name = findBookmarkName(folder)) {
        return *name;
    }
    if (!folder.empty()) {
        const std::size_t separator = folder.find_last_of(L"/\\");
        // "/media/clips" gives "clips". A path without a separator, or one that ends in it such as
        // "/", would leave nothing useful to cut out and is shown whole.
        if (separator == std::wstring::npos || separator + 1 == folder.size()) {
            return folder;
        }
        return folder.substr(separator + 1);
    }
    return WindowClientRenderTarget::getTabTitle();
}

void ExplorerComponent::refreshPath()
{
    const std::wstring& folder = getFolderPath();
    const auto name = findBookmarkName(folder);
    // The text is set even while the panel is hidden, so it is right when the panel is shown
    // again. Only the painting is skipped.
    pathBox->setText(name ? *name : folder);
    if (isHidden()) {
        return;
    }
    pathBox->procPaint();
    if (Window::WindowGroupTab::Holder* tabs = getTabHolder()) {
        tabs->control().procPaint();
    }
}

// Compares the text as it is, with no expansion and no change of case or slashes. The name is
// returned as a copy, so it stays usable after the list is sorted or changed.
std::optional<std::wstring> ExplorerComponent::findBookmarkName(const std::wstring& path)
{
    for (const Bookmark& bookmark : getBookmarks()) {
        if (bookmark.path == path) {
            return bookmark.name;
        }
    }
    return std::nullopt;
}

void ExplorerComponent::onContextMenu(std::int32_t, std::int32_t)
{
    Window::PopupMenu menu;
    createPanelMenu(menu);
    menu.show();
}

void ExplorerComponent::createPanelMenu(Window::BaseMenu& menu)
{
    // The folder is copied because the menu actions capture it by value: they act on the folder
    // shown when the menu was built, even if the view has moved on.
    const std::wstring folder = getFolderPath();
    const bool marked = findBookmarkName(folder).has_value();
    const Window::MenuItem add = menu.insertItem(L"ブックマークに追加", [this, folder] { addBookmark(folder); });
    // Exactly one of the two entries is enabled, depending on whether the folder already has a
    // bookmark.
    Platform::Ui::setItemEnabled(add.menu, add.commandId, !marked);
    const Window::MenuItem remove =
        menu.insertItem(L"ブックマークから削除", [this, folder] { removeBookmarks(folder); });
    Platform::Ui::setItemEnabled(remove.menu, remove.commandId, marked);
    menu.insertSeparator();
    Window::BaseMenu data(menu, L"アプリケーションデータ");
    for (const Menu::EtcMenu::DataFolder& entry : Menu::EtcMenu::getDataFolders()) {
        // The target is resolved while the menu is built, and the entry carries its own copy.
        const std::wstring target = explorerFolderOf(entry.folder);
        data.insertItem(entry.caption, [this, target] {
            if (explorer->isInitialized()) {
                explorer->browseTo(target);
            }
        });
    }
    menu.insertSeparator();
    createWindowMenu(menu);
}

std::wstring ExplorerComponent::proposeBookmarkName(const std::wstring& expandedPath)
{
    return System::FileName::getBaseName(expandedPath);
}

// The expanded path serves the existence check and the proposed name, but the path is stored as it
// was given. findBookmarkName compares it with the view's folder text, and showBookmarkList
// expands it again when it is used.
void ExplorerComponent::addBookmark(const std::wstring& path)
{
    const std::wstring expanded = System::FileName::expandedPath(path);
    if (expanded.empty() || !System::File::exists(expanded)) {
        Dialog::showError(L"このフォルダはブックマークに追加できません");
        return;
    }
    Dialog::InputStringDialog dialog(L"ブックマークの追加", proposeBookmarkName(expanded));
    if (!dialog.show()) {
        return;
    }
    const std::wstring name = dialog.getText();
    std::vector<Bookmark>& bookmarks = getBookmarks();
    // Names stay unique this way. With A for "/x" and B for "/y", adding "/z" as A leaves B for
    // "/y" followed by A for "/z". A cancelled dialog has returned before this and changes
    // nothing.
    std::erase_if(bookmarks, [&name](const Bookmark& bookmark) { return bookmark.name == name; });
    bookmarks.push_back({name, path});
    fireBookmarkChanged();
}

// The path must not refer to an entry of the list itself, because erasing moves the entries while
// they are still being compared. Listeners are called even if nothing matched.
void ExplorerComponent::removeBookmarks(const std::wstring& path)
{
    std::erase_if(getBookmarks(), [&path](const Bookmark& bookmark) { return bookmark.path == path; });
    fireBookmarkChanged();
}

// With the event service, this panel is refreshed through its own subscription like the others.
// Without it no one else can be told, so the panel refreshes itself directly.
void ExplorerComponent::fireBookmarkChanged()
{
    if (Event::EventService* events = getEventService()) {
        events->bookmarkListeners.call();
    } else {
        refreshPath();
    }
}

// Sorts the shared list in place, so the new order also applies to the other explorers and to the
// next save. Natural order puts "clip2" before "clip10".
void ExplorerComponent::sortBookmarks()
{
    std::stable_sort(getBookmarks().begin(), getBookmarks().end(), [](const Bookmark& a, const Bookmark& b) {
        return System::compareStringNatural(a.name, b.name) < 0;
    });
}

void ExplorerComponent::showBookmarkList()
{
    // This refers to the shared list itself, so the loop below sees the order that sortBookmarks
    // leaves.
    const std::vector<Bookmark>& bookmarks = getBookmarks();
    if (bookmarks.empty()) {
        Window::ToolTips::showAtCursor(L"ブックマークを追加すると表示されます", kExplorerTipDuration);
        return;
    }
    sortBookmarks();
    Window::ListBox::initialize(this);
    const std::wstring& folder = getFolderPath();
    for (const Bookmark& bookmark : bookmarks) {
        const std::wstring target = System::FileName::expandedPath(bookmark.path);
        Window::ListBox::addItem(
            bookmark.name,
            [this, target] {
                // The view is the first control the destructor drops, so the entry checks that it
                // is still there.
                if (explorer) {
                    explorer->browseTo(target);
                }
            },
            bookmark.path == folder);
    }
    // Lines the list up with the path bar, past the three buttons. With a header of 24 and a panel
    // 60 wide the rest would be -12, which is raised to 0.
    const std::int32_t x = rectangle.x + 3 * headerHeight;
    Window::ListBox::show(controls.getHostWindow(), x, rectangle.y, std::max(0, rectangle.width - 3 * headerHeight),
                          headerHeight, this);
}

// The vector is created at the first call and each later call returns the same one, so references
// to it stay valid, though references to its entries do not survive a change.
std::vector<ExplorerComponent::Bookmark>& ExplorerComponent::getBookmarks()
{
    static std::vector<Bookmark> bookmarks;
    return bookmarks;
}

void ExplorerComponent::loadBookmarks()
{
    std::vector<Bookmark>& bookmarks = getBookmarks();
    // Cleared before anything can fail, so a missing, unreadable or oversized file leaves an empty
    // list and not the previous one.
    bookmarks.clear();
    const std::wstring path = System::FileName::expandedPath(kBookmarkFile);
    try {
        if (!System::File::exists(path)) {
            return;
        }
        System::IniFile ini;
        // The limit has to be set before loadFile, which reads under it.
        ini.limits.fileBytes = kExplorerFileByteLimit;
        if (ini.loadFile(path) != System::IniFile::LoadResult::Read) {
            return;
        }
        bookmarks = readBookmarks(ini);
    } catch (const std::exception& e) {
        System::Log::verbose(kExplorerLoad, "bookmarks not read : %s", e.what());
    }
}

std::vector<ExplorerComponent::Bookmark> ExplorerComponent::readBookmarks(const System::IniFile& ini)
{
    std::vector<Bookmark> bookmarks;
    // Sections are looked up by counting from 0, so a gap ends the list: with sections 0, 1 and 3
    // the last one is not read.
    for (int number = 0;; ++number) {
        const System::IniFile::SectionMap* map = ini.findSectionMap("bookmark." + std::to_string(number));
        if (map == nullptr || map->empty()) {
            break;
        }
        const auto name = map->find("name");
        const auto path = map->find("path");
        if (name == map->end() || path == map->end()) {
            break;
        }
        try {
            bookmarks.push_back({name->second.toString(), path->second.toString()});
        } catch (const std::exception& e) {
            // What was read before stays.
            System::Log::verbose(kExplorerLoad, "bookmarks end at a bad section : %s", e.what());
            break;
        }
    }
    return bookmarks;
}

// Called from the destructor, so no exception may leave it: one escaping there would end the
// program. Both handlers log and fall through to the false result.
bool ExplorerComponent::saveBookmarks()
{
    const std::wstring path = System::FileName::expandedPath(kBookmarkFile);
    try {
        System::IniFile::Save save(path);
        int number = 0;
        for (const Bookmark& bookmark : getBookmarks()) {
            // A name or folder with a line break would not read back: it alone is left out.
            if (!System::IniFile::Save::takesValue(System::wideToUtf8(bookmark.name)) ||
                !System::IniFile::Save::takesValue(System::wideToUtf8(bookmark.path))) {
                System::Log::warnW(kExplorerSave, L"bookmark not writable, left out. name=%s", bookmark.name.c_str());
                continue;
            }
            // The number advances only for a bookmark that is written. If the second of three is
            // left out, the others become "bookmark.0" and "bookmark.1", without the gap at which
            // readBookmarks would stop.
            save.writeSection("bookmark." + std::to_string(number++));
            save.writeValue("name", bookmark.name);
            save.writeValue("path", bookmark.path);
        }
        // Comes after the last section and still inside the try, so a failure while finishing is
        // reported as a failed save.
        save.finish();
        return true;
    } catch (const std::exception& e) {
        System::Log::warn(kExplorerSave, "bookmarks not saved; the old file stays : %s", e.what());
    } catch (...) {
        System::Log::warn(kExplorerSave, "bookmarks not saved; the old file stays");
    }
    return false;
}

}  // namespace Component
