/*
 * Lists and reads the members of a zip file through libzip. Opening takes two passes: a plain one
 * that only counts entries against the limit, then a consistency-checked one whose handle is kept
 * and whose entries fill the member list. Reading takes the index stored in a member, because
 * skipped entries can make list positions differ from archive indices. Each open first drops the
 * previous handle and list, so a failed one leaves the object closed and empty.
 */
#include "platform/shell/zip/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <array>

#include "platform/os/Cp932.h"
#include "platform/os/Utf8.h"

namespace Platform::Shell {

struct ZipArchive::Handle {
    zip_t* archive = nullptr;
    ~Handle()
    {
        if (archive != nullptr) {
            // Discarding closes the archive without writing anything back.
            zip_discard(archive);
        }
    }
};

namespace {

std::wstring decodeName(const char* raw)
{
    const std::string_view bytes(raw);
    return Os::isValidUtf8(bytes) ? Os::decodeUtf8(bytes) : Os::decodeCp932(bytes.data(), bytes.size());
}

std::string openError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    // The text belongs to the error object, so it had to be copied before this call releases it.
    zip_error_fini(&error);
    return text;
}

}  // namespace

ZipArchive::ZipArchive() = default;
// Defined here because unique_ptr can only delete Handle where the type is complete.
ZipArchive::~ZipArchive() = default;

bool ZipArchive::open(const std::filesystem::path& path, std::string& errorText, std::uint64_t entryLimit)
{
    handle_.reset();
    members_.clear();
    int code = 0;
    // Counted first from the central directory alone: the consistency check reads
    // every entry's local header, seconds for a few hundred thousand of them.
    zip_t* counted = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (counted == nullptr) {
        errorText = openError(code);
        return false;
    }
    // A negative count would turn into a huge unsigned one in the cast, so it is raised to 0
    // first.
    const auto entries = static_cast<std::uint64_t>(std::max<zip_int64_t>(zip_get_num_entries(counted, 0), 0));
    zip_discard(counted);
    if (entries > entryLimit) {
        errorText = "too many entries: " + std::to_string(entries) + ", at most " + std::to_string(entryLimit);
        return false;
    }
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        errorText = openError(code);
        return false;
    }
    handle_ = std::make_unique<Handle>();
    handle_->archive = archive;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The raw flag keeps libzip from converting the name, so decodeName sees the stored bytes.
        const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        if (raw == nullptr || zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0
            || (stat.valid & ZIP_STAT_SIZE) == 0) {
            // An entry without a readable name or a known size is left out of the list; the open
            // still succeeds.
            continue;
        }
        Member member;
        member.index = index;
        member.name = decodeName(raw);
        member.size = stat.size;
        const std::string_view bytes(raw);
        member.folder = !bytes.empty() && (bytes.back() == '/' || bytes.back() == '\\');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            // Unix systems keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, whose
            // type bits 0xA000 mean a symbolic link. Type 0 states nothing and counts as ordinary.
            const mode_t type = (attributes >> 16) & S_IFMT;
            member.special = type != 0 && type != S_IFREG && type != S_IFDIR;
        }
        members_.push_back(std::move(member));
    }
    return true;
}

// Blocks already handed over are not taken back when a later one fails. A wrong CRC shows only at
// the end of the data, so a caller has to wait for the result before relying on what the sink
// received.
bool ZipArchive::read(std::uint64_t index, const std::function<bool(const char* data, std::size_t size)>& sink,
                      std::string& errorText) const
{
    if (!handle_) {
        errorText = "archive not open";
        return false;
    }
    zip_file_t* file = zip_fopen_index(handle_->archive, index, 0);
    if (file == nullptr) {
        errorText = zip_strerror(handle_->archive);
        return false;
    }
    std::array<char, 1 << 16> block;
    bool done = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, block.data(), block.size());
        if (got < 0) {
            // The library checks the sizes and the CRC of what it inflates.
            errorText = zip_file_strerror(file);
            done = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!sink(block.data(), static_cast<std::size_t>(got))) {
            errorText = "read stopped";
            done = false;
            break;
        }
    }
    zip_fclose(file);
    return done;
}

}  // namespace Platform::Shell
