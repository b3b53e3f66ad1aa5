/*
 * Builds the function tables through which a plug-in module logs and reads configuration, with the
 * text conversions they need. create() allocates a Host, fills the handle at its start with
 * functions from here and returns the handle's address. The module passes that handle back on each
 * call, and a function that needs its own data casts it to the Host. Hosts stay in their list
 * until the list is destroyed. Texts and fonts given to the module live in the Host's state, so a
 * later call of the same kind on that handle overwrites them.
 */
#include "plugin/PluginHandleList.h"

#include <cmath>
#include <type_traits>

#include "core/ColorF.h"
#include "core/Exception.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "media/TextDraw.h"
#include "quelmo2_plugin.h"

namespace Plugin {

std::wstring utf16ToWide(const char16_t* text)
{
    std::wstring out;
    if (text == nullptr) {
        return out;
    }
    for (; *text != 0; ++text) {
        const char32_t unit = *text;
        // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. Reading text[1] stays inside the text, since at the last unit it is the
        // ending NUL, which fails the test. An unpaired surrogate is copied as it is.
        if (unit >= 0xD800 && unit < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[1] - 0xDC00)));
            ++text;
        } else {
            out.push_back(static_cast<wchar_t>(unit));
        }
    }
    return out;
}

std::wstring utf16FilterToWide(const char16_t* filter)
{
    std::wstring out;
    if (filter == nullptr) {
        return out;
    }
    // Each part with its NUL; the empty part that ends the list is not kept.
    while (*filter != 0) {
        std::wstring part = utf16ToWide(filter);
        // Measured on the source, not on part, whose length can differ once pairs are joined. The
        // parts "A" and "*.a" give six characters, both NULs included.
        filter += std::char_traits<char16_t>::length(filter) + 1;
        out += part;
        out += L'\0';
    }
    return out;
}

// What the module sees comes first, so that the handle's address is the host's.
struct LogHandleList::Host {
    ~Host() { delete source; }
    LOG_HANDLE handle;
    std::wstring* source = nullptr;
};

struct ConfigHandleList::Host {
    ~Host() { delete state; }
    CONFIG_HANDLE handle;
    // answer and family back the pointers handed to the module, so they must outlive the call that
    // fills them.
    struct State {
        std::wstring section;
        std::u16string answer;
        std::u16string family;
        FONT_INFO font{};
    }* state = nullptr;
};

namespace {

// The casts from handle to Host hold only while Host has standard layout and the handle is its
// first member. Keeping the strings behind pointers makes this independent of the string class.
static_assert(std::is_standard_layout_v<LogHandleList::Host>);
static_assert(std::is_standard_layout_v<ConfigHandleList::Host>);

// The log type is a template argument because the table's functions have no parameter for it; each
// instance is a plain function pointer.
template <const System::Log::Type* type>
void writeLine(LOG_HANDLE* handle, const char16_t* message)
{
    const auto* host = reinterpret_cast<const LogHandleList::Host*>(handle);
    System::Log::write(type, host->source->c_str(), utf16ToWide(message).c_str());
}

// Valid only for a handle that create() returned.
ConfigHandleList::Host::State& stateOf(CONFIG_HANDLE* handle)
{
    return *reinterpret_cast<ConfigHandleList::Host*>(handle)->state;
}

const char16_t* answer(CONFIG_HANDLE* handle, const std::wstring& text)
{
    std::u16string& kept = stateOf(handle).answer;
    kept = Media::toUtf16(text);
    return kept.c_str();
}

// Falls back to the text itself when there is no active service or no translation.
std::wstring translated(const std::wstring& text, const std::wstring& section)
{
    const auto* service = System::Singleton<Translate::TranslateService>::getInstance();
    if (service == nullptr || !Translate::TranslateService::isActive()) {
        return text;
    }
    const wchar_t* result = service->translate(text.c_str(), section.c_str());
    return result ? std::wstring(result) : text;
}

// A value of the style settings, or null when the section or the key is missing.
const System::IniFile::VALUE* styleValue(const char* sectionName, const char* key)
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr || key == nullptr) {
        return nullptr;
    }
    const System::IniFile::SectionMap* section = settings->style.findSectionMap(sectionName);
    if (section == nullptr) {
        return nullptr;
    }
    const auto found = section->find(key);
    // An empty value counts as missing, so callers get their defaults.
    return found == section->end() || found->second.text.empty() ? nullptr : &found->second;
}

// Packs as 0xRRGGBB: 255, 128, 0 gives 0xFF8000. Text that cannot be parsed gives 0, the same as
// black.
std::int32_t colorCode(const std::string& text)
{
    try {
        const Media::RGB8 color = Media::convertColorToRGB8(Media::parseColor(text));
        return (color.r << 16) | (color.g << 8) | color.b;
    } catch (const std::exception&) {
        return 0;
    }
}

