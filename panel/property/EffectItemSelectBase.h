#pragma once

#include <cstdint>
#include <optional>

namespace System {
class SelectList;
}
namespace Control {
class TextButtonWheelControl;
}

namespace Component {

// The value a Ctrl+wheel step over a list row moves to: a value missing from the
// list goes to the first, a turn towards the user (negative delta) to the next
// value and away to the previous one; none past either end or when nothing changes.
std::optional<std::int32_t> wheelStepValue(const System::SelectList& list, std::int32_t current, std::int32_t delta);

// The list behaviour of a row's value button: a click opens the shared list box below it,
// the wheel steps the value while Ctrl is held or moves the open list's selection; without
// either the wheel is left to the panel.
class EffectItemSelectBase {
public:
    EffectItemSelectBase() = default;
    // Closes the list box it opened: its entries point at this row.
    virtual ~EffectItemSelectBase();
    EffectItemSelectBase(const EffectItemSelectBase&) = delete;
    EffectItemSelectBase& operator=(const EffectItemSelectBase&) = delete;

    // Applies a value chosen in the list or by the wheel.
    virtual void select(std::int32_t value) = 0;
    // Adds one entry per list value, the current one marked.
    virtual void fillList();

    void openList();
    void wheel(std::int32_t delta);
    bool takesWheel() const;
    bool ownsOpenList() const;

    Control::TextButtonWheelControl* valueButton = nullptr;

protected:
    // The value list and the value now held (possibly no value of the list).
    virtual const System::SelectList& getSelectList() const = 0;
    virtual std::int32_t getSelectValue() const = 0;
    // Wires the click and the wheel of the value button to the list.
    void attachValueButton(Control::TextButtonWheelControl& button);
};

}  // namespace Component
