#include "plugin/FilterPluginService.h"

namespace Plugin {

FilterPluginService::FilterPluginService() = default;
FilterPluginService::~FilterPluginService() = default;

}  // namespace Plugin
