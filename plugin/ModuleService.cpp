#include "plugin/ModuleService.h"

namespace Plugin {

ModuleService::ModuleService() = default;
ModuleService::~ModuleService() = default;

void ModuleService::loadTrustFile() {}
void ModuleService::saveTrustFile() {}

}  // namespace Plugin
