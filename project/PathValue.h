#pragma once

#include <string>

#include "core/IniFile.h"

namespace Edit {

// The expanded path of a file's path value. A path no file system takes is
// dropped with a warning naming the key, as other bad values are.
std::wstring readPathValue(const System::IniFile::VALUE& value, const char* place);

}  // namespace Edit
