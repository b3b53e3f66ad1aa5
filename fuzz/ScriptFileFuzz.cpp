// Script files: split into scripts, then each script's header read into items.
// Properties: nothing raises; every script has a name and a text that stands in
// the file; every item has one key, one template entry and one place in the
// list; a copy clones the same number of items; the items save as a project
// section, each value under a name of its own.

#include <cstdint>
#include <exception>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "core/IniFile.h"
#include "core/Text.h"
#include "effect/FontFamilyList.h"
#include "effect/item/EffectItem.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/script/ScriptFileParser.h"
#include "effect/script/ScriptFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::listenToLog();
    // The editor lists the installed families before any script loads; with no
    // list a font row would name a family that is not there.
    static const bool fonts = [] {
        Effect::FontFamilyList::setNames({L"Noto Sans", L"Noto Sans CJK JP"});
        Effect::EffectItemFontSelect::resetFontList();
        return true;
    }();
    (void)fonts;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Effect::ScriptEntry> entries;
    Effect::ScriptFileParser::splitScripts(text, L"@pack", entries);
    for (Effect::ScriptEntry& entry : entries) {
        if (entry.first.size() <= 5 || entry.first.compare(entry.first.size() - 5, 5, L"@pack") != 0) {
            Fuzz::fail("a script's name ends with the pack name");
        }
        if (text.find(entry.second) == std::string::npos) {
            Fuzz::fail("a script's text stands in the file", entry.second);
        }
    }
    // The whole input as one header, as a file of no "@" gives it.
    entries.emplace_back(L"whole", text);
    for (Effect::ScriptEntry& entry : entries) {
        const std::wstring name = entry.first;
        Effect::ScriptFilter prototype(name);
        prototype.loadScript(std::move(entry), L"/scripts", nullptr, nullptr);
        const std::size_t count = prototype.items.size();
        if (prototype.scriptItems.size() != count || prototype.getScriptResource()->templates.size() != count) {
            Fuzz::fail("every item has one key and one template entry");
        }
        std::set<std::wstring> names;
        for (const Effect::EffectItem* item : prototype.items) {
            if (!item->noValue && !item->name.empty() && !names.insert(item->name).second) {
                Fuzz::fail("each value is saved under a name of its own", System::wideToUtf8(item->name));
            }
        }
        try {
            System::IniFile::Save writer((Fuzz::workFolder() / "section.ini").wstring());
            prototype.saveIniSectionParameter(writer);
            writer.finish();
        } catch (const std::exception& e) {
            Fuzz::fail("the items save as a project section", e.what());
        }
        const auto copy = prototype.create();
        copy->shareResource(prototype);
        if (copy->items.size() != count) {
            Fuzz::fail("a copy clones every item", std::to_string(copy->items.size()), std::to_string(count));
        }
    }
    return 0;
}
