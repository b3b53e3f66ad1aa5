/*
 * Loads the system, style and effect settings and opens the user store that configuration sections
 * share. Building the service starts with its system part, which takes a counted hold on the
 * global store, gathers machine facts and reads the store's file. The style table is then scaled
 * for the display, after which the reload list copies its values into the metric globals. A metric
 * registered later is filled at once from the live service. The store is saved on request through
 * saveUserStore and deleted with the last hold.
 */
#include "core/SettingService.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "platform/os/Machine.h"
#include "platform/ui/GuiApplication.h"

namespace Setting {

namespace Metric {
int windowSeparatorSize = 0;
int footerHeight = 0;
int scrollBarSize = 0;
int settingItemHeight = 0;
int settingRowHeight = 0;
int titleHeaderHeight = 0;
int explorerHeaderHeight = 0;
int listItemHeight = 0;
std::wstring defaultFamily;
}  // namespace Metric

namespace {

// One global store and one count shared by every holder.
System::IniFile* userStore = nullptr;
int userStoreCount = 0;

struct ReloadEntry {
    const void* owner;
    std::function<void(SettingService&)> action;
};

int layoutInt(SettingService& s, const char* key, int defaultValue)
{
    return s.layout.getValue(key).toInt(defaultValue);
}

// Passes no fallback, so the outcome for a missing key is left to toInt.
int requiredLayoutInt(SettingService& s, const char* key)
{
    return s.layout.getValue(key).toInt();
}

// The entry captures target by reference, so the variable must stay alive for as long as the list
// can run.
void appendIntMetric(std::vector<ReloadEntry>& list, int& target, std::function<int(SettingService&)> getter)
{
    target = 0;
    list.push_back({nullptr, [&target, getter = std::move(getter)](SettingService& s) { target = getter(s); }});
}

// Built on first use, with the service's own metrics first: the list must exist
// before anything appends to it, and a static library would drop registrations
// made by static initialisers in files nothing else references.
std::vector<ReloadEntry>& reloadList()
{
    static std::vector<ReloadEntry> list = [] {
        std::vector<ReloadEntry> l;
        appendIntMetric(l, Metric::windowSeparatorSize,
                        [](SettingService& s) { return layoutInt(s, "WindowSeparatorSize", 5); });
        appendIntMetric(l, Metric::footerHeight, [](SettingService& s) { return layoutInt(s, "FooterHeight", 24); });
        appendIntMetric(l, Metric::scrollBarSize, [](SettingService& s) { return layoutInt(s, "ScrollBarSize", 20); });
        appendIntMetric(l, Metric::settingItemHeight,
                        [](SettingService& s) { return requiredLayoutInt(s, "SettingItemHeight"); });
        // The 2 is added to the height after scaling: a height of 24 at 150 percent becomes 36,
        // and the row 38, not 39.
        appendIntMetric(l, Metric::settingRowHeight,
                        [](SettingService& s) { return requiredLayoutInt(s, "SettingItemHeight") + 2; });
        appendIntMetric(l, Metric::titleHeaderHeight,
                        [](SettingService& s) { return layoutInt(s, "TitleHeaderHeight", 22); });
        appendIntMetric(l, Metric::explorerHeaderHeight,
                        [](SettingService& s) { return requiredLayoutInt(s, "ExplorerHeaderHeight"); });
        appendIntMetric(l, Metric::listItemHeight,
                        [](SettingService& s) { return requiredLayoutInt(s, "ListItemHeight"); });
        l.push_back({nullptr, [](SettingService& s) {
                         Metric::defaultFamily = s.font.getValue("DefaultFamily").toString(L"Yu Gothic UI");
                     }});
        return l;
    }();
    return list;
}

// The value's number scaled by the DPI factor, rounded half away from zero, at least 1.
std::string scaledNumber(int value, float scale)
{
    // A value of 22 at 1.25 is 27.5 and becomes 28; zero and negative values become 1.
    const long scaled = std::lround(static_cast<float>(value) * scale);
    return std::to_string(std::max(1L, scaled));
}

}  // namespace

System::IniFile* getUserSettingStore()
{
    return userStore;
}

void registerStyleMetric(int& target, std::function<int(SettingService&)> getter)
{
    auto& list = reloadList();
    appendIntMetric(list, target, std::move(getter));
    if (auto* service = System::Singleton<SettingService>::getInstance()) {
        // The service's constructor has already walked the list by now, so the new entry is run
        // alone. If no service exists yet, the entry waits for that walk.
        list.back().action(*service);
    }
}

void registerStyleMetric(std::wstring& target, std::function<std::wstring(SettingService&)> getter)
{
    auto& list = reloadList();
    list.push_back({nullptr, [&target, getter = std::move(getter)](SettingService& s) { target = getter(s); }});
    if (auto* service = System::Singleton<SettingService>::getInstance()) {
        list.back().action(*service);
    }
}

std::size_t styleMetricCount()
{
    return reloadList().size();
}

System::IniFile::VALUE& SettingService::SectionHandle::getValue(const std::string& key) const
{
    return file->getValue(name, key);
}

SettingService::SettingsFile::SettingsFile(const wchar_t* name)
{
    // The user's keys win; the installed file supplies the rest.
    loadFile(std::wstring(L"%AppData%/") + name, false);
    loadFile(std::wstring(L"%AppInstall%/") + name, true);
}

SettingService::System::StoreReference::StoreReference()
{
    if (userStore == nullptr) {
        userStore = new ::System::IniFile();
    }
    // Counted after the allocation, so a throwing new leaves the count unchanged.
    ++userStoreCount;
}

SettingService::System::StoreReference::~StoreReference()
{
    if (--userStoreCount == 0) {
        // Destroying the store writes it back when it is marked modified.
        delete userStore;
        // Cleared so that getUserSettingStore returns null again and a later holder creates a new
        // store.
        userStore = nullptr;
    }
}

// The section handles keep a pointer to this object, which is one reason it must not be copied.
// The storeReference member is built before the body runs, so userStore is not null anywhere
// below.
SettingService::System::System()
    : SettingsFile(L"system.conf"),
      config{"Config", this},
      frameRate{"FrameRate", this},
      keyCode{"KeyCode", this},
      presetExclude{"PresetExclude", this}
{
    counterFrequency = Platform::Os::performanceFrequency();
    startCounter = Platform::Os::performanceCounter();

    const Platform::Ui::DesktopFacts facts = Platform::Ui::desktopFacts();
    keyboardDelay = facts.keyboardDelay;
    keyboardRepeat = facts.keyboardRepeat;
    caretBlinkTime = facts.caretBlinkTime;
    // Anything below 2, including zero and negative values, becomes 1, so these sizes stay
    // positive.
    dragWidth = facts.dragWidth < 2 ? 1 : facts.dragWidth;
    dragHeight = facts.dragHeight < 2 ? 1 : facts.dragHeight;
    doubleClickTime = facts.doubleClickTime;
    screenWidth = facts.screenWidth < 2 ? 1 : facts.screenWidth;
    screenHeight = facts.screenHeight < 2 ? 1 : facts.screenHeight;
    systemDpi = facts.dpi;

    std::uint64_t kilobytes = 0;
    if (Platform::Os::installedMemoryKilobytes(kilobytes)) {
        // Shifting by 10 divides by 1024: 16777216 kilobytes give 16384 megabytes.
        memoryMB = static_cast<int>(kilobytes >> 10);
    } else {
        // Built for its log line only; the memory size stays 0.
        (void)::System::makeLastErrorException("os::installedMemoryKilobytes", "Setting::SettingService::System::System");
    }

    cpuName = ::System::toWideAnsi(Platform::Os::processorName());

    // A store far past any real one (a sparse or runaway file) is not read into memory at every start.
    userStore->limits.fileBytes = kUserStoreByteLimit;
    // Replaces the log handler while the store is read. Lines at warning level or above are copied
    // into heldLines, and every line is still passed to the previous handler. The object lives to
    // the end of the constructor, so the handler also covers the warning below, and its destructor
    // restores the old one even when the read throws.
    struct Hold {
        explicit Hold(std::vector<HeldLine>& lines) : previous(::System::Log::handler)
        {
            ::System::Log::handler = [&lines, previous = previous](const ::System::Log::Type* type,
                                                                  const char* source, const char* message) {
                if (type->level >= ::System::Log::WARN.level) {
                    lines.push_back({type, source, message});
                }
                previous(type, source, message);
            };
        }
        ~Hold() { ::System::Log::handler = previous; }
        ::System::Log::Handler previous;
    } hold(heldLines);
    const ::System::IniFile::LoadResult result = userStore->loadFile(L"%AppData%/quelmo2.ini");
    if (result == ::System::IniFile::LoadResult::Unreadable || result == ::System::IniFile::LoadResult::TooLarge) {
        // Writing defaults over it at exit would lose the user's settings.
        keptStorePath = userStore->getFilePath();
        ::System::Log::warnW("Setting::SettingService::System::System",
                             L"user settings file not readable; it is kept unchanged. file=%s", keptStorePath.c_str());
    } else {
        // Marked even though no value has changed yet, so the store is written when the last hold
        // goes, unless saveUserStore clears the mark first.
        userStore->modified = true;
    }
}

SettingService::System::~System()
{
    cpuName.clear();
}

// Members are built in declaration order, so system comes first and creates the store that
// editStorage is handed later. Destruction runs the other way, which keeps the store alive until
// editStorage is gone. Moving system down in the class would break both.
SettingService::SettingService()
    : style(L"style.conf"),
      color{"Color", &style},
      layout{"Layout", &style},
      font{"Font", &style},
      format{"Format", &style},
      effect(L"effect.conf")
{
    // Scaling has to come before the walk, because the getters copy numbers out of the style table
    // and would otherwise pick up unscaled sizes.
    scaleStyleForHighDpi();
    for (auto& entry : reloadList()) {
        entry.action(*this);
    }
}

SettingService::~SettingService() = default;

void SettingService::saveUserStore()
{
    ::System::IniFile* store = getUserSettingStore();
    // Nothing is written without a store, without a pending change or before the store has a file
    // path.
    if (store == nullptr || !store->modified || store->getFilePath().empty()) {
        return;
    }
    editSection.save(*store);
    // Cleared once the section has been put into the store, and left clear if the write throws, so
    // deleting the store finds no pending change unless something marks it again.
    store->modified = false;
    try {
        store->saveFile(store->getFilePath());
    } catch (const std::exception&) {
        ::System::Log::errorW("Setting::SettingService::saveUserStore", L"user settings file not saved. file=%s",
                              store->getFilePath().c_str());
    }
}

void SettingService::scaleStyleForHighDpi()
{
    // The mode comes from the user store, which the system part has already loaded. When it is 0
    // or absent, or the display is at 96 DPI, dpiScale stays 1 and the style keeps its numbers. At
    // 144 DPI the factor is 1.5.
    const int mode = userStore->getSection("Direct3D").findValue("HighDpiMode").toInt(0);
    if (mode == 0 || system.systemDpi == 96) {
        return;
    }
    system.dpiScale = static_cast<float>(system.systemDpi) / 96.0f;
    const float scale = system.dpiScale;

    for (auto& [key, value] : style.getSectionMap("Layout")) {
        int number = 0;
        // Entries that do not read as an integer keep their text.
        if (::System::IniFile::readInt(value.text, number)) {
            value.text = scaledNumber(number, scale);
        }
    }
    for (auto& [key, value] : style.getSectionMap("Font")) {
        const auto fields = value.split(",");
        int number = 0;
        // An entry whose first field is not an integer, such as a family name, stays as written.
        if (!::System::IniFile::readInt(fields[0].text, number)) {
            continue;
        }
        std::string text = scaledNumber(number, scale);
        // Only the first field is scaled: at 1.5 "12,Bold" becomes "18,Bold". Fields after the
        // second are not carried over.
        if (fields.size() >= 2) {
            text += "," + fields[1].text;
        }
        value.text = std::move(text);
    }
}

}  // namespace Setting
