#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "core/Config.h"
#include "core/Log.h"

namespace System {

class File;

// Red, green and blue in 0..1 packed as 0xRRGGBB, each rounded and clamped to 0..255.
std::uint32_t toRGB(float red, float green, float blue);

// The process-wide log handler: fans every line out to the debugger output
// (standard error), the view list of the log panel and a log file in %Log%,
// each above its own threshold of the "Logger" section.
class Logger {
public:
    struct ViewLine {
        const Log::Type* type;
        std::string text;
    };

    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The installed sink. A line logged from inside the sink on the same thread is dropped.
    void writeLine(const Log::Type* type, const char* source, const char* message);

    // The log panel reads and clears the view list only while holding the mutex.
    std::mutex& getMutex() { return mutex; }
    std::deque<ViewLine>& getViewList() { return viewList; }  // newest first
    // Read without the mutex: a change missed here shows at the panel's next look.
    std::uint32_t getLineCounter() const { return lineCounter.load(std::memory_order_relaxed); }
    // A message type's colour from the style settings (its built-in colour without them).
    std::uint32_t getColor(const Log::Type* type) const;

    // Section "Logger"; the log settings dialog changes the values while the program runs.
    Config::Section section{"Logger"};
    std::int32_t maxViewLine = 0;
    Config::Int maxViewLineParameter{section, "MaxViewLine", maxViewLine, 200};
    std::int32_t maxFileNum = 0;
    Config::Int maxFileNumParameter{section, "MaxFileNum", maxFileNum, 5};
    // A log file grows to this many KiB; then the next one starts.
    std::int32_t maxFileSize = 0;
    Config::Int maxFileSizeParameter{section, "MaxFileSize", maxFileSize, 16384};
    std::int32_t viewLogLevel = 0;
    Config::Int viewLogLevelParameter{section, "ViewLogLevel", viewLogLevel, 2};
    std::int32_t fileLogLevel = 0;
    Config::Int fileLogLevelParameter{section, "FileLogLevel", fileLogLevel, 4};
    std::int32_t debuggerLogLevel = 0;
    Config::Int debuggerLogLevelParameter{section, "DebuggerLogLevel", debuggerLogLevel, 0};

private:
    void pushViewLines(const Log::Type* type, const char* line);
    void writeFile(const char* line);
    void deleteOldLogFiles();

    // Destroyed first: saves "Logger" into the user settings store.
    std::unique_ptr<Config::SectionStorage> storage;
    std::mutex mutex;
    std::deque<ViewLine> viewList;
    std::atomic<std::uint32_t> lineCounter{1};
    std::unique_ptr<File> file;
    std::wstring filePath;
    std::uint64_t fileBytes = 0;
    std::uint32_t colors[6] = {};
};

}  // namespace System
