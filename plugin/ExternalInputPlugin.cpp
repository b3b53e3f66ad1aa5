/*
 * Adapts an input plug-in's function table to the host's reader classes. The plug-in object fills
 * its own table, derives capability flags from it and creates file objects, which refer back to it
 * and hold a handle from func_open until func_close. Opening selects tracks, then reads and checks
 * the stream description, so the read methods can size their buffers from checked fields. Frames
 * and sound pass through shared cache buffers, and each read builds its result before it lets go
 * of the buffer.
 */
#include "plugin/ExternalInputPlugin.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/CacheService.h"
#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/TextDraw.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginLibrary.h"

namespace Plugin {

namespace {

constexpr const char* kOpenPlace = "Plugin::ExternalInputPlugin::ExternalInputFile::open";

std::uint32_t roundUp32(std::uint64_t bytes)
{
    // Adds 31 and clears the low five bits: 100 becomes 131 and then 128, while 96 stays 96. The
    // cast loses nothing as long as the sum fits 32 bits, which is why secondBytes stops at the
    // 32-bit maximum less 31.
    return static_cast<std::uint32_t>((bytes + 31) & ~std::uint64_t(31));
}

// One second of the file's sound, in bytes; 0 when it would not fit a buffer.
std::uint64_t secondBytes(std::int64_t sampleRate, std::int64_t channels, std::int64_t bitsPerSample)
{
    // At 48000 Hz with 2 channels of 16 bits this is 48000 * 2 * 2 = 192000. The division drops
    // the remainder, so fewer than 8 bits give 0, and readInfo refuses that with the same test as
    // a size that is too large.
    const std::uint64_t bytes = std::uint64_t(sampleRate) * std::uint64_t(channels) * std::uint64_t(bitsPerSample / 8);
    return bytes <= std::numeric_limits<std::uint32_t>::max() - 31 ? bytes : 0;
}

}  // namespace

ExternalInputPlugin::ExternalInputPlugin(const std::wstring& path) : InputPlugin(L"", L"", L"", 0)
{
    static constexpr const char* kPlace = "Plugin::ExternalInputPlugin::ExternalInputPlugin";
    // The library is held as a member because the function pointers in table lead into the module,
    // which must stay loaded while they are in use.
    library_ = std::make_unique<PluginLibrary>(path, "GetInputPluginTable", kPlace,
                                               "Plugin::ExternalInputPlugin::~ExternalInputPlugin");
    // Set before the initialization, which passes it on for fault messages and falls back to the
    // plug-in's name only when it is empty.
    label = path;
    initializeExternalInputPlugin(library_->fetchTable<INPUT_PLUGIN_TABLE>("(INPUT_PLUGIN_TABLE*(*)())proc"));
}

ExternalInputPlugin::ExternalInputPlugin(const INPUT_PLUGIN_TABLE* table) : InputPlugin(L"", L"", L"", 0)
{
    initializeExternalInputPlugin(table);
}

ExternalInputPlugin::~ExternalInputPlugin() = default;

void ExternalInputPlugin::initializeExternalInputPlugin(const INPUT_PLUGIN_TABLE* source)
{
    static constexpr const char* kPlace = "Plugin::ExternalInputPlugin::initializeExternalInputPlugin";
    if (source == nullptr) {
        throw System::makeException(kPlace, "input plugin table is null.");
    }
    // Everything below depends on this step: the flags are read from table, and the fallback label
    // from name.
    copyModuleTable(table, source, name, fileFilter, information, kPlace, label);
    if (label.empty()) {
        label = name;
    }
    flags = 0;
    if ((table.flag & INPUT_PLUGIN_FLAG_VIDEO) != 0) {
        flags |= ReadsVideo;
    }
    if ((table.flag & INPUT_PLUGIN_FLAG_AUDIO) != 0) {
        flags |= ReadsAudio;
    }
    // The dialog has no flag of its own in the table; the presence of the function decides, and
    // showSetting tests the same pointer.
    if (table.func_config != nullptr) {
        flags |= HasSetting;
    }
    System::Log::verboseW(kPlace, L"[%s] INPUT_PLUGIN_TABLE.flag=%d video=%d audio=%d", name.c_str(),
                          static_cast<int>(table.flag), (flags & ReadsVideo) != 0 ? 1 : 0,
                          (flags & ReadsAudio) != 0 ? 1 : 0);
}

// An empty result means that no lock is held, because the plug-in declares itself concurrent.
// Callers keep the result in a local, so the lock lasts to the end of their scope. The mutex is
// not recursive: a method that holds it must not call another one that locks. That is why readInfo
// takes no lock and relies on the one held by open.
std::optional<std::unique_lock<std::mutex>> ExternalInputPlugin::lock()
{
    if ((table.flag & INPUT_PLUGIN_FLAG_CONCURRENT) != 0) {
        return std::nullopt;
    }
    return std::unique_lock(mutex_);
}

std::shared_ptr<InputFile> ExternalInputPlugin::createInputFile(const std::wstring& path, std::int32_t track)
{
    auto file = std::make_shared<ExternalInputFile>(*this);
    // On failure the only reference is dropped and the destructor closes a handle that was already
    // obtained. It can take the plug-in lock for that because open has released it on return.
    if (!file->open(path, track)) {
        return nullptr;
    }
    return file;
}

void ExternalInputPlugin::showSetting(void* ownerWindow)
{
    if (table.func_config == nullptr) {
        return;
    }
    const auto config = table.func_config;
    const auto window = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(ownerWindow));
    // Null for a table handed over by a general plug-in, since no module is owned then.
    void* instance = library_ ? library_->handle() : nullptr;
    const auto held = lock();
    System::guardedCall([config, window, instance] { return config(window, instance); }, "table.func_config",
                        "Plugin::ExternalInputPlugin::showSetting", label.c_str());
}

