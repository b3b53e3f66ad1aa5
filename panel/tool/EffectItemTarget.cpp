/*
 * Tracks which effect parameter a tool panel edits and builds the captions for it. A target pairs
 * a raw item pointer with the shared effect that owns it, so the fields are dropped together.
 * Lookups walk an object's effect list, either to find the effect holding a given item or to
 * collect its time-controlled tracks. The colour variant adds further effects, which show up in
 * its caption and get undo records of their own.
 */
#include "panel/tool/EffectItemTarget.h"

#include <algorithm>

#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "project/Object.h"
#include "project/undo/UndoService.h"
#include "window/BaseMenu.h"

namespace Component {

void EffectItemTarget::clear()
{
    object.reset();
    effect.reset();
    item = nullptr;
}

std::wstring EffectItemTarget::getEffectName() const
{
    if (!effect) {
        return {};
    }
    // Without an object, or with an empty effect list, an output effect falls back to its own
    // name.
    if (effect->kind == Effect::EffectKind::Output && object && !object->effects.list.empty()) {
        return object->effects.list.front()->getDisplayName();
    }
    return effect->getDisplayName();
}

std::wstring EffectItemTarget::getItemName() const
{
    return item != nullptr && effect ? item->getDisplayLabel(effect->name) : std::wstring();
}

std::wstring EffectItemTarget::getNumberCaption() const
{
    std::wstring caption = getEffectName() + L" [";
    const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(item);
    const Effect::EffectItemNumberGroup* group = number != nullptr ? number->group : nullptr;
    // An item that is no number, or whose group is unlinked or empty, is captioned with its own
    // label alone.
    if (group == nullptr || !group->linked || group->members.empty()) {
        return caption + getItemName() + L"]";
    }
    // With members X, Y, Z and Y bound, start is 1 and the caption lists Y,Z,X. A number absent
    // from its group leaves start at count, and the modulo then begins at the first member.
    const std::size_t count = group->members.size();
    std::size_t start = 0;
    while (start < count && group->members[start] != number) {
        ++start;
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) {
            caption += L",";
        }
        caption += group->members[(start + k) % count]->getDisplayLabel(effect->name);
    }
    return caption + L"]";
}

// Compares addresses only; the item itself is not read.
std::shared_ptr<Effect::EffectBase> EffectItemTarget::findHolder(const Edit::Object& object,
                                                                 const Effect::EffectItem* item)
{
    for (const auto& effect : object.effects.list) {
        if (std::find(effect->items.begin(), effect->items.end(), item) != effect->items.end()) {
            return effect;
        }
    }
    return nullptr;
}

std::vector<EffectItemTarget> EffectItemTarget::listTimeTargets(const std::shared_ptr<Edit::Object>& object)
{
    std::vector<EffectItemTarget> targets;
    if (!object) {
        return targets;
    }
    for (const auto& effect : object->effects.list) {
        for (Effect::EffectItem* item : effect->items) {
            // Relies on the order of the EffectItemType values, both ends included.
            if (item->typeCode < Effect::EffectItemType::Number || item->typeCode > Effect::EffectItemType::SpeedNumber) {
                continue;
            }
            const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(item);
            if (number == nullptr || number->movement == nullptr || number->movement->usesTimeCurve == 0) {
                continue;
            }
            const Effect::EffectItemNumberGroup* group = number->group;
            // Numbers of an unlinked group, or of a group with one member, each get their own
            // entry.
            if (group != nullptr && group->linked && group->members.size() > 1 && group->members.front() != number) {
                continue;
            }
            targets.push_back({object, effect, item});
        }
    }
    return targets;
}

// Hides the base clear, which is not virtual, so it has to be called on an EffectColorTarget for
// the others to go too.
void EffectColorTarget::clear()
{
    EffectItemTarget::clear();
    others.clear();
}

std::wstring EffectColorTarget::getCaption() const
{
    std::wstring caption = getEffectName() + L" [" + getItemName() + L"]";
    if (!others.empty()) {
        caption += L" (" + Window::translateMenuCaption(L"複数") + L")";
    }
    return caption;
}

void EffectColorTarget::pushUndo() const
{
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    // Without a bound effect nothing is recorded, not even for the others.
    if (undo == nullptr || !effect) {
        return;
    }
    undo->pushEffectUpdate(effect);
    for (const auto& other : others) {
        undo->pushEffectUpdate(other);
    }
}

}  // namespace Component
