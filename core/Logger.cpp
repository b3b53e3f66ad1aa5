/*
 * Stamps each log line with the local time and sends it to standard error, the view list and a
 * rotating log file, each behind its own threshold. The constructor loads the settings, publishes
 * the logger and then installs forwardLine as the handler; the destructor goes the other way. One
 * mutex covers all three sinks, so lines from several threads do not mix. An exception from the
 * view list or the file costs the line and does not reach the caller.
 */
#include "core/Logger.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/ColorF.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/os/PosixFile.h"

namespace System {

namespace {

// The logger whose sink is installed; the handler forwards to it.
std::atomic<Logger*> installed{nullptr};

// Set while this thread runs the sink: a line logged from inside it (the file
// layer reporting a failure, say) is dropped instead of locking again.
thread_local bool insideSink = false;

// Parallel to kColorKeys and to the logger's colors: one index serves all three, so a change of
// order must be made in both tables.
const Log::Type* const kTypes[6] = {&Log::VERBOSE, &Log::INFO, &Log::SCRIPT, &Log::PLUGIN, &Log::WARN, &Log::ERROR};
const char* const kColorKeys[6] = {"LogVerbose", "LogInfo", "LogScript", "LogPlugin", "LogWarn", "LogError"};

int typeIndex(const Log::Type* type)
{
    for (int i = 0; i < 6; ++i) {
        if (kTypes[i] == type) {
            return i;
        }
    }
    return -1;
}

void forwardLine(const Log::Type* type, const char* source, const char* message)
{
    if (Logger* logger = installed.load(std::memory_order_acquire)) {
        logger->writeLine(type, source, message);
    }
}

// For example, 0.5 gives 127.5, rounded to 128, and 1.2 gives 306, clamped to 255.
std::uint8_t channel(float value)
{
    const long rounded = std::lround(value * 255.0f);
    return static_cast<std::uint8_t>(std::clamp(rounded, 0L, 255L));
}

}  // namespace

std::uint32_t toRGB(float red, float green, float blue)
{
    return (static_cast<std::uint32_t>(channel(red)) << 16) | (static_cast<std::uint32_t>(channel(green)) << 8)
           | channel(blue);
}

Logger::Logger()
{
    storage = std::make_unique<Config::SectionStorage>(section, Setting::getUserSettingStore());
    for (int i = 0; i < 6; ++i) {
        colors[i] = kTypes[i]->color;
    }
    if (auto* settings = Singleton<Setting::SettingService>::getInstance()) {
        for (int i = 0; i < 6; ++i) {
            // White is the default handed to the conversion, and alpha is dropped.
            const Media::ColorF color = settings->color.getValue(kColorKeys[i]).toRGBA(Media::ColorF{1, 1, 1, 1});
            colors[i] = toRGB(color.r, color.g, color.b);
        }
    }
    // Published before the handler is switched: a line arriving in between would find no logger
    // and be lost.
    installed.store(this, std::memory_order_release);
    Log::handler = forwardLine;
    if (auto* settings = Singleton<Setting::SettingService>::getInstance()) {
        // Held lines pass the same thresholds as new ones and are stamped with the time of this
        // replay.
        for (const auto& held : settings->system.heldLines) {
            writeLine(held.type, held.source.c_str(), held.message.c_str());
        }
        settings->system.heldLines.clear();
    }
}

Logger::~Logger()
{
    // Returns once no thread is inside the sink any more.
    Log::handler = Log::discardLine;
    installed.store(nullptr, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(mutex);
        viewList.clear();
        if (file) {
            try {
                file->close();
            } catch (...) {
                // The last lines may be lost; nothing is left to report them to.
            }
            file.reset();
        }
    }
    // Released after the handler is gone, so a line logged while the settings are saved is
    // discarded.
    storage.reset();
}

std::uint32_t Logger::getColor(const Log::Type* type) const
{
    const int index = typeIndex(type);
    return index < 0 ? type->color : colors[index];
}

void Logger::writeLine(const Log::Type* type, const char* source, const char* message)
{
    if (insideSink) {
        return;
    }
    // The mutex is not recursive, so a thread that holds it through getMutex() must not log:
    // insideSink is not set there and this line would lock again.
    std::lock_guard<std::mutex> lock(mutex);
    insideSink = true;

    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char line[1024];
    std::snprintf(line, sizeof(line), "[%02d/%02d %02d:%02d:%02d] [%s] [%s] %s\n", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, type->name, source, message);

    // A threshold of 0 turns a sink off. Of the built-in types, the defaults let the view (2) take
    // all but VERBOSE, the file (4) take ERROR alone and standard error (0) take nothing.
    if (debuggerLogLevel > 0 && type->level >= debuggerLogLevel) {
        std::fputs(line, stderr);
    }
    try {
        if (viewLogLevel > 0 && type->level >= viewLogLevel) {
            pushViewLines(type, line);
        }
        if (fileLogLevel > 0 && type->level >= fileLogLevel) {
            writeFile(line);
        }
    } catch (...) {
        // A failing sink drops the line; logging never fails its caller.
    }
    insideSink = false;
}

// A text of two lines becomes two entries with the second in front; empty pieces, such as the one
// between a carriage return and its line feed, add nothing.
void Logger::pushViewLines(const Log::Type* type, const char* line)
{
    const char* p = line;
    while (*p != '\0') {
        const std::size_t length = std::strcspn(p, "\r\n");
        if (length > 0) {
            viewList.push_front({type, std::string(p, length)});
            lineCounter.fetch_add(1, std::memory_order_relaxed);
        }
        p += length;
        if (*p != '\0') {
            ++p;
        }
    }
    // The oldest entries sit at the back and go first; a negative maximum counts as 0 and empties
    // the list.
    while (viewList.size() > static_cast<std::size_t>(std::max(maxViewLine, 0))) {
        viewList.pop_back();
    }
}

void Logger::writeFile(const char* line)
{
    const std::size_t length = std::strlen(line);
    // KiB to bytes: 16384 gives 16777216. The value is widened before the shift, which could
    // overflow 32 bits. The minimum of 1 KiB lets a line, at most 1023 bytes long, fit into a new
    // file.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::max(maxFileSize, 1)) << 10;
    if (!file || fileBytes + length > limit) {
        // Names count milliseconds: within the same one the current file goes on.
        std::wstring path = FileName::makeTimestampedName(L"%Log%/", L"quelmo2", L"log");
        if (!file || path != filePath) {
            // Opened before the old file is closed: if opening throws, the old file, its path and
            // its count stay in place and the next line tries again.
            auto opened = std::make_unique<File>();
            opened->open(path, File::WRITE_SHARED);
            if (file) {
                file->close();
            }
            file = std::move(opened);
            filePath = std::move(path);
            fileBytes = 0;
            deleteOldLogFiles();
        }
    }
    file->write(line, static_cast<std::uint32_t>(length));
    fileBytes += length;
}

void Logger::deleteOldLogFiles()
{
    const std::vector<File::Entry> entries = File::findFiles(FileName::expandedPath(L"%Log%/*.log"), std::wstring(L"%Log%"));
    std::vector<std::wstring> paths;
    for (const auto& entry : entries) {
        paths.push_back(entry.path);
    }
    // The time stamp in the names makes the greatest name the newest file.
    std::sort(paths.begin(), paths.end(), std::greater<>());
    // With 5 to keep and 7 files found, indices 5 and 6 are removed; a file that cannot be removed
    // is left there without an error.
    const std::size_t keep = static_cast<std::size_t>(std::max(maxFileNum, 0));
    for (std::size_t i = keep; i < paths.size(); ++i) {
        std::error_code ignored;
        std::filesystem::remove(Platform::Os::toFileSystemPath(paths[i]), ignored);
    }
}

}  // namespace System
