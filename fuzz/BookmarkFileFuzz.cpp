// The explorer's bookmark reader. Property: bookmark k comes from the section "bookmark.k" and
// holds that section's "name" and "path" as the ini reader keeps them; the list ends at the
// first section without both.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/IniFile.h"
#include "core/Text.h"
#include "panel/tool/ExplorerComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::listenToLog();
        return true;
    }();
    (void)ready;
    System::IniFile ini;
    ini.loadMemory(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<Component::ExplorerComponent::Bookmark> bookmarks =
        Component::ExplorerComponent::readBookmarks(ini);
    for (std::size_t k = 0; k <= bookmarks.size(); ++k) {
        const System::IniFile::SectionMap* map = ini.findSectionMap("bookmark." + std::to_string(k));
        const bool whole = map != nullptr && map->count("name") != 0 && map->count("path") != 0;
        if (k == bookmarks.size()) {
            // A section the reader stopped at holds text that does not convert, if anything.
            if (whole) {
                try {
                    (void)map->at("name").toString();
                    (void)map->at("path").toString();
                    Fuzz::fail("the list ends at a section without both keys");
                } catch (const std::exception&) {
                }
            }
            break;
        }
        if (!whole) {
            Fuzz::fail("every bookmark has its section with both keys");
        }
        Fuzz::expectSame("the name is the section's", System::wideToUtf8(bookmarks[k].name),
                         System::wideToUtf8(map->at("name").toString()));
        Fuzz::expectSame("the path is the section's", System::wideToUtf8(bookmarks[k].path),
                         System::wideToUtf8(map->at("path").toString()));
    }
    return 0;
}
