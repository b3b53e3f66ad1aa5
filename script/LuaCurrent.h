#pragma once

#include <string>

#include "script/LuaModule.h"

namespace Plugin {
class LuaInstance;
}

namespace Script {

// The run the calling thread is inside. A script instance sets both for its
// lifetime and restores the outer run's when it ends; only the thread holding
// the script lock runs scripts, so these are per thread.
struct CurrentRun {
    const Plugin::LuaModule* binding = nullptr;
    Plugin::LuaInstance* instance = nullptr;
};
CurrentRun& currentRun();

// The binding of the engine whose run is current; raises when no script runs.
const Plugin::LuaModule& lua();
// The innermost live instance; raises when no script runs.
Plugin::LuaInstance& currentInstance();

// The variable assignments put in front of the next effect script's text.
std::string& variablePrelude();

// The text settings of obj.setfont and obj.load, reset before every effect run.
struct TextSetting {
    std::wstring font;
    double size = 40.0;
    int type = 0;
    float color1[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float color2[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool bold = false;
    bool italic = false;
    double spacingX = 0.0;
    double spacingY = 0.0;
};
TextSetting& textSetting();

}  // namespace Script
