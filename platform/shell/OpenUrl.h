#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace Platform::Shell {

// The file:// address of a local folder or file.
std::string fileUrl(const std::filesystem::path& path);

// Hands the address to the desktop's handler; nothing is built into a command
// line. The result is the handler's answer, which callers may ignore.
bool openUrl(const std::string& url);

using OpenUrlSink = std::function<bool(const std::string& url)>;
// Replaces where addresses go (tests record them); an empty sink restores the desktop.
void setOpenUrlSink(OpenUrlSink sink);

}  // namespace Platform::Shell
