#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Shell {

// A zip archive opened read-only.
class ZipArchive {
public:
    struct Member {
        std::uint64_t index = 0;
        // UTF-8 when the stored bytes are valid UTF-8, else read as CP932; "/" and
        // "\" are left as stored.
        std::wstring name;
        std::uint64_t size = 0;
        // The stored name ends in a separator.
        bool folder = false;
        // Made on a Unix system as something other than a file or a folder (a
        // symbolic link above all), by the type in its external attributes.
        bool special = false;
    };

    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False with the library's text when the file is no archive it can read, and
    // with "too many entries" when its central directory lists more than the limit,
    // folders included; nothing of such an archive is listed or checked further.
    bool open(const std::filesystem::path& path, std::string& errorText,
              std::uint64_t entryLimit = UINT64_MAX);
    // In the order of the central directory.
    const std::vector<Member>& members() const { return members_; }
    // Hands the member's bytes to the sink block by block; the sink returns false to
    // stop, which fails the read. False with a text on any failure, a damaged member included.
    bool read(std::uint64_t index, const std::function<bool(const char* data, std::size_t size)>& sink,
              std::string& errorText) const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::vector<Member> members_;
};

}  // namespace Platform::Shell
