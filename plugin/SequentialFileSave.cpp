#include "plugin/SequentialFileSave.h"

#include <cwctype>
#include <filesystem>

#include "core/FileName.h"
#include "platform/os/PosixFile.h"

namespace Plugin {

std::wstring SequentialFileSave::Names::pathOf(std::int32_t index) const
{
    std::wstring number = std::to_wstring(index);
    if (number.size() < std::size_t(digits)) {
        number.insert(0, std::size_t(digits) - number.size(), L'0');
    }
    return base + number + L"." + extension;
}

std::optional<SequentialFileSave::Names> SequentialFileSave::makeNames(const std::wstring& chosenPath,
                                                                       std::int32_t frameCount)
{
    const std::wstring path = System::FileName::expandedPath(chosenPath);
    const std::size_t separator = path.find_last_of(L"/\\");
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) {
        return std::nullopt;
    }
    Names names;
    names.extension = path.substr(dot + 1);
    std::wstring lower = names.extension;
    for (wchar_t& c : lower) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    if (lower == L"png") {
        names.kind = 1;
    } else if (lower == L"jpg") {
        names.kind = 2;
    } else {
        return std::nullopt;
    }
    names.base = path.substr(0, dot);
    // One digit more per power of ten; an empty or reversed range still names files with one.
    for (std::int64_t limit = 10; limit <= frameCount; limit *= 10) {
        ++names.digits;
    }
    return names;
}

std::int32_t SequentialFileSave::findFirstExisting(const Names& names, std::int32_t frameCount)
{
    for (std::int32_t i = 0; i < frameCount; ++i) {
        std::error_code error;
        if (std::filesystem::exists(Platform::Os::toFileSystemPath(names.pathOf(i)), error)) {
            return i;
        }
    }
    return -1;
}

}  // namespace Plugin
