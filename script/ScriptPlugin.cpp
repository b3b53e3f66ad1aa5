/*
 * Supplies the fallback for engines without expression evaluation: executeScript throws unless a
 * subclass overrides it.
 */
#include "script/ScriptPlugin.h"

#include "core/Exception.h"

namespace Plugin {

ScriptPlugin::~ScriptPlugin() = default;

double ScriptPlugin::executeScript(const std::string&)
{
    throw System::makeException("Plugin::ScriptPlugin::executeScript", "not implement.");
}

}  // namespace Plugin
