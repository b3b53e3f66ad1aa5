/*
 * Hashes cache keys from bytes laid out in a fixed order, so that neither the width of wchar_t nor
 * the machine's byte order changes the result, and parses scene ids out of names. A key's hash
 * joins the hash of its name with that of its index.
 */
#include "render/MediaCacheKey.h"

namespace Cache {

std::uint64_t fnv1a64(const void* bytes, std::size_t size, std::uint64_t hash)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::uint64_t hashName(const std::wstring& name)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const wchar_t c : name) {
        // Code points past 16 bits count as their surrogate pair.
        auto unit = static_cast<std::uint32_t>(c);
        std::uint16_t units[2];
        std::size_t count = 1;
        // U+1F600 leaves 0xF600 after the subtraction, which gives the units 0xD83D and 0xDE00.
        if (unit >= 0x10000) {
            unit -= 0x10000;
            units[0] = static_cast<std::uint16_t>(0xd800 + (unit >> 10));
            units[1] = static_cast<std::uint16_t>(0xdc00 + (unit & 0x3ff));
            count = 2;
        } else {
            units[0] = static_cast<std::uint16_t>(unit);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t b[2] = {static_cast<std::uint8_t>(units[i] & 0xff),
                                       static_cast<std::uint8_t>(units[i] >> 8)};
            hash = fnv1a64(b, 2, hash);
        }
    }
    return hash;
}

std::optional<std::int32_t> sceneIdOfName(const std::wstring& name)
{
    if (!isSceneName(name)) {
        return std::nullopt;
    }
    std::size_t end = name.size();
    if (end > 1 && name[end - 1] == L'*') {
        --end;
    }
    // Rejects "*" and "**", which hold no digits. At most ten digits keep the sum within 64 bits,
    // so the range check after the loop sees the true value.
    if (end == 1 || end - 1 > 10) {
        return std::nullopt;
    }
    std::int64_t id = 0;
    for (std::size_t i = 1; i < end; ++i) {
        if (name[i] < L'0' || name[i] > L'9') {
            return std::nullopt;
        }
        id = id * 10 + (name[i] - L'0');
    }
    if (id > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(id);
}

std::size_t MediaCacheKeyHash::operator()(const MediaCacheKey& key) const
{
    // The index is sign-extended first, so -1 is hashed as eight 0xff bytes.
    const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(key.index));
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<std::uint8_t>(wide >> (8 * i));
    }
    return static_cast<std::size_t>(fnv1a64(b, 8) ^ hashName(key.name));
}

}  // namespace Cache
