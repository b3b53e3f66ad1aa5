/*
 * Reads one layout number from the settings; the caller's fallback also goes to the integer
 * conversion as its default.
 */
#include "panel/tool/StyleLayoutMetric.h"

#include "core/SettingService.h"
#include "core/Singleton.h"

namespace Component {

std::int32_t layoutMetric(const char* key, std::int32_t fallback)
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    return settings != nullptr ? settings->layout.getValue(key).toInt(fallback) : fallback;
}

}  // namespace Component
