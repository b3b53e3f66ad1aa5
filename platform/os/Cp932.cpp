/*
 * Decodes code page 932 text by running it through iconv in chunks of up to 256 wide characters;
 * the result is empty if the converter can not be opened.
 */
#include "platform/os/Cp932.h"

#include <iconv.h>

#include <cerrno>

namespace Platform::Os {

std::wstring decodeCp932(const char* bytes, std::size_t size)
{
    std::wstring out;
    if (size == 0) {
        return out;
    }
    iconv_t cd = iconv_open("WCHAR_T", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return out;
    }
    out.reserve(size);
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = size;
    wchar_t chunk[256];
    while (inLeft > 0) {
        char* outPointer = reinterpret_cast<char*>(chunk);
        std::size_t outLeft = sizeof chunk;
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPointer, &outLeft);
        out.append(chunk, static_cast<std::size_t>(reinterpret_cast<wchar_t*>(outPointer) - chunk));
        // E2BIG only says that the chunk is full; the next round goes on with the remaining input.
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) {
            continue;
        }
        // An ill-formed or cut sequence: one replacement character for its first byte.
        out.push_back(L'\xFFFD');
        // iconv leaves the pointer at the start of the bad sequence, so skipping one byte ensures
        // progress and lets the next byte be tried afresh.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace Platform::Os