const char16_t* translateText(CONFIG_HANDLE* handle, const char16_t* text)
{
    return answer(handle, translated(utf16ToWide(text), stateOf(handle).section));
}

const char16_t* languageText(CONFIG_HANDLE* handle, const char16_t* section, const char16_t* text)
{
    return answer(handle, translated(utf16ToWide(text), utf16ToWide(section)));
}

FONT_INFO* fontInfo(CONFIG_HANDLE* handle, const char* key)
{
    ConfigHandleList::Host::State& state = stateOf(handle);
    std::wstring family = Setting::Metric::defaultFamily;
    float size = 13.0f;
    // "DefaultFamily" skips the lookup and gives the default family at size 13, as a missing key
    // does.
    const System::IniFile::VALUE* value =
        key != nullptr && std::string_view(key) == "DefaultFamily" ? nullptr : styleValue("Font", key);
    if (value != nullptr) {
        // The value is a size, then an optional family: "16,Sans" gives both, "16" alone keeps the
        // default family.
        const std::vector<System::IniFile::VALUE> items = value->split(",");
        if (!System::IniFile::readFloat(items[0].text, size)) {
            size = 13.0f;
        }
        if (items.size() >= 2) {
            family = items[1].toString();
        }
    }
    // Stored before the name is taken, because font.name points into this string.
    state.family = Media::toUtf16(family);
    state.font.name = state.family.c_str();
    state.font.size = size;
    return &state.font;
}

std::int32_t colorCodeOf(CONFIG_HANDLE*, const char* key)
{
    const System::IniFile::VALUE* value = styleValue("Color", key);
    return value ? colorCode(value->split(",")[0].text) : 0;
}

std::int32_t layoutSize(CONFIG_HANDLE*, const char* key)
{
    const System::IniFile::VALUE* value = styleValue("Layout", key);
    int size = 0;
    return value && System::IniFile::readInt(value->text, size) ? size : 0;
}

std::int32_t colorCodeIndex(CONFIG_HANDLE*, const char* key, std::int32_t index)
{
    const System::IniFile::VALUE* value = styleValue("Color", key);
    if (value == nullptr) {
        return 0;
    }
    const std::vector<System::IniFile::VALUE> items = value->split(",");
    // A negative index asks for the number of colours. With three colours, -1 gives 3, 2 gives the
    // last one and 3 gives 0.
    if (index < 0) {
        return static_cast<std::int32_t>(items.size());
    }
    return static_cast<std::size_t>(index) < items.size() ? colorCode(items[index].text) : 0;
}

template <class List>
List& listOf(const char* place, const char* message)
{
    List* list = System::Singleton<List>::getInstance();
    if (list == nullptr) {
        throw System::makeException(place, message);
    }
    return *list;
}

}  // namespace

LogHandleList::LogHandleList() = default;
LogHandleList::~LogHandleList() = default;

LogHandleList& LogHandleList::get(const char* place)
{
    return listOf<LogHandleList>(place, "log handle list not created.");
}

LOG_HANDLE* LogHandleList::create(const std::wstring& fileName)
{
    auto host = std::make_unique<Host>();
    // Filled by position, so the order must match the fields of LOG_HANDLE.
    host->handle = LOG_HANDLE{&writeLine<&System::Log::PLUGIN>, &writeLine<&System::Log::INFO>,
                              &writeLine<&System::Log::WARN>, &writeLine<&System::Log::ERROR>,
                              &writeLine<&System::Log::VERBOSE>};
    host->source = new std::wstring(L"Plugin::" + fileName);
    // The list holds pointers, so its growth moves those and not the Hosts; handles given out
    // earlier keep their address.
    handles.push_back(std::move(host));
    return &handles.back()->handle;
}

ConfigHandleList::ConfigHandleList()
    : dataPath(System::FileName::expandedPath(L"%AppData%/")), dataPath16(Media::toUtf16(dataPath))
{
}

ConfigHandleList::~ConfigHandleList() = default;

ConfigHandleList& ConfigHandleList::get(const char* place)
{
    return listOf<ConfigHandleList>(place, "config handle list not created.");
}

CONFIG_HANDLE* ConfigHandleList::create(const std::wstring& fileName)
{
    auto host = std::make_unique<Host>();
    host->state = new Host::State();
    host->state->section = fileName;
    // Every handle points into the one dataPath16, which must therefore stay unchanged once a
    // handle exists.
    host->handle = CONFIG_HANDLE{dataPath16.c_str(), &translateText, &languageText, &fontInfo,
                                 &colorCodeOf,       &layoutSize,    &colorCodeIndex};
    handles.push_back(std::move(host));
    return &handles.back()->handle;
}

}  // namespace Plugin
