/*
 * Carries a file failure together with its path and system code, so a message box can show a text
 * in the interface's language while what() keeps the plain one. File::open and
 * makeFileWriteException build the error, and describeError later picks userText for it.
 */
#include "core/FileError.h"

#include <utility>

#include "core/Exception.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "platform/os/ErrorCode.h"
#include "platform/os/Locale.h"

namespace System {

// what() stays the text of raised; nothing is logged here.
FileError::FileError(const std::runtime_error& raised, std::wstring path, std::int32_t hresult, bool write)
    : std::runtime_error(raised), path(std::move(path)), hresult(hresult), write(write)
{
}

std::wstring FileError::userText() const
{
    const wchar_t* lead = write ? L"ファイルに書き込めませんでした" : L"ファイルを開けませんでした";
    // The system's reason in Japanese while the interface speaks it; under a language file the
    // system's own text.
    const std::string reason = Translate::TranslateService::isActive()
                                   ? Platform::Os::systemMessage(hresult)
                                   : Platform::Os::systemMessageIn(hresult, "ja_JP.UTF-8");
    return Translate::TranslateService::translateMessage(lead) + L"\n\n" + path + L"\n\n" + utf8ToWide(reason);
}

FileError makeFileWriteException(const char* call, const char* place, std::int32_t hresult, const std::wstring& path)
{
    return FileError(makeHResultException(call, place, hresult), path, hresult, true);
}

std::wstring describeError(const std::exception& error)
{
    // The cast finds a FileError only if the error was caught by reference; catching by value
    // slices it.
    if (const auto* file = dynamic_cast<const FileError*>(&error)) {
        return file->userText();
    }
    return toWideAnsi(error.what());
}

}  // namespace System
