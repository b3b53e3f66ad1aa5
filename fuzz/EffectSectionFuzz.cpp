// An effect section in the current and the older format, read into an effect
// with an item of every kind (text and colour items among them), with the
// older keys of the effect tests' settings. Property: a read section saved,
// reloaded and saved again gives the same bytes.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "AllItemsEffect.h"
#include "FileText.h"
#include "FuzzSupport.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"

namespace {

std::string saveBody(const Effect::EffectBase& effect)
{
    const auto path = Fuzz::workFolder() / "body.section";
    System::IniFile::Save writer(System::utf8ToWide(path.string()));
    effect.saveIniSectionParameter(writer);
    writer.finish();
    return TestSupport::readText(path);
}

// The body under a section header, as the project reader hands it over.
template <typename Load>
void loadBody(const std::string& body, Load load)
{
    System::IniFile file;
    file.loadMemory("[effect]\r\n" + body);
    load(file.getSection("effect"));
}

template <typename Load>
bool read(const std::string& body, Load load)
{
    try {
        loadBody(body, load);
        return true;
    } catch (const std::exception& e) {
        Fuzz::refused(e);
        return false;
    }
}

void checkRoundTrip(const TestEffects::AllItems& loaded)
{
    const std::string first = saveBody(loaded);
    TestEffects::AllItems again;
    loadBody(first, [&](const System::IniFile::SectionRef& section) { again.loadIniSectionParameter(section); });
    Fuzz::expectSame("a read effect section saves, reloads and saves to the same bytes", first, saveBody(again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::listenToLog();
        Fuzz::makeInstallFolder({"tests/effect/fixture/effect.conf"});
        TestEffects::fillResourceLists();
        // Kept to the end of the process: the older keys come from its effect settings.
        new System::Singleton<Setting::SettingService>;
        return true;
    }();
    (void)ready;
    const std::string body(reinterpret_cast<const char*>(data), size);

    // A section the reader refuses (the project reader then drops its object) is
    // not a finding; one it read must survive a save.
    TestEffects::AllItems current;
    if (read(body, [&](const System::IniFile::SectionRef& section) { current.loadIniSectionParameter(section); })) {
        checkRoundTrip(current);
    }
    TestEffects::AllItems older;
    if (read(body, [&](const System::IniFile::SectionRef& section) { older.loadVnjSectionParameter(section); })) {
        checkRoundTrip(older);
    }
    return 0;
}