ExternalInputPlugin::ExternalInputFile::ExternalInputFile(ExternalInputPlugin& owner) : owner_(owner) {}

ExternalInputPlugin::ExternalInputFile::~ExternalInputFile()
{
    // The handle is null when func_open failed or was never reached, so there is nothing to close.
    if (handle_ == nullptr) {
        return;
    }
    const auto close = owner_.table.func_close;
    INPUT_HANDLE handle = handle_;
    // A standard exception is logged here, because one that left the destructor would end the
    // program.
    try {
        const auto held = owner_.lock();
        System::guardedCall([close, handle] { return close(handle); }, "table.func_close",
                            "Plugin::ExternalInputPlugin::ExternalInputFile::~ExternalInputFile",
                            owner_.label.c_str());
    } catch (const std::exception& e) {
        System::Log::error("Plugin::ExternalInputPlugin::ExternalInputFile::~ExternalInputFile", "%s", e.what());
    }
}

std::int32_t ExternalInputPlugin::ExternalInputFile::pixelFormatOf(std::uint32_t compression, std::uint32_t bitCount)
{
    switch (compression) {
    // Compression 0 is told apart by depth: 24 gives 88, 32 gives 87, and other depths give 0. The
    // four-character codes below ignore bitCount.
    case 0: return bitCount == 24 ? 88 : bitCount == 32 ? 87 : 0;
    case Media::makeFourCc('Y', 'U', 'Y', '2'): return 107;
    case Media::makeFourCc('K', 'T', '6', '4'): return 11;
    case Media::makeFourCc('W', 'V', '6', '4'): return 10;
    case Media::makeFourCc('Z', 'R', '4', '8'): return 13;
    default: return 0;
    }
}

bool ExternalInputPlugin::ExternalInputFile::open(const std::wstring& path, std::int32_t track)
{
    const INPUT_PLUGIN_TABLE& table = owner_.table;
    const wchar_t* label = owner_.label.c_str();
    // Held through track selection and readInfo, so on a plug-in that is not concurrent no other
    // call can come between these steps.
    const auto held = owner_.lock();
    const std::u16string file = Media::toUtf16(path);
    const auto openFile = table.func_open;
    handle_ = System::guardedCall([openFile, &file] { return openFile(file.c_str()); }, "table.func_open", kOpenPlace,
                                  label);
    if (handle_ == nullptr) {
        return false;
    }
    if ((table.flag & INPUT_PLUGIN_FLAG_MULTI_TRACK) != 0) {
        flags |= MultiTrack;
        const auto setTrack = table.func_set_track;
        INPUT_HANDLE handle = handle_;
        const auto call = [&](std::int32_t type, std::int32_t index) {
            return System::guardedCall([setTrack, handle, type, index] { return setTrack(handle, type, index); },
                                       "table.func_set_track", kOpenPlace, label);
        };
        // Index -1 asks for the number of tracks of a type, 0 being video and 1 audio; the loop
        // below then uses real indices to select one.
        videoTrackCount = call(0, -1);
        audioTrackCount = call(1, -1);
        for (const auto& [type, count] : {std::pair{0, videoTrackCount}, std::pair{1, audioTrackCount}}) {
            if (count == 0) {
                continue;
            }
            // A request past the end takes the last track: with 2 tracks, a request for 5 selects
            // index 1. The plug-in confirms the choice by returning the same index, and another
            // answer makes the open fail.
            const std::int32_t index = std::min(count - 1, track);
            if (call(type, index) != index) {
                return false;
            }
        }
    }
    // Comes after the track selection, so the plug-in is asked for its description with the chosen
    // tracks already set.
    if (!readInfo()) {
        return false;
    }
    System::Log::verboseW("Plugin::ExternalInputPlugin::ExternalInputFile::open",
                          L"[%s] INPUT_INFO.flag=%d video=%d audio=%d multitrack=%d time2frame=%d",
                          owner_.name.c_str(), static_cast<int>(infoFlag_),
                          (flags & HasVideo) == 0 ? 0 : (flags & MultiTrack) == 0 ? 1 : static_cast<int>(videoTrackCount),
                          (flags & HasAudio) == 0 ? 0 : (flags & MultiTrack) == 0 ? 1 : static_cast<int>(audioTrackCount),
                          (flags & MultiTrack) != 0 ? 1 : 0, (flags & OwnTimeToFrame) != 0 ? 1 : 0);
    return true;
}

