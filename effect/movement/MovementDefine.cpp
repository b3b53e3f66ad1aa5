/*
 * Wraps a movement mode as a menu entry, using the mode's name as key and translating it only for
 * display.
 */
#include "effect/movement/MovementDefine.h"

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/movement/MovementBase.h"

namespace Effect {

// The base is built before the member, so the name is read before the pointer is moved away. The
// movement must not be null.
MovementDefine::MovementDefine(std::shared_ptr<MovementBase> movement, std::int32_t order)
    : MenuDefineBase("Movement", movement->name, order, std::wstring(), true), movement(std::move(movement))
{
}

MovementDefine::~MovementDefine() = default;

std::wstring MovementDefine::getName() const
{
    return movement->name;
}

std::wstring MovementDefine::getDisplayName() const
{
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return movement->name;
    }
    return translate->translateMenu(movement->name);
}

}  // namespace Effect
