/*
 * Reads font files with FreeType into families of faces and finds fonts in them by name, weight,
 * stretch and style. The system collection takes its file list from fontconfig, is built once per
 * process and is then shared by its callers. Faces are grouped under their English or else first
 * family name, and each also keeps the family name fontconfig reports, which is what toolkitFamily
 * hands to Qt code. Lookups by name ignore case, while the grouping compares names exactly.
 */
#include "platform/text/FontCollection.h"

#include "platform/text/QtText.h"

#include <QFont>
#include <QLocale>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <mutex>

namespace Platform::Text {

namespace {

// Compares one character at a time, so names of different length never match, and letters outside
// ASCII fold as the current C locale has it.
bool equalNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// Windows language identifiers of the name table.
const wchar_t* localeOfLanguage(FT_UShort language)
{
    static const std::map<FT_UShort, const wchar_t*> table = {
        {0x0409, L"en-US"}, {0x0809, L"en-GB"}, {0x0411, L"ja-JP"}, {0x0412, L"ko-KR"}, {0x0804, L"zh-CN"},
        {0x0404, L"zh-TW"}, {0x0C04, L"zh-HK"}, {0x1004, L"zh-SG"}, {0x1404, L"zh-MO"}, {0x0407, L"de-DE"},
        {0x040C, L"fr-FR"}, {0x0410, L"it-IT"}, {0x0C0A, L"es-ES"}, {0x040A, L"es-ES"}, {0x0419, L"ru-RU"},
        {0x0416, L"pt-BR"}, {0x0816, L"pt-PT"}, {0x0413, L"nl-NL"}, {0x041D, L"sv-SE"}, {0x0405, L"cs-CZ"},
        {0x0415, L"pl-PL"}, {0x040E, L"hu-HU"}, {0x0408, L"el-GR"}, {0x041F, L"tr-TR"}, {0x0406, L"da-DK"},
        {0x0414, L"nb-NO"}, {0x040B, L"fi-FI"}, {0x041E, L"th-TH"}, {0x042A, L"vi-VN"}, {0x0401, L"ar-SA"},
        {0x040D, L"he-IL"}, {0x0422, L"uk-UA"},
    };
    // An identifier outside the table gives null, and readNames then drops that name. Two
    // identifiers lead to es-ES, one reason why readNames must check for a tag it already holds.
    const auto it = table.find(language);
    return it == table.end() ? nullptr : it->second;
}

std::wstring decodeUtf16be(const FT_Byte* bytes, FT_UInt length)
{
    std::u16string units;
    // The high byte comes first: 0x30 0x42 becomes U+3042. The bound i + 1 drops an odd byte at
    // the end instead of reading past it.
    for (FT_UInt i = 0; i + 1 < length; i += 2) {
        units.push_back(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]));
    }
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdWString();
}

// Names of one id on the Windows platform; the Macintosh English name when there is none.
LocalizedNames readNames(FT_Face face, FT_UShort id)
{
    LocalizedNames names;
    std::wstring macName;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        // The string in this record belongs to the face, so it is decoded into a string of our own
        // while the face is still open.
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id) {
            continue;
        }
        if (name.platform_id == TT_PLATFORM_MICROSOFT
            && (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_UCS_4)) {
            const wchar_t* locale = localeOfLanguage(name.language_id);
            // The first record of a locale wins; a later one with the same tag is skipped, which
            // keeps one name for each locale.
            if (locale && !findLocaleName(names, locale)) {
                names.emplace_back(locale, decodeUtf16be(name.string, name.string_len));
            }
        } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.language_id == TT_MAC_LANGID_ENGLISH
                   && macName.empty()) {
            macName = QString::fromLatin1(reinterpret_cast<const char*>(name.string),
                                          static_cast<qsizetype>(name.string_len))
                          .toStdWString();
        }
    }
    // The Macintosh name counts only when no Microsoft name was taken. Filed as en-US, it also
    // becomes the key that groupKey picks.
    if (names.empty() && !macName.empty()) {
        names.emplace_back(L"en-US", macName);
    }
    return names;
}

