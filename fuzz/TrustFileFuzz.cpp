// The trust list reader. Property: it finds the sections the ini reader finds,
// each with the "trust" value the ini reader keeps for it.

#include <cstdint>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "core/IniFile.h"
#include "plugin/TrustFile.h"

// Runs both readers on the same bytes and compares in both directions: each listed section must
// exist for the ini reader, and the final count shows whether the trust reader left one out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::listenToLog();
        return true;
    }();
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    System::IniFile ini;
    ini.loadMemory(bytes);
    std::set<std::string> names;
    for (const Plugin::TrustFileSection& section : Plugin::readTrustFile(bytes)) {
        if (!names.insert(section.name).second) {
            Fuzz::fail("a section is listed once");
        }
        const System::IniFile::SectionMap* map = ini.findSectionMap(section.name);
        if (map == nullptr) {
            Fuzz::fail("every section is one the ini reader finds");
        }
        int value = 0;
        const auto trust = map->find("trust");
        // A missing key and text that readInt refuses both become "-", which must meet an empty
        // section.trust; a value of 0 prints "0" and stays distinct from them.
        const bool readable = trust != map->end() && System::IniFile::readInt(trust->second.text, value);
        Fuzz::expectSame("the trust value is the ini reader's", readable ? std::to_string(value) : std::string("-"),
                         section.trust ? std::to_string(*section.trust) : std::string("-"));
    }
    // The names are distinct and each was looked up in ini, so differing sizes mean an unlisted
    // section.
    if (names.size() != ini.getSections().size()) {
        Fuzz::fail("the ini reader finds no other section");
    }
    return 0;
}