bool ExternalInputPlugin::ExternalInputFile::readInfo()
{
    // All three start zeroed, and a format is copied only when its flag is set and its pointer is
    // not null. The refusal of a declared stream without a format follows after the guarded call.
    INPUT_INFO info{};
    BITMAP_INFO_HEADER format{};
    WAVE_FORMAT audio{};
    const auto getInfo = owner_.table.func_info_get;
    INPUT_HANDLE handle = handle_;
    // The formats lie in the module's memory: they are copied inside the guard.
    const bool got = System::guardedCall(
        [getInfo, handle, &info, &format, &audio] {
            if (!getInfo(handle, &info)) {
                return false;
            }
            if ((info.flag & INPUT_INFO_FLAG_VIDEO) != 0 && info.format != nullptr) {
                std::memcpy(&format, info.format, sizeof(format));
            }
            if ((info.flag & INPUT_INFO_FLAG_AUDIO) != 0 && info.audio_format != nullptr) {
                std::memcpy(&audio, info.audio_format, sizeof(audio));
            }
            return true;
        },
        "table.func_info_get", kOpenPlace, owner_.label.c_str());
    if (!got) {
        return false;
    }
    infoFlag_ = info.flag;
    if ((info.flag & INPUT_INFO_FLAG_VIDEO) != 0) {
        // Outside the guard the pointer is only compared; the values come from the local copy.
        if (info.format == nullptr) {
            return false;
        }
        flags |= HasVideo;
        // Members are filled before they are checked. After a false return the object is only
        // partly valid, and createInputFile discards it.
        frameCount = info.n;
        rate = info.rate;
        scale = info.scale;
        width = format.width;
        height = format.height;
        pixelFormat = pixelFormatOf(format.compression, format.bit_count);
        // A rate, scale or side below 1 would divide by zero in every time conversion.
        if (rate < 1 || scale < 1 || !sidesAllowed(width, height)
            || !pictureAllowed(pixelFormat, std::uint32_t(width), std::uint32_t(height))) {
            return false;
        }
    }
    if ((info.flag & INPUT_INFO_FLAG_AUDIO) != 0) {
        if (info.audio_format == nullptr) {
            return false;
        }
        flags |= HasAudio;
        audioSampleCount = info.audio_n;
        audioFormatTag = audio.format_tag;
        // The cap keeps the signed value positive: 3000000000 becomes 2147483647, where a plain
        // cast would give a negative rate.
        sampleRate = static_cast<std::int32_t>(std::min<std::uint32_t>(audio.samples_per_sec, 0x7FFFFFFF));
        bitsPerSample = audio.bits_per_sample;
        channelCount = audio.channels;
        // Only tags 1 and 3 pass. The last test also assures readAudio of a size that is not zero
        // and can still be rounded up within 32 bits.
        if ((audioFormatTag != 1 && audioFormatTag != 3) || sampleRate < 1 || channelCount < 1
            || secondBytes(sampleRate, channelCount, bitsPerSample) == 0) {
            return false;
        }
    }
    if ((info.flag & INPUT_INFO_FLAG_TIME_TO_FRAME) != 0) {
        flags |= OwnTimeToFrame;
    }
    return true;
}