// The family name faces are grouped by: English, else the first.
std::wstring groupKey(const LocalizedNames& names)
{
    // With a ja-JP name first and an en-US name after it, the en-US one is the key; without an
    // en-US name the ja-JP one is. The order of the records thus matters only for fonts without an
    // English name.
    if (const std::wstring* english = findLocaleName(names, L"en-US")) {
        return *english;
    }
    return names.empty() ? std::wstring() : names.front().second;
}

// A library still null after construction means that FreeType did not start; both users test for
// it before they open a face.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary()
    {
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

// Empty when fontconfig cannot read the face or finds no family in it; readFontFiles then falls
// back to the group key. The family string belongs to the pattern, so it is converted before the
// pattern is destroyed.
std::wstring fontconfigFamily(const std::filesystem::path& file, int index)
{
    std::wstring result;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), index, nullptr, nullptr);
    if (pattern) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
            result = QString::fromUtf8(reinterpret_cast<const char*>(family)).toStdWString();
        }
        FcPatternDestroy(pattern);
    }
    return result;
}

}  // namespace

// The result points into the given names, so it must not outlive them or be kept across a change
// to them.
const std::wstring* findLocaleName(const LocalizedNames& names, const std::wstring& locale)
{
    for (const auto& [tag, name] : names) {
        if (equalNoCase(tag, locale)) {
            return &name;
        }
    }
    return nullptr;
}

