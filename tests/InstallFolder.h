#pragma once

#include <filesystem>
#include <initializer_list>

namespace TestSupport {

// "install" under the test's temporary folder, with a "data" folder and the named files the
// build ships copied beside it, made the program folder of the path variables. The caller puts
// the variables back with System::FileName::resetVariableList().
std::filesystem::path makeInstallFolder(std::initializer_list<const char*> shippedFiles);

}  // namespace TestSupport