std::shared_ptr<Media::ImageBuffer> ExternalInputPlugin::ExternalInputFile::readVideo(std::int32_t frame)
{
    if ((flags & HasVideo) == 0 || Cache::videoInputBuffer == nullptr) {
        return nullptr;
    }
    Cache::WorkBuffer& shared = *Cache::videoInputBuffer;
    // The buffer's mutex is taken before the plug-in lock, here and in readAudio. Two reads that
    // took the same pair in opposite orders could wait for each other for ever.
    std::lock_guard bufferLock(shared.mutex);
    Media::BitmapInfoHeader header;
    // The same header serves twice: its biSizeImage sets the buffer size, and convertFrom later
    // reads the plug-in's bytes by it.
    Media::ImageBuffer::getBitmapInfoHeader(header, std::uint32_t(pixelFormat), std::uint32_t(width),
                                            std::uint32_t(height));
    shared.bytes.allocMemory(roundUp32(header.biSizeImage));
    const auto held = owner_.lock();
    const auto read = owner_.table.func_read_video;
    INPUT_HANDLE handle = handle_;
    void* bytes = shared.bytes.data;
    System::guardedCall([read, handle, frame, bytes] { return read(handle, frame, bytes); }, "table.func_read_video",
                        "Plugin::ExternalInputPlugin::ExternalInputFile::readVideo", owner_.label.c_str());
    auto image = Media::ImageBuffer::makeShared(std::uint32_t(pixelFormat), std::uint32_t(width),
                                                std::uint32_t(height), 0);
    // Converted while the buffer's mutex is still held, since the next read overwrites the same
    // bytes.
    image->convertFrom(header, shared.bytes.data);
    return image;
}

std::shared_ptr<Media::AudioBlockBuffer> ExternalInputPlugin::ExternalInputFile::readAudio(std::int32_t block)
{
    if ((flags & HasAudio) == 0 || Cache::audioInputBuffer == nullptr) {
        return nullptr;
    }
    Cache::WorkBuffer& shared = *Cache::audioInputBuffer;
    std::lock_guard bufferLock(shared.mutex);
    // The format travels with the bytes, because the returned block is built from this work buffer
    // alone. sampleCount equals the sample rate since a block is one second.
    shared.formatTag = static_cast<std::uint32_t>(audioFormatTag);
    shared.bitsPerSample = static_cast<std::uint32_t>(bitsPerSample);
    shared.channels = static_cast<std::uint32_t>(channelCount);
    shared.sampleCount = static_cast<std::uint32_t>(sampleRate);
    const std::uint64_t needed = secondBytes(sampleRate, channelCount, bitsPerSample);
    shared.bytes.allocMemory(roundUp32(needed));
    // The request is rounded up, but size is set to the exact amount: 44100 Hz with 2 channels of
    // 24 bits needs 264600 bytes, and 264608 are requested.
    shared.bytes.size = static_cast<std::uint32_t>(needed);
    // A short read leaves silence.
    std::memset(shared.bytes.data, 0, shared.bytes.capacity);
    const auto held = owner_.lock();
    const auto read = owner_.table.func_read_audio;
    INPUT_HANDLE handle = handle_;
    void* bytes = shared.bytes.data;
    // The start is the plug-in's 32-bit sample index; a block past it wraps as the table's type does.
    const auto start = static_cast<std::int32_t>(std::int64_t(block) * sampleRate);
    // Block 3 at 48000 Hz therefore starts at sample 144000 and asks for 48000 samples.
    const std::int32_t length = sampleRate;
    System::guardedCall([read, handle, start, length, bytes] { return read(handle, start, length, bytes); },
                        "table.func_read_audio", "Plugin::ExternalInputPlugin::ExternalInputFile::readAudio",
                        owner_.label.c_str());
    return std::make_shared<Media::AudioBlockBuffer>(shared);
}

std::int32_t ExternalInputPlugin::ExternalInputFile::timeToFrame(double seconds)
{
    // A file that does not announce its own conversion uses the base class's, without a plug-in
    // call or lock.
    if ((flags & OwnTimeToFrame) == 0) {
        return InputFile::timeToFrame(seconds);
    }
    const auto held = owner_.lock();
    const auto convert = owner_.table.func_time_to_frame;
    INPUT_HANDLE handle = handle_;
    return System::guardedCall([convert, handle, seconds] { return convert(handle, seconds); },
                               "table.func_time_to_frame", "Plugin::ExternalInputPlugin::ExternalInputFile::timeToFrame",
                               owner_.label.c_str());
}

}  // namespace Plugin
