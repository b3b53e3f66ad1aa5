/*
 * Hosts a folder browser and carries one view setting from folder to folder. The first visible
 * procMove makes the browser through initialize, which then browses to folderPath. From there the
 * browser drives the work by two events: before a navigation the current view is read into the
 * setting fields, and after it the folder is stored, the owner is told and the fields are applied
 * to the new view. The fields are bound to section_, which storage_ ties to the user settings, so
 * setSectionName has to run before the first showing for the saved folder to be the one opened.
 */
#include "window/widget/ExplorerControl.h"

#include <exception>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/StandardConversion.h"
#include "core/Text.h"

namespace Control {

namespace {

using Platform::Shell::FolderColumn;

constexpr const char* kInitialize = "Control::ExplorerControl::initialize";
constexpr const char* kMove = "Control::ExplorerControl::procMove";
constexpr const char* kLoad = "Control::ExplorerControl::loadSetting";
constexpr const char* kSave = "Control::ExplorerControl::saveSetting";
constexpr const char* kDestroy = "Control::ExplorerControl::~ExplorerControl";

// The saved columns and widths; false when a piece does not parse.
bool parseColumns(const std::wstring& list, const std::wstring& widths, std::vector<FolderColumn>& keys,
                  std::vector<std::int32_t>& sizes)
{
    for (const std::wstring& piece : System::splitW(list, L',')) {
        FolderColumn column = FolderColumn::Name;
        if (!Platform::Shell::parseFolderColumnKey(piece, column)) {
            return false;
        }
        keys.push_back(column);
    }
    // A width that fails to convert rejects the whole saved list, not just its own column. The two
    // lists may still differ in length here; loadSetting checks both against columnNum.
    try {
        for (const std::wstring& piece : System::splitW(widths, L',')) {
            sizes.push_back(System::stoi(System::wideToUtf8(piece)));
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

ExplorerControl::ExplorerControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height)
    : WindowControl(list, x, y, width, height), makeBrowser(&Browser::create)
{
}

ExplorerControl::ExplorerControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height)
    : WindowControl(parent, x, y, width, height), makeBrowser(&Browser::create)
{
}

ExplorerControl::~ExplorerControl()
{
    // The view can only be read while the browser exists, so this comes first. The logging wrapper
    // is needed because an exception leaving a destructor ends the program.
    if (initialized_) {
        saveSettingLogged(kDestroy);
        initialized_ = false;
    }
    // The section reaches the store after the view was read into it.
    storage_.reset();
    // With the callback empty, a navigation that completes while the browser is being destroyed
    // does not call the owner.
    onNavigate = nullptr;
    browser_.reset();
}

void ExplorerControl::procPaint() {}

void ExplorerControl::setSectionName(const std::string& name)
{
    // The earlier section keeps what was read for it.
    storage_.reset();
    sectionName_ = name;
    // The section gets its name before the storage is built from it.
    section_.name = sectionName_.c_str();
    storage_ = std::make_unique<System::Config::SectionStorage>(section_, Setting::getUserSettingStore());
}

void ExplorerControl::procMove()
{
    if (visible != 0 && clippedRect.width > 0 && clippedRect.height > 0) {
        // Returns at once when the browser already exists, so it can be called on every move.
        initialize();
        if (browser_) {
            System::checkHResult(
                browser_->setRect(clippedRect.x, clippedRect.y, clippedRect.width, clippedRect.height),
                "explorer->SetRect", kMove);
        }
    } else if (initialized_ && browser_) {
        // The hidden browser stays alive with an empty rectangle, so showing it again needs only a
        // new rectangle.
        System::checkHResult(browser_->setRect(0, 0, 0, 0), "explorer->SetRect", kMove);
    }
}

void ExplorerControl::initialize()
{
    if (initialized_) {
        return;
    }
    browser_.reset();
    if (window == nullptr) {
        throw System::makeHResultException("explorer->Initialize", kInitialize, Platform::Os::kFail);
    }
    Browser::Events events;
    events.navigationPending = [this] { saveSettingLogged(kSave); };
    events.navigationComplete = [this](const std::wstring& folder) { navigationComplete(folder); };
    browser_ = makeBrowser(*window, std::move(events));
    if (!browser_) {
        throw System::makeHResultException("explorer->Initialize", kInitialize, Platform::Os::kFail);
    }
    // Set only once the browser exists, so after a throw above the next visible procMove tries
    // again. The result of browseTo is not checked: a folder that cannot be shown does not undo
    // the initialization.
    initialized_ = true;
    browseTo(folderPath);
}

bool ExplorerControl::browseTo(const std::wstring& path)
{
    if (!browser_) {
        return false;
    }
    // An empty path is never passed to the browser; it goes straight to the desktop, as does a
    // path the browser refuses.
    if (!path.empty() && browser_->browseTo(path) == Platform::Os::kOk) {
        return true;
    }
    return browser_->browseTo(Platform::Shell::desktopFolder()) == Platform::Os::kOk;
}

bool ExplorerControl::goBack()
{
    // Before the first showing there is no browser, and the answer is false; goForward and
    // goParent behave the same way.
    return browser_ && browser_->goBack() == Platform::Os::kOk;
}

bool ExplorerControl::goForward()
{
    return browser_ && browser_->goForward() == Platform::Os::kOk;
}

bool ExplorerControl::goParent()
{
    return browser_ && browser_->goParent() == Platform::Os::kOk;
}

void ExplorerControl::navigationComplete(const std::wstring& folder)
{
    // The order matters: the owner's handler finds the new folder in folderPath, and because
    // loadSetting runs last, setting fields changed in the handler still apply to this view.
    folderPath = folder;
    if (onNavigate) {
        onNavigate(*this);
    }
    loadSetting();
}

void ExplorerControl::saveSettingLogged(const char* place) noexcept
{
    try {
        saveSetting();
    } catch (const std::exception& e) {
        System::Log::warn(place, "saveSetting failed : %s", e.what());
    } catch (...) {
        System::Log::warn(place, "saveSetting failed");
    }
}

void ExplorerControl::saveSetting()
{
    // Without a view the fields keep their last values.
    if (!browser_ || !browser_->hasView()) {
        return;
    }
    // Any failing read throws out of this method; fields read before it are already updated, later
    // ones keep their old values.
    System::checkHResult(browser_->getViewModeAndIconSize(folderViewMode, folderIconSize),
                         "folderView2->GetViewModeAndIconSize", kSave);
    std::vector<Browser::SortColumn> sorts;
    System::checkHResult(browser_->getSortColumns(sorts), "folderView2->GetSortColumns", kSave);
    // Only the first sort column is kept. Without one, sortColumn is emptied and sortDirection
    // stays as it was, which loadSetting ignores while sortColumn is empty.
    if (sorts.empty()) {
        sortColumn.clear();
    } else {
        sortColumn = Platform::Shell::folderColumnKey(sorts.front().column);
        sortDirection = sorts.front().direction;
    }
    std::vector<FolderColumn> columns;
    System::checkHResult(browser_->getColumns(columns), "columnManager->GetColumns", kSave);
    columnNum = static_cast<std::int32_t>(columns.size());
    std::vector<std::wstring> keys;
    std::vector<std::wstring> widths;
    for (const FolderColumn column : columns) {
        keys.push_back(Platform::Shell::folderColumnKey(column));
        int width = 0;
        System::checkHResult(browser_->getColumnWidth(column, width), "columnManager->GetColumnInfo", kSave);
        widths.push_back(std::to_wstring(static_cast<std::uint32_t>(width)));
    }
    const auto joined = [](const std::vector<std::wstring>& pieces) {
        // The join starts from the first piece and runs on from the second, so commas stand only
        // between pieces. The empty case is split off because front() on an empty vector is
        // undefined.
        return pieces.empty() ? std::wstring() : System::joinW(pieces.begin() + 1, pieces.end(), pieces.front(), L',');
    };
    columnList = joined(keys);
    columnWidth = joined(widths);
}

void ExplorerControl::loadSetting()
{
    if (!browser_ || !browser_->hasView()) {
        return;
    }
    try {
        System::checkHResult(browser_->setViewModeAndIconSize(folderViewMode, folderIconSize),
                             "folderView2->SetViewModeAndIconSize", kLoad);
        // Stays empty when no sort column is saved, and is still sent to the view.
        std::vector<Browser::SortColumn> sorts;
        if (!sortColumn.empty()) {
            FolderColumn column = FolderColumn::Name;
            if (!Platform::Shell::parseFolderColumnKey(sortColumn, column)) {
                throw System::makeHResultException("PSPropertyKeyFromString", kLoad, Platform::Os::kInvalidArgument);
            }
            sorts.push_back({column, sortDirection});
        }
        System::checkHResult(browser_->setSortColumns(sorts), "folderView2->SetSortColumns", kLoad);
        std::vector<FolderColumn> keys;
        std::vector<std::int32_t> widths;
        // A failed parse may leave keys and widths partly filled. Setting columnNum to 0 forces
        // the defaults below, which replace both lists.
        if (columnNum != 0 && !parseColumns(columnList, columnWidth, keys, widths)) {
            columnNum = 0;
        }
        // All three must agree: a count of 3 with 3 names but 2 widths falls back to the defaults.
        // A negative count becomes a huge unsigned number in the cast, so it matches no list and
        // falls back too.
        if (columnNum == 0 || static_cast<std::size_t>(columnNum) != keys.size() ||
            static_cast<std::size_t>(columnNum) != widths.size()) {
            columnNum = static_cast<std::int32_t>(defaultColumns.size());
            keys = defaultColumns;
            // Zero stands for no saved width, and the loop below skips it.
            widths.assign(keys.size(), 0);
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Others keep the width the view gives them.
            if (widths[i] > 0) {
                System::checkHResult(browser_->setColumnWidth(keys[i], widths[i]), "columnManager->SetColumnInfo",
                                     kLoad);
            }
        }
        System::checkHResult(browser_->setColumns(keys), "columnManager->SetColumns", kLoad);
    } catch (const std::exception&) {
        // What was applied stays; the view shows the rest its own way.
    }
}

}  // namespace Control
