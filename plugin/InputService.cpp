#include "plugin/InputService.h"

namespace Plugin {

InputService::InputService() = default;
InputService::~InputService() = default;

void InputService::updateExtTypeList() {}

}  // namespace Plugin
