#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Cache {

// FNV-1a, 64 bits, continued from `hash`.
std::uint64_t fnv1a64(const void* bytes, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull);

// A source name (file path, track name or "*" + scene id) and a frame or block index.
struct MediaCacheKey {
    std::wstring name;
    std::int32_t index = 0;

    bool operator==(const MediaCacheKey&) const = default;
};

// The name's UTF-16 code units low byte first, so keys hash alike on every platform.
std::uint64_t hashName(const std::wstring& name);

struct MediaCacheKeyHash {
    std::size_t operator()(const MediaCacheKey& key) const;
};

struct WideNameHash {
    std::size_t operator()(const std::wstring& name) const { return static_cast<std::size_t>(hashName(name)); }
};

using ImageCacheKey = MediaCacheKey;
using AudioCacheKey = MediaCacheKey;
using ModelCacheKey = MediaCacheKey;
using WaveformCacheKey = MediaCacheKey;

// Names that start with "*" come from scenes, not files.
inline bool isSceneName(const std::wstring& name) { return !name.empty() && name[0] == L'*'; }

// The scene id of "*" + decimal id, with the "*" that a running file output
// adds; none for any other name.
std::optional<std::int32_t> sceneIdOfName(const std::wstring& name);

}  // namespace Cache
