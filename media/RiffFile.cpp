/*
 * Walks RIFF chunks by seeking and reading headers, without loading their data. getRiffChunk
 * checks the file header and fills the outermost chunk; findChunk then searches its children, and
 * a list it finds can be the parent of the next search. Progress lives in each chunk's cursor, so
 * searches run forward only.
 */
#include "media/RiffFile.h"

#include "core/Exception.h"
#include "core/File.h"
#include "media/ImageBuffer.h"

namespace Media {

namespace {

constexpr std::uint32_t kRiff = makeFourCc('R', 'I', 'F', 'F');
constexpr std::uint32_t kList = makeFourCc('L', 'I', 'S', 'T');

}  // namespace

bool RiffFile::getRiffChunk(std::uint32_t formType, Chunk& riff)
{
    std::uint32_t header[3] = {};
    file_.seek(0, System::File::Origin::Begin);
    file_.readBlock(header, sizeof(header));
    if (header[0] != kRiff) {
        throw System::makeException("Media::RiffFile::getRiffChunk", "invalid RIFF file.");
    }
    if (header[2] != formType) {
        return false;
    }
    riff.start = 12;
    riff.cursor = 12;
    // The stored size counts the 4-byte form type already read: 100 gives 96 bytes of data from
    // position 12.
    riff.size = header[1] < 4 ? 0 : header[1] - 4;
    return true;
}

bool RiffFile::findChunk(Chunk& parent, std::uint32_t code, Chunk& found)
{
    while (parent.contains(parent.cursor)) {
        const std::uint64_t position = parent.cursor;
        std::uint32_t header[2] = {};
        file_.seek(static_cast<std::int64_t>(position), System::File::Origin::Begin);
        file_.readBlock(header, sizeof(header));
        // Chunks start on even positions.
        parent.cursor = position + 8 + ((std::uint64_t(header[1]) + 1) & ~std::uint64_t(1));
        // The cursor has already passed this chunk, so the next call resumes at its sibling. A
        // 5-byte chunk at 12 moves it to 12 + 8 + 6 = 26.
        if (header[0] == code) {
            found = Chunk{position + 8, position + 8, header[1]};
            return true;
        }
        if (header[0] == kList && header[1] >= 4) {
            std::uint32_t listType = 0;
            file_.readBlock(&listType, sizeof(listType));
            if (listType == code) {
                found = Chunk{position + 12, position + 12, header[1] - 4};
                return true;
            }
        }
    }
    return false;
}

}  // namespace Media
