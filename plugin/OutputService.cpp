#include "plugin/OutputService.h"

namespace Plugin {

OutputService::OutputService() = default;
OutputService::~OutputService() = default;

}  // namespace Plugin
