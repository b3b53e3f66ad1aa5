#pragma once

#include <string>

namespace Platform::Os {

// A shared library opened privately (RTLD_NOW | RTLD_LOCAL), so that two
// libraries exporting the same names can live in one process.
using LibraryHandle = void*;

// Opens a library by its bare soname; the loader's search path applies and the
// current folder is never searched. A name holding "/" is refused. Null on
// failure, with last error 126 and the loader's text.
LibraryHandle openLibrary(const std::string& soname);
// Opens a plug-in file by its full path, so that no search path picks another
// file. A relative path is refused. Null on failure, as openLibrary.
LibraryHandle openLibraryFile(const std::string& path);
// Null when the library lacks the name, with last error 127 and the loader's text.
void* librarySymbol(LibraryHandle library, const char* name);
// False on failure, with the last error set.
bool closeLibrary(LibraryHandle library);
// Whether both addresses lie in one loaded library (or both in the program).
bool sameLibrary(const void* first, const void* second);

}  // namespace Platform::Os
