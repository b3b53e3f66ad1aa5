// The recent-project list's reader. Properties: at most 100 entries, none
// empty, and the list saved and read again is the same list, less the paths a
// file line cannot hold.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/IniFile.h"
#include "platform/os/Utf8.h"
#include "project/FileHistory.h"

namespace {

std::string joined(const std::vector<std::wstring>& paths)
{
    std::string text;
    for (const auto& path : paths) {
        text += Platform::Os::encodeUtf8(path) + "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path historyFile = [] {
        Fuzz::listenToLog();
        return Fuzz::makeInstallFolder() / "data" / "history.ini";
    }();
    Fuzz::writeFile(historyFile, data, size);

    Edit::ProjectHistory history;
    history.load();
    if (history.files.size() > 100) {
        Fuzz::fail("at most 100 entries are read");
    }
    std::vector<std::wstring> writable;
    for (const auto& path : history.files) {
        if (path.empty()) {
            Fuzz::fail("no entry is empty");
        }
        if (System::IniFile::Save::takesValue(Platform::Os::encodeUtf8(path))) {
            writable.push_back(path);
        }
    }
    history.save();
    Edit::ProjectHistory reloaded;
    reloaded.load();
    Fuzz::expectSame("a saved list reads back the same", joined(writable), joined(reloaded.files));
    return 0;
}
