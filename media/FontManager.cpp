/*
 * Builds a lookup from font names to faces and answers style requests from it. registerFont walks
 * a font collection and keeps one face for each name, preferring a regular one. getFont starts
 * from that face and searches its family for bold or italic, or turns to the system collection
 * when the name is unknown. The two list methods sort pointers to the same map entries, so those
 * pointers hold only while their entries stay in the map.
 */
#include "media/FontManager.h"

#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Text.h"

#include <algorithm>
#include <tuple>

namespace Media {

namespace {

using Platform::Text::Font;
using Platform::Text::FontStyle;

// Stands in for the system's own interface font wherever a named family is not installed.
const wchar_t* const kFallbackFamily = L"Noto Sans CJK JP";

// Decides which face may represent a name in registerFont: upright and of weight 400 exactly.
bool isRegular(const Font& font)
{
    return font.getFace().style == FontStyle::Normal && font.getFace().weight == 400;
}

// Builds the entry in place. If the name is taken, the map keeps its old entry and the result is
// false.
bool emplaceFont(std::unordered_map<std::wstring, FontDefine>& fonts, const std::wstring& name, std::int32_t order,
                 const std::shared_ptr<Font>& font, bool visible)
{
    return fonts
        .emplace(std::piecewise_construct, std::forward_as_tuple(name),
                 std::forward_as_tuple(name, order, font, visible))
        .second;
}

}  // namespace

// A family is named in the requested locale if it can be, else in en-us. Only the first case sets
// localized, which becomes the entry's visible flag, so an empty localeName registers every font
// as not visible.
void FontManager::registerFont(const std::shared_ptr<const Platform::Text::FontCollection>& collection,
                               const std::wstring& localeName)
{
    fonts.reserve(collection->families.size());
    for (std::size_t f = 0; f < collection->families.size(); ++f) {
        const auto& family = collection->families[f];
        bool localized = false;
        const std::wstring* familyName = nullptr;
        if (!localeName.empty()) {
            familyName = Platform::Text::findLocaleName(family.names, localeName);
            localized = familyName != nullptr;
        }
        if (!familyName) {
            familyName = Platform::Text::findLocaleName(family.names, L"en-us");
        }
        if (!familyName) {
            continue;  // unreadable family: nothing to name in a warning
        }
        for (std::size_t i = 0; i < family.faces.size(); ++i) {
            const auto& face = family.faces[i];
            std::wstring name = *familyName;
            if (!face.win32FamilyNames.empty()) {
                // These names take the place of the family name, so the faces of one family can be
                // spread over several entries. The localized flag still follows the family name.
                const std::wstring* win32 =
                    localeName.empty() ? nullptr : Platform::Text::findLocaleName(face.win32FamilyNames, localeName);
                if (!win32) {
                    win32 = Platform::Text::findLocaleName(face.win32FamilyNames, L"en-us");
                }
                if (!win32) {
                    System::Log::warnW("Media::FontManager::registerFont", L"register font failed family=%s",
                                       familyName->c_str());
                    // Gives up the remaining faces of this family; those already registered stay.
                    break;
                }
                name = *win32;
            }
            auto font = std::make_shared<Font>(collection, f, i);
            // The counter moves on even when the name is refused, so order numbers are unique but
            // may have gaps: a first face takes 0, a refused one uses up 1, and its replacement
            // takes 2.
            if (emplaceFont(fonts, name, counter++, font, localized)) {
                System::Log::infoW("Media::FontManager::registerFont", L"register font [%s]%c", name.c_str(),
                                   localized ? L'*' : L' ');
                continue;
            }
            const auto existing = fonts.find(name);
            // The first regular face keeps the name; when neither face is regular, the earlier one
            // stays.
            if (isRegular(*existing->second.font)) {
                continue;
            }
            if (isRegular(*font)) {
                // The old entry must go first, because emplacing never overwrites.
                fonts.erase(existing);
                emplaceFont(fonts, name, counter++, font, localized);
            }
        }
    }
}

// A registered name without bold or italic returns the stored face itself. Otherwise the best
// match is sought in the same family, starting from that face's own weight, stretch and style.
std::shared_ptr<Platform::Text::Font> FontManager::getFont(const std::wstring& name, bool bold, bool italic) const
{
    const auto it = fonts.find(name);
    if (it != fonts.end()) {
        const auto& font = it->second.font;
        if (!bold && !italic) {
            return font;
        }
        const auto& face = font->getFace();
        std::int32_t weight = face.weight;
        if (bold) {
            // Bold is relative to the stored face: 400 becomes 600, while 900 would give 1100 and
            // is held at 999.
            weight = std::clamp(weight + 200, 1, 999);
        }
        const FontStyle style = italic ? FontStyle::Italic : face.style;
        return Platform::Text::getFirstMatchingFont(font->getCollection(), font->getFamilyIndex(), weight,
                                                    face.stretch, style);
    }
    const auto collection = Platform::Text::getSystemFontCollection();
    if (collection->families.empty()) {
        return nullptr;
    }
    const std::wstring defaultFamily =
        Setting::Metric::defaultFamily.empty() ? std::wstring(L"Yu Gothic UI") : Setting::Metric::defaultFamily;
    // A negative index means not found. The search goes from the configured family to the fallback
    // family and then to family 0, which exists because an empty collection has already returned
    // null.
    int family = collection->findFamilyName(defaultFamily);
    if (family < 0) {
        family = collection->findFamilyName(kFallbackFamily);
    }
    if (family < 0) {
        family = 0;
    }
    return Platform::Text::getFirstMatchingFont(collection, static_cast<std::size_t>(family), bold ? 600 : 400, 5,
                                                italic ? FontStyle::Italic : FontStyle::Normal);
}

std::vector<FontDefine*> FontManager::getFontDefineListByName()
{
    std::vector<FontDefine*> list;
    list.reserve(fonts.size());
    for (auto& entry : fonts) {
        list.push_back(&entry.second);
    }
    std::sort(list.begin(), list.end(), [](const FontDefine* a, const FontDefine* b) {
        return System::compareStringNatural(a->name, b->name) < 0;
    });
    return list;
}

// Sorts by registration number, so a name whose face was replaced stands at the place of the later
// face.
std::vector<FontDefine*> FontManager::getFontDefineList()
{
    std::vector<FontDefine*> list;
    list.reserve(fonts.size());
    for (auto& entry : fonts) {
        list.push_back(&entry.second);
    }
    std::sort(list.begin(), list.end(), [](const FontDefine* a, const FontDefine* b) { return a->order < b->order; });
    return list;
}

}  // namespace Media
