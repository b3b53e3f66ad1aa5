/*
 * Parses style font values and sets up the ten interface formats. Each format receives a
 * generator, and the settings are read when that generator runs.
 */
#include "media/resource/FontList.h"

#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"

namespace Resource {

StyleFont readStyleFont(const char* key)
{
    static const System::IniFile::VALUE empty;
    const System::IniFile::VALUE* value = &empty;
    if (auto* setting = System::Singleton<Setting::SettingService>::getInstance()) {
        value = &setting->font.getValue(key);
    }
    // "12,Name" gives size 12 and family "Name"; parts after a second comma are ignored.
    const auto parts = value->split(",");
    StyleFont font;
    font.size = parts[0].toFloat();
    font.family = parts.size() >= 2 ? parts[1].toString() : Setting::Metric::defaultFamily;
    return font;
}

namespace {

Media::ComResource<Platform::Text::QtTextFormat>::Generator keyed(const char* key)
{
    // Only the pointer to the key is captured, so keys must outlive the formats, as string
    // literals do.
    return [key](std::shared_ptr<Platform::Text::QtTextFormat>* slot) {
        const StyleFont font = readStyleFont(key);
        *slot = TextFormat::create(font.family, font.size);
    };
}

}  // namespace

FontList::FontList()
{
    formats.reserve(10);
    formats.emplace_back(keyed("Control"));
    // The lambda keeps this, which stays valid because the list cannot be copied. It works from
    // format 0 at the time it runs: size 15 there gives 12 here.
    formats.emplace_back([this](std::shared_ptr<Platform::Text::QtTextFormat>* slot) {
        TextFormat& control = formats[0];
        *slot = TextFormat::create(control.getName(), control.get()->getFontSize() * 0.8f);
    });
    for (const char* key : {"EditControl", "LayerObject", "PreviewTime", "TimeGauge", "LevelMeter", "Footer",
                            "TextEdit", "Log"}) {
        formats.emplace_back(keyed(key));
    }
}

}  // namespace Resource
