/*
 * Gives a test its own installation folder on disk and the two singleton holders that it can bring
 * up and take down in the middle of a test. SetUp creates the folder and points the file name
 * variables at it; a test can then write more files before start() constructs the services. stop()
 * destroys the holders so that saved files can be read back, and TearDown calls it once more for
 * tests that did not. Error texts gather in errors, while log holds the lines that messagesFrom
 * filters by source.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/FileName.h"
#include "core/Log.h"
#include "core/LogCapture.h"
#include "core/SettingService.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"

// An installation folder with a "data" folder beside the program, the settings
// service, the effect service and recording hooks. Error boxes and log lines are kept.
class RegistryFixture : public testing::Test {
protected:
    using SettingsHolder = System::Singleton<Setting::SettingService>;
    using ServiceHolder = System::Singleton<Effect::EffectService>;

    void SetUp() override
    {
        // Counts the fixtures set up in this process, so consecutive tests get registry0,
        // registry1 and so on.
        static int counter = 0;
        const char* tmp = std::getenv("QV_TEST_TMP");
        root = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string())
               / ("registry" + std::to_string(counter++));
        install = root / "install";
        data = install / "data";
        std::filesystem::create_directories(data);
        System::FileName::resetVariableList(install.wstring());
        writeText(install / "style.conf",
                  "[Layout]\r\nSettingItemHeight=22\r\nExplorerHeaderHeight=26\r\nListItemHeight=20\r\n");
        Effect::effectHooks().showError = [this](const std::wstring& text) { errors.push_back(text); };
    }

    void TearDown() override
    {
        // The services go while the variables still name this test's folder, because their
        // destruction saves files. After an earlier stop() the holders are empty and this does
        // nothing.
        stop();
        System::FileName::resetVariableList();
    }

    // Settings first, then the effect service, as start-up makes them.
    Effect::EffectService& start()
    {
        settings = std::make_unique<SettingsHolder>();
        service = std::make_unique<ServiceHolder>();
        return *ServiceHolder::getInstance();
    }

    // Releases in reverse order: definitions save their sections, then the store is written.
    void stop()
    {
        service.reset();
        settings.reset();
    }

    static void writeText(const std::filesystem::path& path, const std::string& text)
    {
        // Missing parent folders are made first, since a stream does not create them. Binary mode
        // keeps "\r\n" as given.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    static std::string readText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path dataPath(const std::string& relative) const { return data / relative; }

    std::vector<std::string> messagesFrom(const std::string& source) const
    {
        std::vector<std::string> found;
        for (const auto& line : log.lines) {
            if (line.source == source) {
                found.push_back(line.message);
            }
        }
        return found;
    }

    std::filesystem::path root, install, data;
    LogCapture log;
    std::vector<std::wstring> errors;
    std::unique_ptr<SettingsHolder> settings;
    // Declared after settings, so it is destroyed first even without stop().
    std::unique_ptr<ServiceHolder> service;
    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks()};
};
