/*
 * Records an effect's items as clones, one slot for each item in the effect's order. Two full
 * records are stored, commit compares them and thins both in place, and restore writes back the
 * slots that are left. Since slots match items by index alone, differing counts raise an
 * exception.
 */
#include "project/undo/EffectUndoUpdate.h"

#include "core/Exception.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItem.h"
#include "effect/item/EffectItemText.h"
#include "project/UpdateSection.h"

namespace Effect {

void EffectUndoUpdate::store(const EffectBase& effect)
{
    items.clear();
    items.reserve(effect.items.size());
    for (const EffectItem* item : effect.items) {
        items.push_back(item->clone());
    }
    disable = effect.disable;
    lock = effect.lock;
}

void EffectUndoUpdate::restore(const std::shared_ptr<EffectBase>& effect, Edit::UpdateSection& section) const
{
    // Checked before the first write, so a mismatch leaves the effect as it was.
    if (items.size() != effect->items.size()) {
        throw System::makeException("Effect::EffectUndoUpdate::restore", "different number of items.");
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An empty slot was equal on both sides, so the item keeps its present value.
        if (items[i]) {
            effect->items[i]->assign(*items[i]);
        }
    }
    effect->disable = disable;
    effect->lock = lock;
    effect->changed = true;
    section.markEffectsChanged();
}

// With three items of which the second changed, both records end as {empty, clone, empty}. The
// flags are compared too, so a record can count as changed with no clones left.
bool EffectUndoUpdate::commit(EffectUndoUpdate& before, EffectUndoUpdate& after)
{
    if (before.items.size() != after.items.size()) {
        throw System::makeException("Effect::EffectUndoUpdate::commit", "different number of items.");
    }
    bool changed = false;
    for (std::size_t i = 0; i < before.items.size(); ++i) {
        auto& first = before.items[i];
        auto& second = after.items[i];
        if (!first && !second) {
            continue;
        }
        if (first && second && first->equals(*second)) {
            first.reset();
            second.reset();
            continue;
        }
        changed = true;
        // The type is read from the first clone; the second is cast on the rule that a slot holds
        // the same item in both records.
        if (first && second && first->typeCode == EffectItemType::Text) {
            EffectItem::to<EffectItemText>(*first).trimCommonParts(EffectItem::to<EffectItemText>(*second));
        }
    }
    return changed || before.disable != after.disable || before.lock != after.lock;
}

bool EffectUndoUpdate::hasOnlyEffectItem(const EffectBase& effect, const EffectItem& item) const
{
    if (items.size() != effect.items.size()) {
        throw System::makeException("Effect::EffectUndoUpdate::hasOnlyEffectItem", "different number of items.");
    }
    bool any = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) {
            continue;
        }
        // Compares addresses, so an equal value in another item doesn't match. A record with no
        // clones, such as one for a changed flag, gives false.
        if (effect.items[i] != &item) {
            return false;
        }
        any = true;
    }
    return any;
}

}  // namespace Effect
