/*
 * Builds the services a menu test needs as members, so their order of declaration fixes which
 * exists first, and teardown runs the other way. Error texts, log lines and the captions of
 * commands that ran are collected in vectors that the tests compare with what they expect. Work
 * that needs the event loop is posted as tasks, with a last task that ends the loop.
 */
#pragma once

// The window service with its menu bar, the shortcut table and the dispatcher,
// as start-up makes them; errors that commands raise are recorded, not shown.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Menu.h"
#include "platform/ui/VirtualKey.h"
#include "window/MouseCursor.h"
#include "window/Shortcut.h"
#include "window/WindowHooks.h"
#include "window/WindowService.h"

class MenuFixture : public testing::Test {
protected:
    // GoogleTest calls this before it builds the first fixture object, so the Qt application
    // exists when the members below are made.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    MenuFixture()
    {
        // The constructor's body runs after the members are built, so errors shown while the
        // services start are not recorded here.
        hooks->showExceptionBox = [this](const std::exception& error) { boxes.push_back(error.what()); };
        hooks->showError = [this](const std::wstring& text) { errorBoxes.push_back(text); };
        System::Log::handler = [this](const System::Log::Type* type, const char* source, const char* message) {
            // The handler may be called from another thread while countLog reads the lines.
            std::lock_guard lock(logMutex);
            log.push_back({type, std::string(source) + ": " + message});
        };
    }
    // The handler captures this object. It is replaced before the members are destroyed, so lines
    // logged while the services go down do not reach a dead vector.
    ~MenuFixture() override { System::Log::handler = System::Log::discardLine; }

    Window::WindowService& windows() { return *System::Singleton<Window::WindowService>::getInstance(); }
    Window::ShortcutManager& shortcuts() { return *System::Singleton<Window::ShortcutManager>::getInstance(); }
    Window::WindowMenu& top(int position) { return windows().getTopMenu(position); }

    // Log lines of that type containing the text.
    int countLog(const System::Log::Type& type, const std::string& text)
    {
        std::lock_guard lock(logMutex);
        int count = 0;
        for (const auto& [lineType, line] : log) {
            // Types are compared by address, so the caller must pass the very object that was
            // logged with, such as System::Log::WARN.
            count += lineType == &type && line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Captions ("-" for a separator) of a menu, without their key parts.
    static std::vector<std::wstring> menuCaptions(const Platform::Ui::MenuHandle& menu)
    {
        std::vector<std::wstring> shown;
        for (int i = 0; i < Platform::Ui::itemCount(menu); ++i) {
            if (Platform::Ui::isSeparatorAt(menu, i)) {
                shown.push_back(L"-");
                continue;
            }
            const std::wstring text = Platform::Ui::positionText(menu, i);
            // With no tab, find gives npos and substr keeps the whole text; with one, the key part
            // after it is dropped.
            shown.push_back(text.substr(0, text.find(L'\t')));
        }
        return shown;
    }

    // An item of the bar whose command notes its caption when it runs.
    Window::WindowMenu::Item addItem(Window::WindowMenu& menu, const std::wstring& caption)
    {
        return menu.insertItem(caption, [this, caption] { ran.push_back(caption); });
    }

    // Runs the loop until the posted steps are done; true when it ended normally.
    bool runLoopWith(const std::vector<std::function<void()>>& steps)
    {
        for (const auto& step : steps) {
            // The guard handles what a step raises inside its own task, so the steps after it
            // still run. The order relies on tasks running as they were posted: a step that posts
            // more work puts it behind the quit.
            Platform::Ui::postTask([step] { Platform::Ui::runGuarded(step); });
        }
        Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
        try {
            Platform::Ui::runEventLoop();
        } catch (...) {
            return false;
        }
        return true;
    }

    // Declared first and so destroyed last: the hooks stay in place until the services below are
    // gone.
    System::ScopedHooks<Window::WindowHooks> hooks{Window::windowHooks()};
    std::vector<std::string> boxes;
    std::vector<std::wstring> errorBoxes;
    std::vector<std::wstring> ran;
    std::mutex logMutex;
    std::vector<std::pair<const System::Log::Type*, std::string>> log;

    // Stands before the service holders, so the configuration files exist when the services start,
    // and the variables are reset only after the services have ended.
    struct Installed {
        Installed() { TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"}); }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    // Reset at both ends, so key names loaded by one test do not carry over into the next.
    struct KeyNames {
        KeyNames() { Window::Shortcut::resetKeyNameTable(); }
        ~KeyNames() { Window::Shortcut::resetKeyNameTable(); }
    } keyNames;
    System::Singleton<Setting::SettingService> settingsHolder;
    System::Singleton<Event::EventService> eventHolder;
    System::Singleton<Window::ShortcutManager> shortcutHolder;
    System::Singleton<Window::MouseCursor> cursorHolder;
    System::Singleton<Window::WindowService> windowHolder;
};
