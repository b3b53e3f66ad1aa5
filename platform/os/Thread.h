#pragma once

#include <string>

namespace Platform::Os {

// Names the calling thread for the system's tools; the name is cut to its first 15 bytes.
void setCurrentThreadName(const std::string& name);
std::string currentThreadName();

// The calling thread's nice value (per thread on Linux). False with the last error set when refused.
bool setCurrentThreadNice(int nice);
int currentThreadNice();

}  // namespace Platform::Os
