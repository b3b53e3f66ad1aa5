#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace System {

// A file that did not open or could not be written. Its text is the usual one, logged beside
// it; a box shows userText instead: the path and the system's reason in the interface's
// language.
class FileError : public std::runtime_error {
public:
    FileError(const std::runtime_error& raised, std::wstring path, std::int32_t hresult, bool write);
    std::wstring userText() const;

    const std::wstring path;
    const std::int32_t hresult;
    const bool write;
};

// makeHResultException's log line and text, for a write of that file.
FileError makeFileWriteException(const char* call, const char* place, std::int32_t hresult,
                                 const std::wstring& path);
// The text a box shows for an error: a file error's userText, else the error's own text.
std::wstring describeError(const std::exception& error);

}  // namespace System
