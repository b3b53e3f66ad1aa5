/*
 * Builds a throwaway install directory, directs the file name variables to it, overrides the
 * desktop facts, and holds a settings singleton for as long as the object lives. The destructor
 * takes the service down first, while its paths are still in force.
 */
#pragma once

// Test support: a settings service over an installed style.conf of the test's own.

#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace TestSupport {

class StyleSettings {
public:
    // The shipped style settings, with the user's own style.conf holding the given text.
    explicit StyleSettings(const std::string& userStyle = std::string())
    {
        static int counter = 0;
        const char* tmp = std::getenv("QV_TEST_TMP");
        // copy_file() without options throws when its target exists, so each instance gets its own
        // directory: style0, then style1.
        const auto install = std::filesystem::path(tmp ? tmp : "/tmp") / ("style" + std::to_string(counter++));
        std::filesystem::create_directories(install / "data");
        const char* source = std::getenv("QV_SOURCE_DIR");
        for (const char* name : {"style.conf", "system.conf", "effect.conf"}) {
            std::filesystem::copy_file(std::filesystem::path(source ? source : ".") / "data" / name, install / name);
        }
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the service is made.
        std::ofstream(install / "data" / "style.conf", std::ios::binary) << userStyle;
        System::FileName::resetVariableList(install.wstring());
        Platform::Ui::setDesktopFactsOverride(Platform::Ui::DesktopFacts{});
        holder_ = std::make_unique<System::Singleton<Setting::SettingService>>();
    }
    ~StyleSettings()
    {
        // Reset by hand, since the member itself would be destroyed only after this body.
        holder_.reset();
        Platform::Ui::setDesktopFactsOverride(std::nullopt);
        System::FileName::resetVariableList();
    }
    StyleSettings(const StyleSettings&) = delete;
    StyleSettings& operator=(const StyleSettings&) = delete;

private:
    std::unique_ptr<System::Singleton<Setting::SettingService>> holder_;
};

}  // namespace TestSupport
