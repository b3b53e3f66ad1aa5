#pragma once

#include "media/FontDefine.h"
#include "platform/text/FontCollection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Media {

// The installed fonts by name, filled once at start-up and read-only afterwards.
class FontManager {
public:
    // One entry per family name of the older four-face kind, holding its regular face when it has one.
    void registerFont(const std::shared_ptr<const Platform::Text::FontCollection>& collection,
                      const std::wstring& localeName);
    // A name that was not registered gives the default family.
    std::shared_ptr<Platform::Text::Font> getFont(const std::wstring& name, bool bold, bool italic) const;
    std::vector<FontDefine*> getFontDefineListByName();
    std::vector<FontDefine*> getFontDefineList();

    std::unordered_map<std::wstring, FontDefine> fonts;
    std::int32_t counter = 0;
};

}  // namespace Media