// Tries the names of a family in all its languages, so a Japanese name finds the same family as
// the English one. The first family that matches wins, and -1 means none did.
int FontCollection::findFamilyName(const std::wstring& name) const
{
    for (std::size_t i = 0; i < families.size(); ++i) {
        for (const auto& entry : families[i].names) {
            if (equalNoCase(entry.second, name)) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

// Sharing the collection keeps the records that getFamily and getFace refer to alive as long as
// the font. Both use the indices unchecked, so they must be valid for this collection.
Font::Font(std::shared_ptr<const FontCollection> collection, std::size_t family, std::size_t face)
    : collection_(std::move(collection)), family_(family), face_(face)
{
}

const FontFamilyRecord& Font::getFamily() const
{
    return collection_->families[family_];
}

const FontFaceRecord& Font::getFace() const
{
    return collection_->families[family_].faces[face_];
}

// Picks the face with the smallest key of stretch, style and weight distance, compared in that
// order: a face of the right stretch beats any other, however far off its style or weight. On
// equal keys the earlier face stays. A family without faces gives null, and a family index out of
// range throws.
std::shared_ptr<Font> getFirstMatchingFont(const std::shared_ptr<const FontCollection>& collection,
                                           std::size_t family, std::int32_t weight, std::int32_t stretch,
                                           FontStyle style)
{
    const auto& faces = collection->families.at(family).faces;
    if (faces.empty()) {
        return nullptr;
    }
    auto styleDistance = [style](FontStyle s) {
        if (s == style) {
            return 0;
        }
        // Italic and oblique stand in for each other before an upright face does.
        if (style != FontStyle::Normal && s != FontStyle::Normal) {
            return 1;
        }
        return 2;
    };
    auto weightDistance = [weight](std::int32_t w) {
        const std::int32_t d = std::abs(w - weight);
        // At equal distance a heavier face serves a bold request, a lighter one a light request.
        const bool preferred = weight >= 400 ? w >= weight : w <= weight;
        // Doubling leaves the lowest bit free to break ties. For a request of 500, faces of 400
        // and 600 score 201 and 200, so 600 wins; for 300, faces of 200 and 400 score 200 and 201,
        // so 200 wins.
        return d * 2 + (preferred ? 0 : 1);
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < faces.size(); ++i) {
        const auto& a = faces[i];
        const auto& b = faces[best];
        const auto keyA = std::make_tuple(std::abs(a.stretch - stretch), styleDistance(a.style), weightDistance(a.weight));
        const auto keyB = std::make_tuple(std::abs(b.stretch - stretch), styleDistance(b.style), weightDistance(b.weight));
        if (keyA < keyB) {
            best = i;
        }
    }
    return std::make_shared<Font>(collection, family, best);
}

// Skips files that FreeType cannot open, that are not SFNT fonts or that have no usable family
// name, so there may be fewer faces than files. The order of the input decides the order of
// families and faces, and with it which face is first in a family and which one wins a tie in
// getFirstMatchingFont.
std::shared_ptr<const FontCollection> readFontFiles(const std::vector<std::pair<std::filesystem::path, int>>& files)
{
    auto collection = std::make_shared<FontCollection>();
    FreeTypeLibrary freetype;
    if (!freetype.library) {
        return collection;
    }
    // Holds positions rather than pointers, because the family vector moves its records as it
    // grows.
    std::map<std::wstring, std::size_t> familyIndex;
    for (const auto& [file, index] : files) {
        FT_Face face = nullptr;
        if (FT_New_Face(freetype.library, file.c_str(), index, &face) != 0) {
            continue;
        }
        // The names and the OS/2 table read below exist only in SFNT fonts.
        if (!FT_IS_SFNT(face)) {
            FT_Done_Face(face);
            continue;
        }
        // The typographic family unites faces that the older family name splits into groups of up
        // to four styles. Fonts without one use the older name for both purposes.
        LocalizedNames familyNames = readNames(face, TT_NAME_ID_TYPOGRAPHIC_FAMILY);
        FontFaceRecord record;
        record.win32FamilyNames = readNames(face, TT_NAME_ID_FONT_FAMILY);
        if (familyNames.empty()) {
            familyNames = record.win32FamilyNames;
        }
        if (familyNames.empty()) {
            FT_Done_Face(face);
            continue;
        }
        record.file = file;
        record.index = index;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // FreeType marks a missing OS/2 table with version 0xFFFF. Weight and style then come from
        // the face's bold and italic flags, and the stretch keeps its default.
        if (os2 && os2->version != 0xFFFF) {
            // Out-of-range values are pulled to the nearest bound: a weight of 0 becomes 1, a
            // width of 12 becomes 9.
            record.weight = std::clamp<std::int32_t>(os2->usWeightClass, 1, 999);
            record.stretch = std::clamp<std::int32_t>(os2->usWidthClass, 1, 9);
            // Bit 0 marks italic and bit 9 oblique. Italic wins when both are set, and with
            // neither the style keeps its default.
            if (os2->fsSelection & 0x0001) {
                record.style = FontStyle::Italic;
            } else if (os2->fsSelection & 0x0200) {
                record.style = FontStyle::Oblique;
            }
        } else {
            record.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
            record.style = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? FontStyle::Italic : FontStyle::Normal;
        }
        record.toolkitFamily = fontconfigFamily(file, index);
        if (record.toolkitFamily.empty()) {
            record.toolkitFamily = groupKey(familyNames);
        }
        FT_Done_Face(face);

        // Taken before familyNames is moved into a new family. Only the face that starts a family
        // supplies its names; later faces add just their own record.
        const std::wstring key = groupKey(familyNames);
        auto it = familyIndex.find(key);
        if (it == familyIndex.end()) {
            it = familyIndex.emplace(key, collection->families.size()).first;
            collection->families.push_back(FontFamilyRecord{std::move(familyNames), {}});
        }
        collection->families[it->second].faces.push_back(std::move(record));
    }
    return collection;
}

std::shared_ptr<const FontCollection> getSystemFontCollection()
{
    static std::once_flag once;
    static std::shared_ptr<const FontCollection> collection;
    // Callers that arrive during the build wait for it, and all get the same collection
    // afterwards, so fonts installed later stay unknown until the program restarts. If fontconfig
    // does not start, the collection is empty but not null.
    std::call_once(once, [] {
        std::vector<std::pair<std::filesystem::path, int>> files;
        if (FcInit()) {
            FcPattern* pattern = FcPatternCreate();
            // The empty pattern matches every font, and the object set limits the answer to the
            // two properties read below.
            FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
            FcFontSet* set = FcFontList(nullptr, pattern, objects);
            if (set) {
                for (int i = 0; i < set->nfont; ++i) {
                    FcChar8* file = nullptr;
                    int index = 0;
                    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
                        continue;
                    }
                    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                    // Variable-font instances share the file's default face.
                    if (index >> 16) {
                        // The upper 16 bits number the instance and the lower ones the face:
                        // 0x00020000 is instance 2 of face 0 and is dropped, while 1 is the second
                        // face of a collection file and is kept.
                        continue;
                    }
                    files.emplace_back(reinterpret_cast<const char*>(file), index);
                }
                FcFontSetDestroy(set);
            }
            FcObjectSetDestroy(objects);
            FcPatternDestroy(pattern);
        }
        // fontconfig's order depends on its cache; files and indices give a stable one.
        std::sort(files.begin(), files.end());
        // Only neighbouring duplicates are removed, which is why the sort has to come first.
        files.erase(std::unique(files.begin(), files.end()), files.end());
        collection = readFontFiles(files);
    });
    return collection;
}

std::wstring getUserDefaultLocaleName()
{
    const QLocale locale = QLocale::system();
    // The untranslated C locale reads as English, the language of its messages.
    if (locale.language() == QLocale::C) {
        return L"en-US";
    }
    // Qt writes "ja_JP" where the locale tags of the font names have "ja-JP".
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-')).toStdWString();
}

void insertFamilySubstitution(const std::wstring& family, const std::wstring& substitute)
{
    // Qt keeps a list for each family and appends to it, so a substitute inserted earlier comes
    // before a later one.
    QFont::insertSubstitution(QString::fromStdWString(family), QString::fromStdWString(substitute));
}

// Looks for a family with this name in any language and takes the toolkit name of its first face,
// then for a face with this older family name. A name found in neither way is returned unchanged,
// which leaves it to Qt to resolve.
QString toolkitFamily(const std::wstring& familyName)
{
    const auto collection = getSystemFontCollection();
    const int family = collection->findFamilyName(familyName);
    if (family >= 0 && !collection->families[family].faces.empty()) {
        return QString::fromStdWString(collection->families[family].faces.front().toolkitFamily);
    }
    // Older four-face names ("DejaVu Sans Condensed") name a face, not a family.
    for (const auto& entry : collection->families) {
        for (const auto& face : entry.faces) {
            for (const auto& name : face.win32FamilyNames) {
                if (equalNoCase(name.second, familyName)) {
                    return QString::fromStdWString(face.toolkitFamily);
                }
            }
        }
    }
    return QString::fromStdWString(familyName);
}

// Fills the metrics in the font's design units, so callers scale them by size / designUnitsPerEm.
// The head, hhea and OS/2 tables are all required; without one of them, or when the file does not
// open, the result is false and the metrics stay as they were.
bool readFontFaceMetrics(const std::filesystem::path& file, int index, FontFaceMetrics& metrics)
{
    FreeTypeLibrary freetype;
    FT_Face face = nullptr;
    if (!freetype.library || FT_New_Face(freetype.library, file.c_str(), index, &face) != 0) {
        return false;
    }
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool ok = head && hhea && os2 && os2->version != 0xFFFF;
    if (ok) {
        metrics.designUnitsPerEm = head->Units_Per_EM;
        // Bit 7 of fsSelection: the typographic metrics are the ones to use.
        if (os2->version >= 4 && (os2->fsSelection & 0x0080)) {
            metrics.ascent = static_cast<std::uint16_t>(os2->sTypoAscender);
            // The typographic descender is normally negative, below the baseline, while descent is
            // a distance: -400 becomes 400.
            metrics.descent = static_cast<std::uint16_t>(-os2->sTypoDescender);
            metrics.lineGap = os2->sTypoLineGap;
        } else {
            metrics.ascent = os2->usWinAscent;
            // The Windows descent is already a positive distance and needs no change of sign. The
            // line gap comes from hhea, as the Windows pair has none of its own.
            metrics.descent = os2->usWinDescent;
            metrics.lineGap = hhea->Line_Gap;
        }
        metrics.strikethroughPosition = os2->yStrikeoutPosition;
        metrics.strikethroughThickness = static_cast<std::uint16_t>(os2->yStrikeoutSize);
    }
    FT_Done_Face(face);
    return ok;
}

}  // namespace Platform::Text
