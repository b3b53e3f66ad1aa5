/*
 * Turns a path value into an expanded path; the limit is tested on the text as stored, before
 * expansion, and a refused path comes back empty.
 */
#include "project/PathValue.h"

#include "core/FileName.h"
#include "core/Log.h"

namespace Edit {

std::wstring readPathValue(const System::IniFile::VALUE& value, const char* place)
{
    const std::wstring path = value.toString(L"");
    if (!System::FileName::fitsPathLimit(path)) {
        System::Log::warnW(place, L"invalid file path dropped. %s", value.getDescription().c_str());
        return std::wstring();
    }
    return System::FileName::expandedPath(path);
}

}  // namespace Edit
