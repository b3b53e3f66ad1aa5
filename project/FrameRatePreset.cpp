/*
 * Turns a rate and scale pair into one display number and back. Both directions search the preset
 * section first, whose keys are the numbers and whose values are "rate/scale" texts, and fall back
 * to arithmetic when nothing matches. The short overloads pass in the system settings' section, or
 * null when the setting service does not exist.
 */
#include "project/FrameRatePreset.h"

#include <cmath>
#include <limits>

#include "core/SettingService.h"
#include "core/Singleton.h"

namespace Edit {

namespace {

const System::IniFile::SectionMap* systemPresets()
{
    const auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr) {
        return nullptr;
    }
    return settings->system.findSectionMap("FrameRate");
}

// "rate/scale", the scale 1 when missing.
bool readPresetValue(const std::string& text, std::int32_t& rate, std::int32_t& scale)
{
    const std::size_t slash = text.find('/');
    int r = 0;
    int s = 1;
    // Without a slash, slash is npos and substr takes the whole text.
    if (!System::IniFile::readInt(text.substr(0, slash), r)) {
        return false;
    }
    if (slash != std::string::npos && !System::IniFile::readInt(text.substr(slash + 1), s)) {
        return false;
    }
    rate = r;
    scale = s;
    return true;
}

}  // namespace

double getFrameRatePresetValue(std::int32_t rate, std::int32_t scale, const System::IniFile::SectionMap* presets)
{
    if (presets != nullptr) {
        for (const auto& [key, value] : *presets) {
            std::int32_t r = 0;
            std::int32_t s = 1;
            double number = 0.0;
            // Compared as a pair, not as a quotient: a preset of 30/1 does not answer for 60/2.
            // Entries that fail to parse are passed over.
            if (readPresetValue(value.text, r, s) && r == rate && s == scale
                && System::IniFile::readDouble(key, number)) {
                return number;
            }
        }
    }
    return double(rate) / double(scale);
}

std::pair<std::int32_t, std::int32_t> getFrameRatePresetRate(double framesPerSecond,
                                                             const System::IniFile::SectionMap* presets)
{
    if (presets != nullptr) {
        for (const auto& [key, value] : *presets) {
            double number = 0.0;
            std::int32_t r = 0;
            std::int32_t s = 1;
            if (System::IniFile::readDouble(key, number) && number == framesPerSecond
                && readPresetValue(value.text, r, s)) {
                return {r, s};
            }
        }
    }
    const double scaled = framesPerSecond * 1000000.0;
    // Also catches NaN and infinity; the bound keeps llround within 64 bits.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18) {
        return {0, 1};
    }
    std::int64_t rate = std::llround(scaled);
    std::int64_t scale = 1000000;
    // 29.97 starts as 29970000/1000000 and ends as 2997/100, since 2997 no longer divides by ten;
    // 0 ends as 0/1.
    while (scale > 1 && rate % 10 == 0) {
        rate /= 10;
        scale /= 10;
    }
    if (rate > std::numeric_limits<std::int32_t>::max() || rate < std::numeric_limits<std::int32_t>::min()) {
        return {0, 1};
    }
    return {std::int32_t(rate), std::int32_t(scale)};
}

double getFrameRatePresetValue(std::int32_t rate, std::int32_t scale)
{
    return getFrameRatePresetValue(rate, scale, systemPresets());
}

std::pair<std::int32_t, std::int32_t> getFrameRatePresetRate(double framesPerSecond)
{
    return getFrameRatePresetRate(framesPerSecond, systemPresets());
}

}  // namespace Edit
