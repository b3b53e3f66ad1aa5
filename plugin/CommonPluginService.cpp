#include "plugin/CommonPluginService.h"

namespace Plugin {

CommonPluginService::CommonPluginService() = default;
CommonPluginService::~CommonPluginService() = default;

}  // namespace Plugin
