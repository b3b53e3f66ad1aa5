/*
 * Gives a test a settings service that works on an installation folder of its own. The constructor
 * fills the folder, redirects the shared file-name variables and desktop facts, and only then
 * creates the service; the destructor undoes these three in reverse order. The environment
 * variable QV_SOURCE_DIR has to be set.
 */
#include "MediaTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/FileName.h"
#include "platform/ui/GuiApplication.h"

namespace MediaTest {

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string shippedSystemConf()
{
    return readText(fs::path(std::getenv("QV_SOURCE_DIR")) / "data" / "system.conf");
}

Settings::Settings(const std::string& systemConf)
{
    // Gives each object of this process its own folder: install0, install1 and so on.
    static int counter = 0;
    const char* tmp = std::getenv("QV_TEST_TMP");
    const fs::path install = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / ("install" + std::to_string(counter++));
    fs::create_directories(install / "data");
    const fs::path shipped = fs::path(std::getenv("QV_SOURCE_DIR")) / "data";
    for (const char* name : {"style.conf", "effect.conf", "system.conf"}) {
        fs::copy_file(shipped / name, install / name, fs::copy_options::overwrite_existing);
    }
    // Written after the copy, so the text replaces the shipped file as a whole.
    if (!systemConf.empty()) {
        std::ofstream(install / "system.conf", std::ios::binary) << systemConf;
    }
    System::FileName::resetVariableList(install.wstring());
    Platform::Ui::setDesktopFactsOverride(Platform::Ui::DesktopFacts{});
    holder_ = std::make_unique<System::Singleton<Setting::SettingService>>();
}

Settings::~Settings()
{
    holder_.reset();
    Platform::Ui::setDesktopFactsOverride(std::nullopt);
    System::FileName::resetVariableList();
}

}  // namespace MediaTest
