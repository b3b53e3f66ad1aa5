#include "plugin/PluginHandleList.h"

namespace Plugin {

LogHandleList::LogHandleList() = default;
LogHandleList::~LogHandleList() = default;

ConfigHandleList::ConfigHandleList() = default;
ConfigHandleList::~ConfigHandleList() = default;

}  // namespace Plugin
