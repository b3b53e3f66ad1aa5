#include "script/ScriptModuleService.h"

namespace Plugin {

ScriptModuleService::ScriptModuleService() = default;
ScriptModuleService::~ScriptModuleService() = default;

}  // namespace Plugin
