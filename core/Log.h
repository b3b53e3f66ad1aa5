#pragma once

#include <cstdint>
#include <functional>

namespace System::Log {

// One message type; compared by identity (the log view keeps pointers to them).
struct Type {
    const char* name;
    std::int32_t level;
    std::uint32_t color;
};

extern const Type VERBOSE;
extern const Type INFO;
extern const Type SCRIPT;
extern const Type PLUGIN;
extern const Type WARN;
extern const Type ERROR;

// Receives every message: type, source, message (narrow, the C locale's encoding).
using Handler = std::function<void(const Type* type, const char* source, const char* message)>;

void discardLine(const Type* type, const char* source, const char* message);

// The process-wide handler, read by every thread that logs. Assigning waits
// until no thread is inside the previous handler, so its owner may go away
// once it has put another in place. A handler never assigns from inside itself.
class HandlerSlot {
public:
    HandlerSlot() = default;
    HandlerSlot(const HandlerSlot&) = delete;
    HandlerSlot& operator=(const HandlerSlot&) = delete;

    HandlerSlot& operator=(Handler next);
    // A copy of the current handler (discardLine while nothing listens).
    operator Handler() const;
    // Lines are dropped unformatted while this holds.
    bool discarding() const;
    void call(const Type* type, const char* source, const char* message) const;
};

// discardLine until the logger installs its sink.
extern HandlerSlot handler;

// Front ends: format into at most 1023 characters and hand the line to the handler.
void verbose(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
void verboseW(const char* source, const wchar_t* format, ...);
void info(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
void infoW(const char* source, const wchar_t* format, ...);
void warn(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
void warnW(const char* source, const wchar_t* format, ...);
void error(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
void errorW(const char* source, const wchar_t* format, ...);
void script(const wchar_t* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
void scriptW(const wchar_t* name, const wchar_t* format, ...);
void write(const Type* type, const wchar_t* source, const wchar_t* message);

}  // namespace System::Log
