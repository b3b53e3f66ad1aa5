/*
 * Builds shader constants for converting between YUV and RGB from the colour spaces listed in the
 * settings. `InitializeColorTable` reads each section, parses every line into `ColorValues` and
 * turns it into an entry with three variants of the matrix. The results live in one shared set of
 * tables, which stay empty until that call; each name index holds positions in its table.
 */
#include "media/YUVformat.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/SettingService.h"
#include "core/Singleton.h"

namespace Media {

namespace {

struct Tables {
    std::vector<YUVformat::Entry> yuvToRgb;
    std::vector<YUVformat::Entry> rgbToYuv;
    std::unordered_map<std::wstring, std::int32_t> yuvToRgbIndex;
    std::unordered_map<std::wstring, std::int32_t> rgbToYuvIndex;
};

// The tables are created on first use and last until the program exits, so the references handed
// out stay valid, though refilling replaces the contents.
Tables& tables()
{
    static Tables t;
    return t;
}

// Row r of the block: three coefficients, products in double precision.
void setRow(YUVformat::Block& block, int r, double a, double b, double c)
{
    block.transform[r * 4 + 0] = static_cast<float>(a);
    block.transform[r * 4 + 1] = static_cast<float>(b);
    block.transform[r * 4 + 2] = static_cast<float>(c);
    block.transform[r * 4 + 3] = 0.0f;
}

// Completes the 4x4 matrix with the row 0, 0, 0, 1, leaving the shift to the separate offset
// vector.
void setLastRow(YUVformat::Block& block, float o0, float o1, float o2)
{
    block.transform[12] = 0.0f;
    block.transform[13] = 0.0f;
    block.transform[14] = 0.0f;
    block.transform[15] = 1.0f;
    block.offset[0] = o0;
    block.offset[1] = o1;
    block.offset[2] = o2;
    block.offset[3] = 0.0f;
}

// Rebuilds one table and its name index from keys "0", "1" and so on. Reading stops at the first
// missing number, so keys 0, 1 and 3 give two entries; at most 100 are read. A malformed line
// throws and leaves the table partly filled.
void fill(System::IniFile& settings, const char* name, const wchar_t* logFormat, bool toRgb,
          std::vector<YUVformat::Entry>& table, std::unordered_map<std::wstring, std::int32_t>& index)
{
    table.clear();
    index.clear();
    // A missing section reads as empty.
    const auto section = settings.getSection(name);
    for (int i = 0; i < 100; ++i) {
        const auto found = section.map().find(std::to_string(i));
        if (found == section.map().end()) {
            break;
        }
        const YUVformat::ColorValues values(found->second);
        table.push_back(toRgb ? YUVformat::makeYuvToRgb(values) : YUVformat::makeRgbToYuv(values));
        index.emplace(values.name, static_cast<std::int32_t>(table.size() - 1));  // the first keeps the name
        System::Log::infoW("Media::YUVformat::InitializeColorTable", logFormat, i, values.name.c_str());
    }
}

}  // namespace

YUVformat::ColorValues::ColorValues(const System::IniFile::VALUE& value)
{
    const auto fields = value.split(",");
    // Exactly one name, one threshold and nine matrix values; a missing or extra comma is
    // rejected.
    if (fields.size() != 11) {
        throw System::makeFormattedException("Media::YUVformat::ColorValues::ColorValues", "yuv color setting invalid",
                                             L"%s", value.getDescription().c_str());
    }
    name = System::utf8ToWide(fields[0].text);
    threshold = fields[1].toInt();
    for (int i = 0; i < 9; ++i) {
        matrix[i] = fields[2 + i].toDouble();
    }
}

YUVformat::Entry YUVformat::makeYuvToRgb(const ColorValues& v)
{
    Entry e;
    e.name = v.name;
    e.threshold = v.threshold;
    const double* m = v.matrix;
    // 8-bit input comes in the order U, Y, V (a YUY2 texture's components).
    for (int r = 0; r < 3; ++r) {
        // The settings hold each row as Y, U, V, so index 3 * r + 1 puts U first. Limited range
        // stretches Y from 219 steps and chroma from 224 to the full 255: Y = 235 less the offset
        // of 16 is 219, which scales to 1.
        setRow(e.limited, r, m[3 * r + 1] * 255.0 / 224.0, m[3 * r] * 255.0 / 219.0, m[3 * r + 2] * 255.0 / 224.0);
        setRow(e.full, r, m[3 * r + 1], m[3 * r], m[3 * r + 2]);
        // This variant keeps the order Y, U, V, and its factor brings a component of 4096/32767 to
        // 1.
        setRow(e.zr48, r, m[3 * r] * 32767.0 / 4096.0, m[3 * r + 1] * 32767.0 / 4096.0,
               m[3 * r + 2] * 32767.0 / 4096.0);
    }
    // The offsets follow the column order U, Y, V: chroma is centred on 128, and black in limited
    // range sits at 16.
    setLastRow(e.limited, static_cast<float>(-128.0 / 255.0), static_cast<float>(-16.0 / 255.0),
               static_cast<float>(-128.0 / 255.0));
    setLastRow(e.full, static_cast<float>(-128.0 / 255.0), 0.0f, static_cast<float>(-128.0 / 255.0));
    setLastRow(e.zr48, 0.0f, 0.0f, 0.0f);
    return e;
}

// The reverse direction: rows give Y, U and V, and the offsets are positive because they move the
// result into place. In limited range a full Y of 1 becomes 219/255 + 16/255, which is 235/255.
YUVformat::Entry YUVformat::makeRgbToYuv(const ColorValues& v)
{
    Entry e;
    e.name = v.name;
    e.threshold = v.threshold;
    const double* m = v.matrix;
    for (int r = 0; r < 3; ++r) {
        // Row 0 is Y with its 219 steps; the two chroma rows have 224.
        const double scale = r == 0 ? 219.0 / 255.0 : 224.0 / 255.0;
        setRow(e.limited, r, m[3 * r] * scale, m[3 * r + 1] * scale, m[3 * r + 2] * scale);
        setRow(e.full, r, m[3 * r], m[3 * r + 1], m[3 * r + 2]);
        setRow(e.zr48, r, m[3 * r] * 4096.0 / 32767.0, m[3 * r + 1] * 4096.0 / 32767.0,
               m[3 * r + 2] * 4096.0 / 32767.0);
    }
    setLastRow(e.limited, static_cast<float>(16.0 / 255.0), static_cast<float>(128.0 / 255.0),
               static_cast<float>(128.0 / 255.0));
    setLastRow(e.full, 0.0f, static_cast<float>(128.0 / 255.0), static_cast<float>(128.0 / 255.0));
    setLastRow(e.zr48, 0.0f, 0.0f, 0.0f);
    return e;
}

// Picks the entry with the highest threshold not above the height, starting from entry 0 whatever
// its threshold. With thresholds 0, 720 and 2160, a height of 1080 gives index 1. On equal
// thresholds the later entry wins. An empty table also gives 0, so callers must not index it
// unchecked.
std::int32_t YUVformat::chooseByHeight(const std::vector<Entry>& table, std::int32_t height)
{
    if (table.size() < 2) {
        return 0;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i].threshold <= height && table[i].threshold >= table[best].threshold) {
            best = i;
        }
    }
    return static_cast<std::int32_t>(best);
}

