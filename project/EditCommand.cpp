/*
 * Each command accepts its arguments and returns at once: the project stays as it was, no callback
 * runs, and nothing is raised or posted.
 */
#include "project/EditCommand.h"

namespace Edit {

void EditCommand::createObject(const wchar_t*, std::int32_t, std::int32_t, const std::function<void(Object&)>&) {}

void EditCommand::setEffect(const std::shared_ptr<Object>&, const wchar_t*, Effect::EffectBase*, bool) {}

void EditCommand::loadObjectAlias(const std::wstring&, std::int32_t, std::int32_t) {}

void EditCommand::loadEffectAlias(const std::shared_ptr<Object>&, const std::wstring&, Effect::EffectBase*, bool) {}

}  // namespace Edit
