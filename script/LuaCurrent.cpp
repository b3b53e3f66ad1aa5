/*
 * Holds what a script run shares on its thread: the run's binding and instance, the variable
 * prelude and the text settings; lua and currentInstance throw std::logic_error while their
 * pointer is null.
 */
#include "script/LuaCurrent.h"

#include <stdexcept>

namespace Script {

namespace {

thread_local CurrentRun current;
thread_local std::string prelude;
thread_local TextSetting text;

}  // namespace

CurrentRun& currentRun()
{
    return current;
}

const Plugin::LuaModule& lua()
{
    if (current.binding == nullptr) {
        throw std::logic_error("no script is running");
    }
    return *current.binding;
}

Plugin::LuaInstance& currentInstance()
{
    if (current.instance == nullptr) {
        throw std::logic_error("no script is running");
    }
    return *current.instance;
}

std::string& variablePrelude()
{
    return prelude;
}

TextSetting& textSetting()
{
    return text;
}

}  // namespace Script
