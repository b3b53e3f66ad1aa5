#include "plugin/InputService.h"

namespace Plugin {

InputService::InputService() = default;
InputService::~InputService() = default;

void InputService::updateExtTypeList() {}

bool InputService::hasExtension(const std::wstring&, int) const
{
    return false;
}

std::optional<Effect::InputFileInfo> InputService::getInputFile(const std::wstring&, int) const
{
    return std::nullopt;
}

}  // namespace Plugin
