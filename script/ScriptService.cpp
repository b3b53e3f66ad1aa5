#include "script/ScriptService.h"

namespace Plugin {

ScriptService::ScriptService() = default;
ScriptService::~ScriptService() = default;

}  // namespace Plugin
