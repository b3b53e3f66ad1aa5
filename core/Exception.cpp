/*
 * Turns failures into std::runtime_error values whose text is laid out in blocks, after logging
 * the same facts on one line. The HRESULT builders share hresultError and the structured-exception
 * ones share structured; log line and returned text are cut to length separately. Building an
 * error already writes the log entry, so a caller may drop the result just to log, and building it
 * twice logs twice. Only checkHResult throws the error itself; the other functions hand it back.
 */
#include "core/Exception.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/ErrorCode.h"

namespace System {

namespace {

constexpr std::size_t kMaxText = 1023;

std::string cut(std::string text)
{
    cutText(text, kMaxText);
    return text;
}

std::string hex8(std::int32_t value)
{
    char buffer[16];
    // %X needs an unsigned argument, so the value is cast with its bits kept: -2147467259 prints
    // as 0x80004005.
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<std::uint32_t>(value));
    return buffer;
}

std::string pointer16(const void* address)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(address));
    return buffer;
}

void logLine(const std::string& line)
{
    // The line goes in as an argument, not as the format, so a percent sign in a message or path
    // is printed as it is.
    Log::error("Exception", "%s", cut(line).c_str());
}

std::runtime_error hresultError(const char* call, const char* place, std::int32_t hresult,
                                const std::string& message)
{
    logLine(std::string(call) + "() failed in " + place + "() [" + message + "] (HRESULT: " + hex8(hresult) + ")");
    return std::runtime_error(cut(std::string(call) + "() failed.\n\n[Note]\nHRESULT: " + hex8(hresult) + "\n"
                                  + message + "\n\n[Place]\n" + place + "()"));
}

std::runtime_error structured(const char* call, const char* place, const StructuredExceptionInfo& info,
                              const std::string* plugin)
{
    // hex8 casts straight back to unsigned, so 0xC0000005 keeps its bits on the way through the
    // signed type.
    const std::string code = hex8(static_cast<std::int32_t>(info.code));
    const std::string address = pointer16(info.address);
    std::string line = std::string(call) + "() structured exception in " + place + "() [Code: " + code
                       + " Address: 0x" + address + " Module: " + info.module;
    if (plugin) {
        line += " Plugin: " + *plugin;
    }
    // The bracket opened before Code closes only here, after the optional plugin name.
    logLine(line + "]");
    std::string text = std::string(call) + "() structured exception\n\n[Note]\nCode: " + code + "\nAddress 0x"
                       + address + "\nModule: " + info.module + "\n\n[Place]\n" + place + "()";
    if (plugin) {
        text += "\n\n[Plugin]\n" + *plugin;
    }
    return std::runtime_error(cut(std::move(text)));
}

}  // namespace

std::runtime_error makeHResultException(const char* call, const char* place, std::int32_t hresult)
{
    return hresultError(call, place, hresult, Platform::Os::systemMessage(hresult));
}

void checkHResult(std::int32_t hresult, const char* call, const char* place)
{
    // Zero and positive values, such as S_FALSE (1), count as success.
    if (hresult < 0) {
        throw makeHResultException(call, place, hresult);
    }
}

std::runtime_error makeLastErrorException(const char* call, const char* place)
{
    // The errno behind the last failure gives the message, the code the HRESULT.
    return hresultError(call, place, Platform::Os::hresultFromWin32(Platform::Os::lastError()),
                        Platform::Os::lastErrorMessage());
}

std::runtime_error makeWin32Exception(const char* place, std::uint32_t code)
{
    // The code is the caller's, not the last error: File passes one for a short read or write,
    // where the call itself did not fail.
    const std::string message = Platform::Os::systemMessage(Platform::Os::hresultFromWin32(code));
    logLine(message + " in " + place + "()");
    return std::runtime_error(cut(message + "\n\n[Place]\n" + place + "()"));
}

std::runtime_error makeException(const char* place, const char* message, std::optional<std::string> note)
{
    // An empty note still counts as a note and gives an empty [Note] block; only nullopt leaves
    // the block out.
    if (note) {
        logLine(std::string(message) + " in " + place + "() [" + *note + "]");
        return std::runtime_error(
            cut(std::string(message) + "\n\n[Note]\n" + *note + "\n\n[Place]\n" + place + "()"));
    }
    logLine(std::string(message) + " in " + place + "()");
    return std::runtime_error(cut(std::string(message) + "\n\n[Place]\n" + place + "()"));
}

std::runtime_error makeException(const char* place, const char* message, const char* note)
{
    // A plain C string picks this overload, which keeps a null from reaching the std::string
    // constructor.
    if (note == nullptr) {
        return makeException(place, message, std::nullopt);
    }
    // The explicit optional selects the other overload; a bare note would call this one again
    // without end.
    return makeException(place, message, std::optional<std::string>(note));
}

std::runtime_error makeFormattedException(const char* place, const char* message, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring note = vformatWide(format, args);
    va_end(args);
    return makeException(place, message, toNarrowAnsi(note));
}

std::runtime_error makeStructuredException(const char* call, const char* place, const StructuredExceptionInfo& info)
{
    return structured(call, place, info, nullptr);
}

std::runtime_error makePluginStructuredException(const char* call, const char* place,
                                                 const StructuredExceptionInfo& info, const wchar_t* plugin)
{
    // plugin must not be null, since a std::wstring is built from it.
    const std::string name = toNarrowAnsi(std::wstring(plugin));
    return structured(call, place, info, &name);
}

std::runtime_error makeModuleStructuredException(const char* call, const char* place,
                                                 const StructuredExceptionInfo& info, const void* addressInModule)
{
    const std::string name = Platform::Os::moduleFileNameOf(addressInModule);
    return structured(call, place, info, &name);
}

std::runtime_error makeCreateDirectoryException(std::uint32_t code)
{
    return makeHResultException("SHCreateDirectory", "System::File::createDirectory",
                                Platform::Os::hresultFromWin32(code));
}

}  // namespace System
