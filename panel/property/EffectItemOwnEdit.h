#pragma once

#include <functional>

namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit

namespace Component {

class EffectItemBaseControl;

// An edit of a row's own item that no other selected object follows: the integer, layer-range,
// text and string rows. One transaction with the object-changed and time-panel flags.
struct OwnItemEdit {
    // Opens the undo group and records the owning effect: one undo step. Off for a change inside
    // a gesture, whose begin recorded what it changes.
    bool record = true;
    bool textPanel = false;
    // Tells the effect of the change (event 1, when the item asks for it).
    bool notify = false;

    // write(section, target object) stores the value and may mark more kinds of change.
    void run(EffectItemBaseControl& row,
             const std::function<void(Edit::UpdateSection& section, Edit::Object* target)>& write) const;
};

}  // namespace Component
