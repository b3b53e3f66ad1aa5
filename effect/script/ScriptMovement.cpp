/*
 * Gives a movement its value by running a script through the host's hook, and turns each
 * std::exception into a logged 0.0.
 */
#include "effect/script/ScriptMovement.h"

#include <stdexcept>

#include "core/Log.h"
#include "effect/EffectHooks.h"
#include "effect/movement/MovementPlace.h"

namespace Effect {

ScriptMovement::ScriptMovement(const std::wstring& name)
    : MovementBase(nullptr, -1, -1, -1, 0, 1, 1, 0), scriptName(name)
{
    // The base is built before scriptName exists, so it starts with a null name and gets the
    // pointer here; scriptName is const, which keeps the pointer valid.
    this->name = scriptName.c_str();
}

ScriptMovement::~ScriptMovement() = default;

double ScriptMovement::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                                  const MovementPlace& place) const
{
    try {
        const auto& run = effectHooks().runMovementScript;
        if (!run) {
            // Thrown only to reach the catch below, which logs it.
            throw std::runtime_error("no script engine");
        }
        if (place.view == nullptr) {
            throw std::runtime_error("no render context");
        }
        // The engine publishes the run's context to the script's obj functions; the run only reads it.
        return run(*this, item, time, const_cast<Render::RenderVideoTargetObject&>(*place.view));
    } catch (const std::exception& e) {
        System::Log::warn("Effect::ScriptMovement::getValue", "script exception: %s", e.what());
        return 0.0;
    }
}

}  // namespace Effect
