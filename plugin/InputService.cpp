/*
 * Keeps the list of media readers, decides which of them handles an extension, and opens and
 * caches files through them. Registration fills plugins_; updateExtTypeList then sorts it by
 * priority and builds the extension maps, so a new reader or a changed priority takes effect for
 * opening only after that call. openFile picks a reader through those maps and throws on failure,
 * while getInputFile adds the cache and turns failures into null. The cache is used under
 * cacheMutex_.
 */
#include "plugin/InputService.h"

#include <algorithm>
#include <exception>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "plugin/AviFileReader.h"
#include "plugin/ExternalInputPlugin.h"
#include "plugin/ImageFileReader.h"
#include "plugin/ModuleInfoRows.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginLibrary.h"
#include "plugin/PluginRegistration.h"
#include "plugin/WaveFileReader.h"
#include "plugin/WindowsImageReader.h"

namespace Plugin {

namespace {

// The track travels as the single character '0' + index in a file name, so 0 to 50 spans '0' to
// 'b'. openFile and MakeMultiTrackFileName must keep to the same limit.
constexpr std::int32_t kMaxTrackIndex = 50;

// Builds one (description, pattern) pair: avi and mp4 under VideoFile give "VideoFile
// (*.avi;*.mp4)", NUL, "*.avi;*.mp4", NUL. The NULs are appended as characters because a literal
// would be cut at them. The empty string that ends a whole filter is not added.
std::wstring categoryFilter(const wchar_t* label, const InputService::ExtensionMap& map)
{
    std::wstring patterns;
    for (const auto& entry : map) {
        if (!patterns.empty()) {
            patterns += L';';
        }
        patterns += L"*." + entry.first;
    }
    std::wstring filter = std::wstring(label) + L" (" + patterns + L")";
    filter += L'\0';
    filter += patterns;
    filter += L'\0';
    return filter;
}

}  // namespace

InputService::InputService()
    : storage_(std::make_unique<System::Config::SectionStorage>(section_, Setting::getUserSettingStore()))
{
    {
        std::lock_guard lock(cacheMutex_);
        // A negative setting counts as 0; cast directly, it would become a huge unsigned limit.
        cache_.limit = static_cast<std::uint64_t>(std::max(fileHandleMax_, 0));
        cache_.trim();
    }
    // The order matters: the registration index is the default priority, so at default settings
    // the program's own image reader is asked before the Windows one for an extension both list.
    registerPlugin("Plugin::ImageFileReader", [] { return std::make_shared<ImageFileReader>(); });
    registerPlugin("Plugin::WindowsImageReader", [] { return std::make_shared<WindowsImageReader>(); });
    registerPlugin("Plugin::AviFileReader", [] { return std::make_shared<AviFileReader>(); });
    registerPlugin("Plugin::WaveFileReader", [] { return std::make_shared<WaveFileReader>(); });
    scanTrustedPluginFiles(System::FileName::expandedPath(L"%Plugin%"), L"*.vni2",
                           System::Singleton<ModuleService>::getInstance(), "Plugin::InputService::InputService",
                           [this](const std::wstring& path) { registerPlugin(path); });
}

std::shared_ptr<InputPlugin> InputService::registerPlugin(const std::wstring& modulePath)
{
    return registerPlugin("Plugin::ExternalInputPlugin",
                          [&modulePath] { return std::make_shared<ExternalInputPlugin>(modulePath); });
}

std::shared_ptr<InputPlugin> InputService::registerPlugin(const INPUT_PLUGIN_TABLE* table)
{
    return registerPlugin("Plugin::ExternalInputPlugin", [table] { return std::make_shared<ExternalInputPlugin>(table); });
}

// The body runs before the members are destroyed, so plugins_ still holds the readers while the
// cache lets go of its files.
InputService::~InputService()
{
    // Files close before their readers go.
    std::lock_guard lock(cacheMutex_);
    cache_.clear();
}

std::shared_ptr<InputPlugin> InputService::registerPlugin(const char* className,
                                                            const std::function<std::shared_ptr<InputPlugin>()>& create)
{
    return registerMade(plugins_, registrationCount_, L"input", "Plugin::InputService::registerPlugin", className,
                        create, Effect::effectHooks().showError);
}

void InputService::updateExtTypeList()
{
    video_.clear();
    audio_.clear();
    image_.clear();
    fileDrop_.clear();
    // Lower numbers come first. The stable sort keeps the present order among readers of equal
    // priority.
    std::stable_sort(plugins_.begin(), plugins_.end(),
                     [](const auto& a, const auto& b) { return a->priority < b->priority; });
    const char* place = "Plugin::InputService::updateExtTypeList";
    for (const auto& plugin : plugins_) {
        for (const std::wstring& extension : plugin->getExtensionList()) {
            // A file-drop handler keeps every later reader away from its extension.
            if (fileDrop_.count(extension) != 0) {
                continue;
            }
            // A reader enters one map per flag it carries: ImageFileReader puts bmp into both
            // video_ and image_. The file-drop test above runs before this loop, so a file-drop
            // reader still enters its other maps, and readers sorted before it keep their entries.
            const struct {
                std::uint32_t flag;
                ExtensionMap& map;
                const wchar_t* format;
            } kinds[] = {
                {InputPlugin::ReadsVideo, video_, L"[Video] %s -> [%s]"},
                {InputPlugin::ReadsAudio, audio_, L"[Audio] %s -> [%s]"},
                {InputPlugin::ReadsImage, image_, L"[Image] %s -> [%s]"},
                {InputPlugin::FileDrop, fileDrop_, L"[FileDrop] %s -> [%s]"},
            };
            for (const auto& kind : kinds) {
                if ((plugin->flags & kind.flag) != 0) {
                    kind.map[extension].push_back(plugin);
                    System::Log::infoW(place, kind.format, extension.c_str(), plugin->name.c_str());
                }
            }
        }
    }
    videoFilter_ = categoryFilter(L"VideoFile", video_);
    audioFilter_ = categoryFilter(L"AudioFile", audio_);
    imageFilter_ = categoryFilter(L"ImageFile", image_);
}

// Opens a file without looking at the cache. A name may start with ":" and a track character:
// ":3clip.avi" is track 3 of "clip.avi", and a name without the prefix is track 0. A lone ":"
// gives track -1 and is refused.
std::shared_ptr<InputFile> InputService::openFile(const std::wstring& name, int type)
{
    const char* place = "Plugin::InputService::openFile";
    const std::string note = System::wideToUtf8(name);
    std::wstring path = name;
    std::int32_t track = 0;
    if (!name.empty() && name[0] == L':') {
        track = name.size() > 1 ? static_cast<std::int32_t>(name[1]) - L'0' : -1;
        if (track < 0 || track > kMaxTrackIndex) {
            throw System::makeException(place, "invalid track index.", note);
        }
        path = name.substr(2);
    }
    System::Log::infoW(place, L"open media file [%s]:%d", path.c_str(), static_cast<int>(track));
    const ExtensionMap& map = type == Video ? video_ : audio_;
    const auto entry = map.find(System::FileName::getExtension(path));
    if (entry == map.end()) {
        throw System::makeException(place, "not supported file.", note);
    }
    std::shared_ptr<InputFile> file;
    // Readers are asked in priority order and the first file wins. Null passes the request on,
    // whereas an exception leaves the loop. If the winner lacks the wanted stream, the checks
    // below throw; no further reader is tried.
    for (const auto& plugin : entry->second) {
        file = plugin->createInputFile(path, track);
        if (file) {
            file->plugin = plugin.get();
            break;
        }
    }
    if (!file) {
        throw System::makeException(place, "can not open file.", note);
    }
    if (type == Video && (file->flags & InputFile::HasVideo) == 0) {
        throw System::makeException(place, "file is no video.", note);
    }
    if (type == Audio && (file->flags & InputFile::HasAudio) == 0) {
        throw System::makeException(place, "file is no audio.", note);
    }
    return file;
}

// The lock is held while the file is opened, so two callers asking for the same name cannot both
// open and insert it. The cache key is the full name with its track prefix, which keeps tracks
// apart, but not the type; the flag test at the end therefore also covers a cached file that was
// opened for the other type.
std::shared_ptr<InputFile> InputService::getInputFile(const std::wstring& name, int type)
{
    if (name.empty()) {
        return nullptr;
    }
    std::shared_ptr<InputFile> file;
    try {
        std::lock_guard lock(cacheMutex_);
        file = cache_.find(name);
        if (!file) {
            file = openFile(name, type);
            // Still images are opened anew each time.
            if (file->frameCount > 1 || (file->flags & InputFile::HasAudio) != 0) {
                // An audio-only file comes here through its HasAudio flag, whatever its frame
                // count.
                cache_.insert(name, file, 1);
            }
        }
    } catch (const std::exception&) {
        // The reason is dropped here; a caller that needs the error text has to use openFile.
        return nullptr;
    }
    const std::uint32_t wanted = type == Video ? InputFile::HasVideo : InputFile::HasAudio;
    return (file->flags & wanted) != 0 ? file : nullptr;
}

// Video is tried first. An extension found only in audio_ makes openFile throw, which getInputFile
// turns into null, and the audio attempt follows.
std::shared_ptr<InputFile> InputService::getInputFileAnyType(const std::wstring& name)
{
    auto file = getInputFile(name, Video);
    return file ? file : getInputFile(name, Audio);
}

void InputService::clearInputFileCache()
{
    std::lock_guard lock(cacheMutex_);
    cache_.clear();
}

void InputService::setFileHandleMax(std::int32_t count)
{
    fileHandleMax_ = count;
    std::lock_guard lock(cacheMutex_);
    // The cache treats a negative count as 0, though fileHandleMax_ keeps the number as given.
    cache_.limit = static_cast<std::uint64_t>(std::max(count, 0));
    cache_.trim();
}

std::size_t InputService::cachedFileCount()
{
    std::lock_guard lock(cacheMutex_);
    return cache_.count();
}

bool InputService::hasExtension(const std::wstring& extension, int stream) const
{
    // A stream value other than Video asks the audio map. Keys carry no dot, as categoryFilter
    // puts "*." in front of them.
    const ExtensionMap& map = stream == Video ? video_ : audio_;
    return map.count(extension) != 0;
}

// Writes the prefix that openFile takes apart: track 3 of "clip.avi" becomes ":3clip.avi", and
// track 12 becomes ":<clip.avi", since '0' + 12 is '<'. Track 0 returns the path unchanged, so it
// shares its cache entry with the plain name.
std::wstring InputService::MakeMultiTrackFileName(const std::wstring& path, std::int32_t trackIndex)
{
    if (trackIndex < 0 || trackIndex > kMaxTrackIndex) {
        throw System::makeException("Plugin::InputService::MakeMultiTrackFileName", "invalid track index");
    }
    if (trackIndex == 0) {
        return path;
    }
    return std::wstring(1, L':') + static_cast<wchar_t>(L'0' + trackIndex) + path;
}

std::vector<Effect::ModuleInfo> InputService::getModuleInfoList() const
{
    // Readers with an empty information text, such as ImageFileReader, are left out.
    return moduleInfoRows(plugins_, 6, [](const InputPlugin& reader) { return !reader.information.empty(); });
}

}  // namespace Plugin
