/*
 * Builds a small installation on disk from freshly built files and points the program's path
 * variables at it.
 */
#include "InstallFolder.h"

#include <cstdlib>

#include "core/FileName.h"
#include "core/Text.h"

namespace TestSupport {

namespace fs = std::filesystem;

fs::path makeInstallFolder(std::initializer_list<const char*> shippedFiles)
{
    const fs::path install = fs::path(std::getenv("QV_TEST_TMP")) / "install";
    fs::create_directories(install / "data");
    const fs::path shipped = fs::path(std::getenv("QV_BINARY_DIR")) / "bin";
    for (const char* name : shippedFiles) {
        // Overwriting lets a second call in the same temporary folder succeed; a name the build
        // has not produced throws.
        fs::copy_file(shipped / name, install / name, fs::copy_options::overwrite_existing);
    }
    System::FileName::resetVariableList(System::utf8ToWide(install.string()));
    return install;
}

}  // namespace TestSupport