void YUVformat::InitializeColorTable()
{
    // The settings service must exist before this call, as it is only looked up here.
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr) {
        throw System::makeException("Media::YUVformat::InitializeColorTable", "singleton instance not created.");
    }
    auto& t = tables();
    fill(settings->system, "YUV2RGB", L"[YUV2RGB] %d: %s", true, t.yuvToRgb, t.yuvToRgbIndex);
    fill(settings->system, "RGB2YUV", L"[RGB2YUV] %d: %s", false, t.rgbToYuv, t.rgbToYuvIndex);
    // Both directions are required, so one filled section is not enough.
    if (t.yuvToRgb.empty() || t.rgbToYuv.empty()) {
        throw System::makeException("Media::YUVformat::InitializeColorTable", "no yuv color setting");
    }
}

const std::vector<YUVformat::Entry>& YUVformat::yuvToRgbTable() { return tables().yuvToRgb; }
const std::vector<YUVformat::Entry>& YUVformat::rgbToYuvTable() { return tables().rgbToYuv; }
const std::unordered_map<std::wstring, std::int32_t>& YUVformat::yuvToRgbIndex() { return tables().yuvToRgbIndex; }
const std::unordered_map<std::wstring, std::int32_t>& YUVformat::rgbToYuvIndex() { return tables().rgbToYuvIndex; }

}  // namespace Media
