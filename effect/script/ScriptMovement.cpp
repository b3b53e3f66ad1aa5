#include "effect/script/ScriptMovement.h"

#include "effect/NotBuilt.h"

namespace Effect {

ScriptMovement::ScriptMovement(const std::wstring& name)
    : MovementBase(nullptr, -1, -1, -1, 0, 1, 1, 0), scriptName(name)
{
    this->name = scriptName.c_str();
}

ScriptMovement::~ScriptMovement() = default;

double ScriptMovement::getValueAt(const EffectItemNumber&, const Render::SectionTime&,
                                  const MovementPlace&) const
{
    notBuilt("Effect::ScriptMovement::getValue");
}

}  // namespace Effect
