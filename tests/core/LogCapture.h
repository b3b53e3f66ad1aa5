#pragma once

#include <string>
#include <vector>

#include "core/Log.h"

// Installs a handler that keeps every line; puts the discarding handler back when destroyed.
class LogCapture {
public:
    struct Line {
        const System::Log::Type* type;
        std::string source;
        std::string message;
    };

    LogCapture()
    {
        System::Log::handler = [this](const System::Log::Type* type, const char* source, const char* message) {
            lines.push_back({type, source, message});
        };
    }
    ~LogCapture() { System::Log::handler = System::Log::discardLine; }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines;
};
