#pragma once

#include <memory>
#include <string>

#include "effect/movement/MovementBase.h"

namespace Plugin {
class ScriptPlugin;
}

namespace Effect {

// A movement mode written as a script: its comment header declares options and
// parameters, its body gives one value per request.
class ScriptMovement final : public MovementBase {
public:
    explicit ScriptMovement(const std::wstring& name);
    ~ScriptMovement() override;

    // Reads the header of scriptText; labelTarget (may be null) receives "--label".
    // Without a "--script" engine, the one of engineTag is taken.
    void makeScriptParams(std::wstring* labelTarget, const char* engineTag);

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;

    // name of the base points into it.
    const std::wstring scriptName;
    std::wstring information;
    std::wstring folder;
    // The file the script was registered from; a reload refreshes it from that file only.
    std::wstring path;
    std::string scriptText;
    // The "--script" engine, else the file's; none when neither is registered.
    std::shared_ptr<Plugin::ScriptPlugin> engine;
};

}  // namespace Effect
