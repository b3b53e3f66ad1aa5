#include "core/Log.h"

#include <cstdarg>
#include <string>

#include "core/Text.h"

namespace System::Log {

const Type VERBOSE{"VERBOSE", 1, 0x808080};
const Type INFO{"INFO", 2, 0x000000};
const Type SCRIPT{"SCRIPT", 2, 0x0000C0};
const Type PLUGIN{"PLUGIN", 2, 0x008000};
const Type WARN{"WARN", 3, 0xC08000};
const Type ERROR{"ERROR", 4, 0xC00000};

Handler handler = discardLine;

void discardLine(const Type*, const char*, const char*) {}

namespace {

// Formatting is skipped while nothing listens, so logging then allocates nothing.
bool discarding()
{
    using Function = void (*)(const Type*, const char*, const char*);
    const Function* target = handler.target<Function>();
    return !handler || (target != nullptr && *target == &discardLine);
}

void line(const Type* type, const char* source, const char* format, va_list args)
{
    if (discarding()) {
        return;
    }
    const std::string message = vformatNarrow(format, args);
    handler(type, source, message.c_str());
}

void line(const Type* type, const char* source, const wchar_t* format, va_list args)
{
    if (discarding()) {
        return;
    }
    const std::string message = toNarrowAnsi(vformatWide(format, args));
    handler(type, source, message.c_str());
}

template <typename Char>
void scriptLine(const wchar_t* name, const Char* format, va_list args)
{
    if (discarding()) {
        return;
    }
    std::string source;
    toNarrowAnsi(source, name);
    line(&SCRIPT, source.c_str(), format, args);
}

}  // namespace

#define QV_NARROW_FRONT_END(function, type)                               \
    void function(const char* source, const char* format, ...)           \
    {                                                                     \
        va_list args;                                                     \
        va_start(args, format);                                           \
        line(&type, source, format, args);                                \
        va_end(args);                                                     \
    }                                                                     \
    void function##W(const char* source, const wchar_t* format, ...)     \
    {                                                                     \
        va_list args;                                                     \
        va_start(args, format);                                           \
        line(&type, source, format, args);                                \
        va_end(args);                                                     \
    }

QV_NARROW_FRONT_END(verbose, VERBOSE)
QV_NARROW_FRONT_END(info, INFO)
QV_NARROW_FRONT_END(warn, WARN)
QV_NARROW_FRONT_END(error, ERROR)

#undef QV_NARROW_FRONT_END

void script(const wchar_t* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    scriptLine(name, format, args);
    va_end(args);
}

void scriptW(const wchar_t* name, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    scriptLine(name, format, args);
    va_end(args);
}

void write(const Type* type, const wchar_t* source, const wchar_t* message)
{
    if (discarding()) {
        return;
    }
    std::string narrowSource;
    std::string narrowMessage;
    toNarrowAnsi(narrowSource, source);
    toNarrowAnsi(narrowMessage, message);
    handler(type, narrowSource.c_str(), narrowMessage.c_str());
}

}  // namespace System::Log
