/*
 * Sets up the settings and effect services over a folder of their own for a test. The constructor
 * makes the folder, points the program's path variables at it, writes the configuration files, and
 * then creates the two services and registers the test effect types with the second. Status
 * messages sent through the project hooks collect in statusTexts. The destructor takes the
 * services down in reverse order and resets the path variables.
 */
#pragma once

// Settings and effect services with test effect types of their own names, so
// that written project files stay fixed as the built-in effects grow.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CatalogFixture.h"
#include "core/ScopedHooks.h"
#include "project/ProjectHooks.h"

namespace Fixture {

inline const std::vector<EffectSpec>& fileSpecs()
{
    static const std::vector<EffectSpec> specs = {
        {L"試験入力", 1, 1, 1, true, false, true},
        {L"試験出力", 2, 1, 1},
        {L"試験フィルタ", 3, 1, 1, true},
        {L"試験音声フィルタ", 3, 2, 2},
    };
    return specs;
}

class FileServices {
public:
    // effectConf: the installed effect settings, none when empty.
    explicit FileServices(const std::string& effectConf = std::string())
    {
        // Counts instances within the process, so a second fixture gets files1 rather than sharing
        // files0. QV_TEST_TMP has to be set, as its value goes straight into a path.
        static int counter = 0;
        root = std::filesystem::path(std::getenv("QV_TEST_TMP")) / ("files" + std::to_string(counter++));
        std::filesystem::create_directories(root / "data");
        System::FileName::resetVariableList(root.wstring());
        std::ofstream(root / "style.conf", std::ios::binary)
            << "[Layout]\r\nSettingItemHeight=22\r\nExplorerHeaderHeight=26\r\nListItemHeight=20\r\n";
        // The rate is written as a ratio: 30000/1001 is about 29.97003, slightly off the 29.97 of
        // its key.
        std::ofstream(root / "system.conf", std::ios::binary) << "[FrameRate]\r\n29.97=30000/1001\r\n";
        if (!effectConf.empty()) {
            std::ofstream(root / "effect.conf", std::ios::binary) << effectConf;
        }
        fileHooks->postStatusMessage = [this](const std::wstring& text) { statusTexts.push_back(text); };
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
        holder = std::make_unique<System::Singleton<Effect::EffectService>>();
        auto* service = System::Singleton<Effect::EffectService>::getInstance();
        // An input placed alone gets the default output; the tests replace it.
        if (!service->createEffect(L"標準描画")) {
            static const EffectSpec output{L"標準描画", 2, 1, 1};
            service->registerEffect<TestEffect>(output);
        }
        for (const auto& spec : fileSpecs()) {
            service->registerEffect<TestEffect>(spec);
        }
    }
    ~FileServices()
    {
        holder.reset();
        settings.reset();
        System::FileName::resetVariableList();
    }
    // The status hook holds this, so a copy would leave it pointing at the original.
    FileServices(const FileServices&) = delete;
    FileServices& operator=(const FileServices&) = delete;

    std::filesystem::path root;
    std::vector<std::wstring> statusTexts;

private:
    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
    std::unique_ptr<System::Singleton<Effect::EffectService>> holder;
    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks()};
    System::ScopedHooks<Edit::ProjectHooks> fileHooks{Edit::projectHooks()};
};

}  // namespace Fixture
