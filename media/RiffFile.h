#pragma once

#include <cstdint>

namespace System {
class File;
}

namespace Media {

// The chunk walk of RIFF files (AVI, WAV) over an open file.
class RiffFile {
public:
    // Data start (after the header, or after the list type of a "LIST"), the
    // position of the next child to examine, and the data size (a list's without its type).
    struct Chunk {
        std::uint64_t start = 0;
        std::uint64_t cursor = 0;
        std::uint32_t size = 0;

        bool contains(std::uint64_t position) const { return start <= position && position < start + size; }
    };

    explicit RiffFile(System::File& file) : file_(file) {}

    // The first 12 bytes must be "RIFF", else raises "invalid RIFF file.";
    // false when the form type differs.
    bool getRiffChunk(std::uint32_t formType, Chunk& riff);
    // The next child from the parent's cursor whose code, or list type for a
    // "LIST", is `code`; the cursor moves past every chunk examined.
    bool findChunk(Chunk& parent, std::uint32_t code, Chunk& found);

private:
    System::File& file_;
};

}  // namespace Media
