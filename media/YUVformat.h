#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/IniFile.h"

namespace Media {

// YUV conversion tables built from the colour spaces of the system settings.
class YUVformat {
public:
    // One colour space: "name,threshold,m0,...,m8".
    struct ColorValues {
        explicit ColorValues(const System::IniFile::VALUE& value);
        std::wstring name;
        std::int32_t threshold = 0;
        double matrix[9] = {};
    };

    // The constant block of the conversion shaders: `transform` rows 0 to 3, then `offset`.
    struct Block {
        float transform[16] = {};
        float offset[4] = {};
    };

    struct Entry {
        std::wstring name;
        Block limited;
        Block full;
        Block zr48;
        std::int32_t threshold = 0;
    };

    // Fills both tables from sections "YUV2RGB" and "RGB2YUV"; throws when either ends up empty.
    static void InitializeColorTable();

    static Entry makeYuvToRgb(const ColorValues& values);
    static Entry makeRgbToYuv(const ColorValues& values);

    // The automatic choice: the index of the entry for an image height.
    static std::int32_t chooseByHeight(const std::vector<Entry>& table, std::int32_t height);

    static const std::vector<Entry>& yuvToRgbTable();
    static const std::vector<Entry>& rgbToYuvTable();
    static const std::unordered_map<std::wstring, std::int32_t>& yuvToRgbIndex();
    static const std::unordered_map<std::wstring, std::int32_t>& rgbToYuvIndex();
};

}  // namespace Media
