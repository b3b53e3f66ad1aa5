/*
 * Keeps one process-wide table of movement modes by name and the current no-movement mode. Lookups
 * return raw pointers while the table shares ownership.
 */
#include "effect/movement/MovementLookup.h"

#include "core/Exception.h"
#include "effect/movement/NoMove.h"

#include <map>
#include <utility>

namespace Effect {

namespace {

// The order of the members matters: own is built first, and noMove copies it.
struct Table {
    // The stand-in kept for the times no effect service runs.
    std::shared_ptr<MovementBase> own = std::make_shared<NoMove>();
    std::shared_ptr<MovementBase> noMove = own;
    std::map<std::wstring, std::shared_ptr<MovementBase>> byName;

    Table() { byName.emplace(noMove->name, noMove); }
};

// Built on first use, so it is ready even for calls made during static initialisation.
Table& table()
{
    static Table instance;
    return instance;
}

}  // namespace

MovementBase* MovementLookup::getNoMove()
{
    return table().noMove.get();
}

MovementBase* MovementLookup::find(const std::wstring& name)
{
    const auto it = table().byName.find(name);
    if (it == table().byName.end()) {
        throw System::makeException("Effect::EffectService::findMovement", "not found movement.");
    }
    return it->second.get();
}

// A mode already registered under the same name is replaced.
void MovementLookup::add(std::shared_ptr<MovementBase> movement)
{
    const std::wstring name = movement->name;
    table().byName[name] = std::move(movement);
}

void MovementLookup::setNoMove(std::shared_ptr<MovementBase> movement)
{
    Table& current = table();
    current.noMove = std::move(movement);
    // Keeps find and getNoMove returning the same object for this name.
    current.byName[current.noMove->name] = current.noMove;
}

// Pointers fetched earlier stay valid only if something else still owns their modes.
void MovementLookup::reset()
{
    Table& current = table();
    current.noMove = current.own;
    current.byName.clear();
    current.byName.emplace(current.noMove->name, current.noMove);
}

}  // namespace Effect
