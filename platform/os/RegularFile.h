#pragma once

#include <filesystem>

namespace Platform::Os {

// Opens an existing regular file for reading. Anything else named so (a FIFO, a
// device, a folder) fails as a missing file at once, without waiting for a writer.
// The descriptor, or -1 with the thread's last error (ErrorCode.h) set.
int openRegularFile(const std::filesystem::path& path);

}  // namespace Platform::Os
