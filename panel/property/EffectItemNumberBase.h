#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "effect/item/EffectItemNumber.h"
#include "panel/property/EffectItemControl.h"
#include "project/undo/UndoInstance.h"

namespace Control {
class TextIconButtonControl;
}
namespace Edit {
class EditService;
class Object;
}  // namespace Edit
namespace Effect {
class MovementBase;
class MovementDefine;
}  // namespace Effect
namespace Window {
class BaseMenu;
}

namespace Component {

// The part of a number row that names the track and edits its movement: a name button whose
// text opens the movement menu and whose picture opens the movement's settings.
class EffectItemNumberBase : public EffectItemControl<Effect::EffectItemNumber>, public Undo::UndoInstance {
public:
    EffectItemNumberBase(EffectSetting* block, Window::WindowControlList& rows,
                         const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                         std::int32_t height);
    ~EffectItemNumberBase() override;

    // The name is drawn active while the time-control panel shows this track.
    void procPaint() override;

    // Gives the target's track and the matching tracks of the other selected objects the
    // movement, with its option defaults; a track that has it already is left alone.
    void updateMovement(Effect::MovementDefine& movement);
    // Flips one option bit (1 acceleration, 2 deceleration, 4 ignore midpoints) to the
    // opposite of the target track's, on the tracks that still have the menu's movement.
    void updateMovementFlag(std::uint32_t bit);

    // The movement menu's entries for this track.
    void insertMovementMenu(Window::BaseMenu& menu);
    // Pops the movement menu up at the pointer.
    void showMovementMenu();
    // The name part's tooltip: the movement and, when it has settings, their values.
    std::wstring getMovementText() const;

    Control::TextIconButtonControl* nameButton = nullptr;
    // The movement the track had when its menu was built.
    Effect::MovementBase* menuMovement = nullptr;

protected:
    void clickName();
    void clickIcon();
    // The name button within the value area: at its left, the header width wide.
    void placeNameButton();

private:
    // One movement edit in one update section over the target's track, then the matching
    // tracks; each track it takes is recorded for undo before the change.
    void editMovementTracks(Edit::EditService& edit, const std::shared_ptr<Edit::Object>& target,
                            const std::function<bool(const Effect::EffectItemNumber&)>& takes,
                            const std::function<void(Effect::EffectItemNumber&, Edit::Object&)>& change);
};

}  // namespace Component
