#include "core/SettingService.h"

namespace Setting {

SettingService::SettingService() = default;
SettingService::~SettingService() = default;

}  // namespace Setting
