#pragma once

namespace TestSupport {

// Whether this run selects a case defined in the source file (as __FILE__ names it).
// Set-up that a file once did for its whole program keeps to that file's cases now
// that the files of a folder share one program.
bool runsCaseOf(const char* file);

}  // namespace TestSupport
