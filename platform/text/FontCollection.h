#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Text {

enum class FontStyle { Normal = 0, Oblique = 1, Italic = 2 };

// Names by locale tag ("en-US", "ja-JP"), in the font's table order.
using LocalizedNames = std::vector<std::pair<std::wstring, std::wstring>>;

// The name for a locale (tags compared without case), or null.
const std::wstring* findLocaleName(const LocalizedNames& names, const std::wstring& locale);

struct FontFaceRecord {
    std::filesystem::path file;
    int index = 0;
    // The face's own family names of the older four-face kind (name 1, Windows platform); may be empty.
    LocalizedNames win32FamilyNames;
    std::int32_t weight = 400;
    FontStyle style = FontStyle::Normal;
    // 1 (ultra-condensed) to 9 (ultra-expanded); 5 is normal.
    std::int32_t stretch = 5;
    // The family the toolkit knows the face by.
    std::wstring toolkitFamily;
};

// Faces that share one typographic family name (name 16, else 1).
struct FontFamilyRecord {
    LocalizedNames names;
    std::vector<FontFaceRecord> faces;
};

struct FontCollection {
    std::vector<FontFamilyRecord> families;
    // Family index of a name in any locale (without case), or -1.
    int findFamilyName(const std::wstring& name) const;
};

// One face of a collection, kept alive with it.
class Font {
public:
    Font(std::shared_ptr<const FontCollection> collection, std::size_t family, std::size_t face);
    const FontFamilyRecord& getFamily() const;
    const FontFaceRecord& getFace() const;
    std::size_t getFamilyIndex() const { return family_; }
    const std::shared_ptr<const FontCollection>& getCollection() const { return collection_; }

private:
    std::shared_ptr<const FontCollection> collection_;
    std::size_t family_;
    std::size_t face_;
};

// The family's face nearest to the request: stretch first, then style, then weight.
std::shared_ptr<Font> getFirstMatchingFont(const std::shared_ptr<const FontCollection>& collection,
                                           std::size_t family, std::int32_t weight, std::int32_t stretch,
                                           FontStyle style);

// The installed fonts as fontconfig lists them, read once per process.
std::shared_ptr<const FontCollection> getSystemFontCollection();
// Reads the listed files into families (in the order of the list).
std::shared_ptr<const FontCollection> readFontFiles(const std::vector<std::pair<std::filesystem::path, int>>& files);

// The user's locale tag ("ja-JP"); empty when the system gives none.
std::wstring getUserDefaultLocaleName();

// Interface text in a family that is not installed falls back to the substitute.
void insertFamilySubstitution(const std::wstring& family, const std::wstring& substitute);

// Design metrics of a face from its head, hhea and OS/2 tables.
struct FontFaceMetrics {
    std::uint16_t designUnitsPerEm = 0;
    std::uint16_t ascent = 0;
    std::uint16_t descent = 0;
    std::int16_t lineGap = 0;
    std::int16_t strikethroughPosition = 0;
    std::uint16_t strikethroughThickness = 0;
};
bool readFontFaceMetrics(const std::filesystem::path& file, int index, FontFaceMetrics& metrics);

}  // namespace Platform::Text
