#pragma once

#include <memory>
#include <vector>

namespace Edit {
class UpdateSection;
}

namespace Effect {

class EffectBase;
class EffectItem;

// An effect's item values and its disable and lock flags. After commit a part
// keeps only the clones of items that changed; a changed text keeps only its
// differing middle and the lengths of the common beginning and end.
class EffectUndoUpdate {
public:
    void store(const EffectBase& effect);
    void restore(const std::shared_ptr<EffectBase>& effect, Edit::UpdateSection& section) const;
    // Raises "different number of items." when the item count changed since the push.
    static bool commit(EffectUndoUpdate& before, EffectUndoUpdate& after);
    // Whether every clone this part holds, at least one, sits at the item's position in the effect.
    bool hasOnlyEffectItem(const EffectBase& effect, const EffectItem& item) const;

    // One slot per item; an empty slot is an unchanged item.
    std::vector<std::unique_ptr<EffectItem>> items;
    bool disable = false;
    bool lock = false;
};

}  // namespace Effect
