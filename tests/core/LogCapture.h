#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"

// Keeps every line logged while it lives, from any thread; puts the previous
// handler back when destroyed.
class LogCapture {
public:
    struct Line {
        const System::Log::Type* type;
        std::string source;
        std::string message;

        std::string text(const char* separator) const
        {
            return type->name + (separator + source) + separator + message;
        }
    };

    LogCapture() : saved_(System::Log::handler)
    {
        System::Log::handler = [this](const System::Log::Type* type, const char* source, const char* message) {
            std::lock_guard lock(mutex_);
            lines.push_back({type, source, message});
        };
    }
    ~LogCapture() { System::Log::handler = saved_; }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy taken under the lock, while other threads may still log.
    std::vector<Line> snapshot() const
    {
        std::lock_guard lock(mutex_);
        return lines;
    }
    // Each line as "TYPE<separator>source<separator>message".
    std::vector<std::string> texts(const char* separator = "|") const
    {
        std::vector<std::string> result;
        for (const auto& line : snapshot()) {
            result.push_back(line.text(separator));
        }
        return result;
    }
    // How many lines read exactly so.
    long count(const std::string& text, const char* separator = "|") const
    {
        const auto all = texts(separator);
        return std::count(all.begin(), all.end(), text);
    }
    bool contains(const std::string& part, const char* separator = "|") const
    {
        const auto all = texts(separator);
        return std::any_of(all.begin(), all.end(),
                           [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    std::vector<Line> lines;

private:
    mutable std::mutex mutex_;
    System::Log::Handler saved_;
};
