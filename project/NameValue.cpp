/*
 * Reading shortens an overlong name and goes on, while the savability test only reports one and
 * changes nothing.
 */
#include "project/NameValue.h"

#include "core/Log.h"

namespace Edit {

std::wstring readNameValue(const System::IniFile::VALUE& value, const char* place)
{
    std::wstring name = value.toString(L"");
    // Exactly 32767 characters pass uncut; a name of 32768 loses its last one.
    if (name.size() > kNameLengthLimit) {
        System::Log::warnW(place, L"name cut to %d characters. %s", static_cast<int>(kNameLengthLimit),
                           value.getDescription().c_str());
        name.resize(kNameLengthLimit);
    }
    return name;
}

bool isSavableName(const std::wstring& name)
{
    return name.size() <= kNameLengthLimit && name.find_first_of(L"\r\n") == std::wstring::npos;
}

}  // namespace Edit
