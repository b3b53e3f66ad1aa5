#pragma once

#include <cstdint>
#include <functional>

#include "panel/property/EffectItemBaseControl.h"

namespace Control {
class TextButtonControl;
}
namespace Effect {
class EffectItemCheck;
class EffectItemColor;
class EffectItemComboFile;
class EffectItemMaskSelect;
class EffectItemSelect;
}  // namespace Effect

namespace Component {

// The write rules of the single-value items, used for the row's item and for every matching
// item of the other selected objects alike.
namespace ItemStore {
void storeCheck(Effect::EffectItemCheck& item, bool value);
// A value that is no key of the item's list stores the list's first (smallest) key.
void storeSelect(Effect::EffectItemSelect& item, std::int32_t value);
// The file path goes; the index is validated against the list.
void storeComboFile(Effect::EffectItemComboFile& item, std::int32_t index);
// The file path and the scene go; the built-in mask is validated against the figure list.
void storeMaskSelect(Effect::EffectItemMaskSelect& item, std::int32_t figure);
void storeColor(Effect::EffectItemColor& item, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
}  // namespace ItemStore

// A row over one item class. The typed item is the given item downcast: none for an item of
// another class. Edits go through apply (one step) or the gesture trio (one step per gesture).
template <class Item>
class EffectItemControl : public EffectItemBaseControl {
public:
    using TypedWrite = std::function<void(Item& item, Edit::Object* object)>;
    using TypedMatch = std::function<bool(const Item& candidate)>;

    EffectItemControl(EffectSetting* block, Window::WindowControlList& rows,
                      const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                      std::int32_t height)
        : EffectItemBaseControl(block, rows, effect, height), item(dynamic_cast<Item*>(&item))
    {
    }

    Effect::EffectItem* getItem() const override { return item; }

    Item* const item;

protected:
    // Writes the target's item and the matching items of the other selected objects in one
    // transaction with one undo step, and shows the value. The row may be gone after it.
    void apply(const TypedWrite& write, const ChangeFlags& flags = {}, const TypedMatch& match = {})
    {
        applyEdit(wrap(write), wrapMatch(match), flags);
    }
    void beginGesture() { beginGestureEdit(); }
    // One change of a gesture: a transaction that records and commits nothing.
    void applyInGesture(const TypedWrite& write, const ChangeFlags& flags = {}, const TypedMatch& match = {})
    {
        applyGestureEdit(wrap(write), wrapMatch(match), flags);
    }
    void endGesture() { endGestureEdit(); }
    MatchList findMatches(const TypedMatch& match = {}) const { return findMatchingItems(wrapMatch(match)); }
    // A text button over the part of the line the item names, for items with a left and right.
    Control::TextButtonControl& addSpanButton()
    {
        if (item != nullptr) {
            setHorizontalRange(item->left, item->right);
        }
        return this->template addChild<Control::TextButtonControl>(0, 0, 0, 0, 0);
    }

private:
    static ItemWrite wrap(const TypedWrite& write)
    {
        return [write](Effect::EffectItem& target, Edit::Object* object) {
            write(static_cast<Item&>(target), object);
        };
    }
    // Candidates of another item class never match.
    static ItemMatch wrapMatch(const TypedMatch& match)
    {
        return [match](const Effect::EffectItem& candidate) {
            const auto* typed = dynamic_cast<const Item*>(&candidate);
            return typed != nullptr && (!match || match(*typed));
        };
    }
};

}  // namespace Component
