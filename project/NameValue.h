#pragma once

#include <cstddef>
#include <string>

#include "core/IniFile.h"

namespace Edit {

// The most characters of an object, layer or scene name: as many as the box
// that renames one takes.
constexpr std::size_t kNameLengthLimit = 32767;

// A name value; a longer one is cut to the limit, with a warning naming the key.
std::wstring readNameValue(const System::IniFile::VALUE& value, const char* place);

// A name the project file holds and reads back as it was set: within the limit and
// without a line break, which would fail every save of the project.
bool isSavableName(const std::wstring& name);

}  // namespace Edit
