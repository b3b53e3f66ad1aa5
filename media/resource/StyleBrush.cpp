/*
 * Makes solid and gradient brushes from given colours or from the colour settings. A setting may
 * hold several colours separated by commas, and the style methods differ in which of them they
 * use. Settings are read again on each call, so a new brush follows a changed setting while
 * brushes already made keep their colours.
 */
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
    // Used when there is no settings service; static, so the pointer to it stays valid.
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

}  // namespace

std::shared_ptr<Platform::Draw::SolidColorBrush> ColorBrush::create(const Media::ColorF& color)
{
    return std::make_shared<Platform::Draw::SolidColorBrush>(toDrawColor(color));
}

std::shared_ptr<Platform::Draw::SolidColorBrush> ColorBrush::createFromStyle(const char* key)
{
    // Taking front or back relies on readColors returning at least one colour.
    return create(readColors(key).front());
}

// An index past the end takes the last colour: with two colours, index 5 gives the second.
std::shared_ptr<Platform::Draw::SolidColorBrush> ColorBrush::createFromStyleList(const char* key, std::size_t index)
{
    const auto colors = readColors(key);
    return create(index < colors.size() ? colors[index] : colors.back());
}

std::shared_ptr<Platform::Draw::LinearGradientBrush> GradientBrush::create(const Media::ColorF& color0,
                                                                           const Media::ColorF& color1)
{
    return std::make_shared<Platform::Draw::LinearGradientBrush>(toDrawColor(color0), toDrawColor(color1));
}

// Runs from the first colour to the last. Colours between them are ignored, and a single colour
// gives a uniform brush.
std::shared_ptr<Platform::Draw::LinearGradientBrush> GradientBrush::createFromStyle(const char* key)
{
    const auto colors = readColors(key);
    return create(colors.front(), colors.back());
}

std::shared_ptr<Platform::Draw::LinearGradientBrush> GradientBrush::createFadeFromStyle(const char* key, float factor)
{
    const Media::ColorF last = readColors(key).back();
    Media::ColorF faded = last;
    faded.a *= factor;
    return create(last, faded);
}

}  // namespace Resource
