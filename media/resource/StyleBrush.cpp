#include "media/resource/StyleBrush.h"

#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"

#include <vector>

namespace Resource {

namespace {

Platform::Draw::Color toDrawColor(const Media::ColorF& color)
{
    return Platform::Draw::Color{color.r, color.g, color.b, color.a};
}

// The key's value cut at commas; a missing key is an empty value, whose colour raises.
std::vector<Media::ColorF> readColors(const char* key)
{
    static const System::IniFile::VALUE empty;
    const System::IniFile::VALUE* value = &empty;
    if (auto* setting = System::Singleton<Setting::SettingService>::getInstance()) {
        value = &setting->color.getValue(key);
    }
    std::vector<Media::ColorF> colors;
    for (const auto& piece : value->split(",")) {
        colors.push_back(piece.toRGBA());
    }
    return colors;
}

const char* bodyKey(std::int32_t objectType, bool isControlObject)
{
    switch (objectType) {
    case 1:
        return isControlObject ? "ObjectControl" : "ObjectVideo";
    case 2:
        return "ObjectAudio";
    case 3:
        return "ObjectVideo";
    case 4:
    case 6:
        return "ObjectVideoFilter";
    case 5:
        return "ObjectAudioFilter";
    case 7:
    case 9:
        return "ObjectVideoEffect";
    case 8:
        return "ObjectAudioEffect";
    default:
        return "ObjectControl";
    }
}

}  // namespace

std::shared_ptr<Platform::Draw::SolidColorBrush> ColorBrush::create(const Media::ColorF& color)
{
    return std::make_shared<Platform::Draw::SolidColorBrush>(toDrawColor(color));
}

void ColorBrush::createFromStyle(const char* key, BrushSlot slot)
{
    const auto colors = readColors(key);
    *slot = create(colors.front());
}

void ColorBrush::createFromStyleList(const char* key, std::size_t index, BrushSlot slot)
{
    const auto colors = readColors(key);
    *slot = create(index < colors.size() ? colors[index] : colors.back());
}

std::shared_ptr<Platform::Draw::LinearGradientBrush> GradientBrush::create(const Media::ColorF& color0,
                                                                           const Media::ColorF& color1)
{
    return std::make_shared<Platform::Draw::LinearGradientBrush>(toDrawColor(color0), toDrawColor(color1));
}

void GradientBrush::createFromStyle(const char* key, BrushSlot slot)
{
    const auto colors = readColors(key);
    *slot = create(colors.front(), colors.back());
}

void GradientBrush::createFadeFromStyle(const char* key, float factor, BrushSlot slot)
{
    const Media::ColorF last = readColors(key).back();
    Media::ColorF faded = last;
    faded.a *= factor;
    *slot = create(faded, last);
}

Media::ComResource<Platform::Draw::Brush>& getObjectGradientBrush(StyleBrushList& list, std::int32_t objectType,
                                                                   bool isControlObject)
{
    return list.at(bodyKey(objectType, isControlObject));
}

Media::ComResource<Platform::Draw::Brush>& getObjectColorBrush(StyleBrushList& list, std::int32_t objectType,
                                                                bool isControlObject)
{
    return list.at(std::string(bodyKey(objectType, isControlObject)) + "Select");
}

StyleBrushList createStyleBrushList()
{
    StyleBrushList list;
    auto* setting = System::Singleton<Setting::SettingService>::getInstance();
    const System::IniFile::SectionMap* section = setting ? setting->style.findSectionMap("Color") : nullptr;
    if (!section) {
        return list;
    }
    for (const auto& [key, value] : *section) {
        const bool gradient = value.split(",").size() > 1;
        // The key lives in the section, which outlives the list.
        const char* name = key.c_str();
        list.emplace(key, Media::ComResource<Platform::Draw::Brush>([name, gradient](BrushSlot slot) {
                         if (gradient) {
                             GradientBrush::createFromStyle(name, slot);
                         } else {
                             ColorBrush::createFromStyle(name, slot);
                         }
                     }));
    }
    return list;
}

}  // namespace Resource
