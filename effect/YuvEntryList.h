#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Effect {

// Least form of the media back end's YUV-to-RGB conversion entries: their
// names in order and the 0-based index of each name.
class YuvEntryList {
public:
    static void setNames(const std::vector<std::wstring>& names);
    static std::size_t getCount();
    static const std::wstring& getName(std::size_t index);
    // -1 for an unknown name.
    static std::int32_t findIndex(const std::wstring& name);
};

}  // namespace Effect
