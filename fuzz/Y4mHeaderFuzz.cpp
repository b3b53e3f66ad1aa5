// The sample reader's YUV4MPEG2 header lines. Property: an accepted stream
// header ends at a newline within the bytes and gives sizes and a rate within
// the limits; an accepted frame header ends at a newline within the bytes.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "y4m_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Y4M_HEADER header{};
    if (y4m_parse_header(data, size, &header) == 0) {
        if (header.size == 0 || header.size > size || header.size > Y4M_HEADER_LIMIT || data[header.size - 1] != '\n'
            || header.width < 1 || header.height < 1 || header.width > Y4M_SIDE_LIMIT
            || header.height > Y4M_SIDE_LIMIT || header.rate < 1 || header.scale < 1) {
            Fuzz::fail("an accepted header ends at its newline with sizes and a rate in range",
                       std::to_string(header.size), std::to_string(header.width));
        }
        const std::uint64_t bytes = y4m_frame_bytes(&header);
        const std::uint64_t width = std::uint64_t(header.width);
        if (bytes != width * std::uint64_t(header.height) + 2 * ((width + 1) / 2) * std::uint64_t(header.height)) {
            Fuzz::fail("a frame holds the luma plane and two half-width chroma planes", std::to_string(bytes), "");
        }
        data += header.size;
        size -= header.size;
    }
    const std::size_t frame = y4m_frame_header_size(data, size);
    if (frame != 0 && (frame > size || frame > Y4M_HEADER_LIMIT || data[frame - 1] != '\n')) {
        Fuzz::fail("an accepted frame header ends at its newline", std::to_string(frame), std::to_string(size));
    }
    return 0;
}
