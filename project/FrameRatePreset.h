#pragma once

#include <cstdint>
#include <utility>

#include "core/IniFile.h"

namespace Edit {

// The frame rate for display: the key of the first preset whose rate and
// scale match, else rate / scale.
double getFrameRatePresetValue(std::int32_t rate, std::int32_t scale);
// Rate and scale of the first preset whose key equals the number, else the
// number over 1000000 reduced by tens; a result beyond 32 bits gives 0, 1.
std::pair<std::int32_t, std::int32_t> getFrameRatePresetRate(double framesPerSecond);

// The same over a given preset section ("FrameRate" of the system settings);
// null means no presets.
double getFrameRatePresetValue(std::int32_t rate, std::int32_t scale, const System::IniFile::SectionMap* presets);
std::pair<std::int32_t, std::int32_t> getFrameRatePresetRate(double framesPerSecond,
                                                             const System::IniFile::SectionMap* presets);

}  // namespace Edit
