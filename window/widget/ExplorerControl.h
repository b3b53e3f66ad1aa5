#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "platform/shell/FolderBrowser.h"
#include "window/WindowControl.h"

namespace Control {

// The desktop's file browser on the control's rectangle of its host window. It draws
// nothing itself; it keeps one view setting (mode, icon size, sort, columns and their
// widths) that it saves before each navigation and applies after it, so that every
// folder is shown alike. The setting lives in the section the owner names.
class ExplorerControl : public Window::WindowControl {
public:
    using Browser = Platform::Shell::FolderBrowser;
    using BrowserMaker = std::function<std::unique_ptr<Browser>(Platform::Ui::Window& host, Browser::Events events)>;

    ExplorerControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height);
    ExplorerControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height);
    // Saves the view into the setting and the setting into the store; nothing escapes.
    ~ExplorerControl() override;

    void procPaint() override;
    // Makes the browser at the first visible, non-empty rectangle; an empty one hides it.
    void procMove() override;

    // Names the section and reads the setting from the user settings store.
    void setSectionName(const std::string& name);
    // Makes the browser once and shows "FolderPath".
    void initialize();
    // The folder, or the desktop when it is empty or cannot be shown; false when
    // neither could be.
    bool browseTo(const std::wstring& path);
    // Through the browser's own history; false when there is no step to take.
    bool goBack();
    bool goForward();
    bool goParent();
    // The setting onto the current view; failures end it silently.
    void loadSetting();
    // The current view into the setting.
    void saveSetting();

    bool isInitialized() const { return initialized_; }
    Browser* getBrowser() const { return browser_.get(); }

    // After each completed navigation, once "FolderPath" holds the folder.
    std::function<void(ExplorerControl&)> onNavigate;
    // The columns shown while no valid column list is saved.
    std::vector<Platform::Shell::FolderColumn> defaultColumns;
    BrowserMaker makeBrowser;

    // The view setting.
    std::wstring folderPath;
    std::int32_t folderViewMode = 4;
    std::int32_t folderIconSize = 48;
    std::wstring sortColumn;
    std::int32_t sortDirection = 1;
    std::int32_t columnNum = 0;
    std::wstring columnList;
    std::wstring columnWidth;

private:
    // saveSetting where no failure may leave: it is logged.
    void saveSettingLogged(const char* place) noexcept;
    void navigationComplete(const std::wstring& folder);

    bool initialized_ = false;
    std::unique_ptr<Browser> browser_;
    std::string sectionName_;
    System::Config::Section section_;
    System::Config::String folderPathParameter_{section_, "FolderPath", folderPath, L""};
    System::Config::Int folderViewModeParameter_{section_, "FolderViewMode", folderViewMode, 4};
    System::Config::Int folderIconSizeParameter_{section_, "FolderIconSize", folderIconSize, 48};
    System::Config::String sortColumnParameter_{section_, "SortColumn", sortColumn, L""};
    System::Config::Int sortDirectionParameter_{section_, "SortDirection", sortDirection, 1};
    System::Config::Int columnNumParameter_{section_, "ColumnNum", columnNum, 0};
    System::Config::String columnListParameter_{section_, "ColumnList", columnList, L""};
    System::Config::String columnWidthParameter_{section_, "ColumnWidth", columnWidth, L""};
    std::unique_ptr<System::Config::SectionStorage> storage_;
};

}  // namespace Control
