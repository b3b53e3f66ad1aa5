#pragma once

#include <memory>

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}

namespace Menu {

// The preset menu of the effect at the pointer: its presets, then the entry that makes a
// new one; scopeAll only preselects the new preset's scope.
void showPresetMenu(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                    bool scopeAll);
// The preset dialog, then the new preset's file; the dialog comes back as it was left when
// the user declines to replace a preset of the same name.
void createPreset(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                  bool scopeAll);

}  // namespace Menu
