/*
 * Gives number-track rows their name button, its icon and the movement menu with the edits behind
 * it. A menu pick ends in updateMovement or updateMovementFlag; each hands a test and a change to
 * editMovementTracks, which applies them to this row's track and its matches inside one update
 * section. Closing that section rebuilds the rows, so what is needed afterwards must be copied out
 * of the row beforehand. The menu also notes the movement it was built for, and later flag changes
 * are limited to tracks with that movement.
 */
#include "panel/property/EffectItemNumberBase.h"

#include "command/EditCommand.h"
#include "command/PopupMenuBuilder.h"
#include "core/FormatDouble.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementDefine.h"
#include "media/resource/StyleImageSet.h"
#include "panel/tool/EffectTimeSettingComponent.h"
#include "platform/ui/Menu.h"
#include "platform/ui/VirtualKey.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "window/BaseMenu.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/widget/TextIconButtonControl.h"

namespace Component {

namespace {

constexpr int kAlt = 18;
// Pictures of the style set: a clock for time control, a gear for settings.
constexpr std::size_t kTimeControlPicture = 20;
constexpr std::size_t kSettingsPicture = 16;

bool hasSettings(const Effect::MovementBase& movement)
{
    return !movement.paramNames.empty();
}

bool isTimeControl(const Effect::MovementBase& movement)
{
    return movement.usesTimeCurve != 0;
}

// The values of the track's settings, "1.5,2".
std::wstring paramsText(const Effect::EffectItemNumber& item)
{
    std::wstring text;
    // A track without settings gives an empty text; the comma goes in only once a value is already
    // there.
    for (const double value : item.readMovementParams()) {
        if (!text.empty()) {
            text += L",";
        }
        text += System::formatDouble(value);
    }
    return text;
}

// The track itself, or every member of its linked group.
std::vector<Effect::EffectItemNumber*> membersOf(Effect::EffectItemNumber& item)
{
    // A linked group is edited as one, so callers loop over this list and need no case of their
    // own for a single track. The pointers are borrowed, not owned.
    if (item.isLinkedGroupOf(0)) {
        return item.group->members;
    }
    return {&item};
}

std::int32_t pointCountOf(const Edit::Object& object)
{
    // The offsets list only the points between the two ends: no offsets give 2 points, three
    // offsets give 5.
    return static_cast<std::int32_t>(object.frame.sectionOffsets.size()) + 2;
}

void markMovementEdit(Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& target)
{
    section.markObjectEffectsChanged(target);
    section.beginUndoGroup();
}

}  // namespace

EffectItemNumberBase::EffectItemNumberBase(EffectSetting* block, Window::WindowControlList& rows,
                                           const std::shared_ptr<Effect::EffectBase>& effect,
                                           Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    auto button = std::make_unique<Control::TextIconButtonControl>(this, 0, 0, headerWidth, -2);
    // The raw pointer is taken before the move, which leaves the local pointer empty. The list of
    // children owns the button from then on.
    nameButton = button.get();
    children.push_back(std::move(button));
    // Placing comes before the item test, so the button has its position even in a row without an
    // item.
    placeNameButton();
    if (this->item == nullptr) {
        return;
    }
    nameButton->text = makeLabel(*this->item, *effect);
    nameButton->clickCallback = [this](Control::ButtonControl&) { clickName(); };
    nameButton->iconControl.clickCallback = [this](Control::TextIconButtonControl::IconControl&) { clickIcon(); };
    const Effect::MovementBase& movement = *this->item->movement;
    // Time control is tested first: a movement that has both a time curve and settings gets the
    // clock, and its settings are reached through the menu or an Alt click. A movement with
    // neither gets no picture.
    if (isTimeControl(movement)) {
        nameButton->iconBitmap = images->bitmaps[kTimeControlPicture].createResource();
        nameButton->iconControl.hoverCallback = [this](Control::TextIconButtonControl::IconControl&) {
            Window::ToolTips::showAtCursor(translateText(L"時間制御を編集"), -1);
        };
    } else if (hasSettings(movement)) {
        nameButton->iconBitmap = images->bitmaps[kSettingsPicture].createResource();
        nameButton->iconControl.hoverCallback = [this](Control::TextIconButtonControl::IconControl&) {
            Window::ToolTips::showAtCursor(translateText(L"設定値を変更"), -1);
        };
    }
    nameButton->toolTipText = getMovementText();
    nameButton->procMove();
}

EffectItemNumberBase::~EffectItemNumberBase() = default;

void EffectItemNumberBase::procPaint()
{
    if (item != nullptr && nameButton != nullptr) {
        const auto* time = System::Singleton<EffectTimeSettingComponent>::getInstance();
        // The state is read again at each paint, before the base draws, so the button follows the
        // time window when that turns to another track.
        nameButton->active = isTimeControl(*item->movement) && time != nullptr && time->isEditing(item);
    }
    EffectItemControl::procPaint();
}

void EffectItemNumberBase::placeNameButton()
{
    nameButton->layoutX = valueArea->layoutX;
}

std::wstring EffectItemNumberBase::getMovementText() const
{
    if (item == nullptr) {
        return {};
    }
    const Effect::MovementBase& movement = *item->movement;
    std::wstring text = movement.name;
    auto* service = System::Singleton<Translate::TranslateService>::getInstance();
    if (service != nullptr && Translate::TranslateService::isActive()) {
        // The movement's name serves both as the text and as the section it is looked up in.
        text = service->translateEffect(text, text);
    }
    if (hasSettings(movement)) {
        // The values are added after the translation, since a name with numbers attached would not
        // be found. The result reads like "name : 1.5,2".
        text += L" : " + paramsText(*item);
    }
    return text;
}

void EffectItemNumberBase::clickName()
{
    // An Alt click returns here even when the movement has no settings, so it never opens the
    // menu. The item needs no null test, because the constructor sets this callback only for a row
    // that has one.
    if (Platform::Ui::isKeyDown(kAlt)) {
        if (hasSettings(*item->movement)) {
            Edit::EditCommand::openMovementSetting(getTargetObject(), *item);
        }
        return;
    }
    showMovementMenu();
}

void EffectItemNumberBase::clickIcon()
{
    // The order of the tests matches the constructor's choice of picture, so the click does what
    // the icon shows. For a movement with neither feature it does nothing.
    if (isTimeControl(*item->movement)) {
        if (auto* time = System::Singleton<EffectTimeSettingComponent>::getInstance()) {
            time->setTarget(getTargetObject(), item);
        }
    } else if (hasSettings(*item->movement)) {
        Edit::EditCommand::openMovementSetting(getTargetObject(), *item);
    }
}

void EffectItemNumberBase::showMovementMenu()
{
    Window::PopupMenu menu;
    insertMovementMenu(menu);
    menu.show();
}

void EffectItemNumberBase::insertMovementMenu(Window::BaseMenu& menu)
{
    if (item == nullptr) {
        return;
    }
    // Kept for updateMovementFlag, which limits a flag change to tracks that have the movement
    // this menu was built for.
    menuMovement = item->movement;
    const Effect::MovementBase& movement = *item->movement;
    Menu::insertMovementMenu(menu, *item, [this](Effect::MovementDefine& chosen) { updateMovement(chosen); });

    const auto checked = [](const Window::MenuItem& entry, bool on) {
        (void)Platform::Ui::setItemChecked(entry.menu, entry.commandId, on);
    };
    // The flag entries share one separator, put in by the first of them that is shown. If
    // acceleration is not offered but deceleration is, the line comes right before the latter.
    bool separated = false;
    // A negative option means the movement does not offer this entry.
    if (movement.accelerateOption >= 0) {
        menu.insertSeparator();
        separated = true;
        checked(menu.insertItem(L"加速", [this] { updateMovementFlag(Effect::EffectItemNumber::accelerate); }),
                (item->moveFlags & Effect::EffectItemNumber::accelerate) != 0);
    }
    if (movement.decelerateOption >= 0) {
        if (!separated) {
            menu.insertSeparator();
            separated = true;
        }
        checked(menu.insertItem(L"減速", [this] { updateMovementFlag(Effect::EffectItemNumber::decelerate); }),
                (item->moveFlags & Effect::EffectItemNumber::decelerate) != 0);
    }
    // Offered only for a movement with a whole-object option below 2 and a negative point count.
    // No later entry reads the separator flag, so it is not set here.
    if (movement.wholeObjectOption < 2 && movement.pointCount < 0) {
        if (!separated) {
            menu.insertSeparator();
        }
        checked(menu.insertItem(L"中間点無視",
                                [this] { updateMovementFlag(Effect::EffectItemNumber::ignoreMiddlePoints); }),
                (item->moveFlags & Effect::EffectItemNumber::ignoreMiddlePoints) != 0);
    }
    // The commands below run after the menu closed and may outlive the row: they hold what they need.
    const std::shared_ptr<Edit::Object> target = getTargetObject();
    // The callbacks hold this shared pointer without using it: it keeps the effect alive, while
    // the track and the group are bare pointers that do not.
    const std::shared_ptr<Effect::EffectBase> owner = effect;
    Effect::EffectItemNumber* track = item;
    if (hasSettings(movement)) {
        menu.insertSeparator();
        menu.insertItem(Window::translateMenuCaption(L"設定") + L" : " + paramsText(*item), [target, owner, track] {
            Edit::EditCommand::openMovementSetting(target, *track);
        });
    }
    // A fixed group cannot be linked or unlinked by the user, so it gets no entry.
    if (item->group != nullptr && !item->group->fixed) {
        menu.insertSeparator();
        Effect::EffectItemNumberGroup* group = item->group;
        const std::wstring caption =
            Window::translateMenuCaption(L"グループ化") + L" " + group->getMemberLabels(effect->name);
        checked(menu.insertItem(caption, [target, owner, group, track] {
                    Edit::EditCommand::toggleMovementGroup(target, *group, *track);
                }),
                group->linked);
    }
}

// Gives the chosen movement to this row's track and its matches. A track that already has it is
// passed over, so picking the present movement again does not put its settings back to the
// defaults.
void EffectItemNumberBase::updateMovement(Effect::MovementDefine& chosen)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    const std::shared_ptr<Edit::Object> target = getTargetObject();
    if (edit == nullptr || !target || item == nullptr) {
        return;
    }
    Effect::MovementBase* movement = chosen.movement.get();
    System::Log::infoW("Component::EffectItemNumberBase::updateMovement", L"set move type [%s] layer=%d frame=%d",
                       movement->name, target->layer, target->frame.start);
    // Copied out of the row now, because the time window may be pointed at the track after the
    // edit has closed.
    Effect::EffectItemNumber* track = item;
    // The close rebuilds the blocks, and this row with them: nothing of the row is read after it.
    editMovementTracks(
        *edit, target, [movement](const Effect::EffectItemNumber& track) { return track.movement != movement; },
        [movement](Effect::EffectItemNumber& track, Edit::Object& object) {
            // The movement is set first, since the defaults applied next are those of the new
            // movement. They go to each member of a linked group, not just to the track that was
            // matched.
            track.setMovement(movement, object);
            for (Effect::EffectItemNumber* member : membersOf(track)) {
                member->applyMovementDefaults(object);
            }
        });
    auto* time = System::Singleton<EffectTimeSettingComponent>::getInstance();
    // The time window follows only when the movement uses a time curve and the window's own option
    // asks for it. The local copies are used here, not the row's members.
    if (movement->usesTimeCurve != 0 && time != nullptr && time->showWindowTargetMovement != 0) {
        time->setTarget(target, track);
    }
}

void EffectItemNumberBase::updateMovementFlag(std::uint32_t bit)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    const std::shared_ptr<Edit::Object> target = getTargetObject();
    if (edit == nullptr || !target || item == nullptr) {
        return;
    }
    System::Log::info("Component::EffectItemNumberBase::updateMovementFlag", "toggle move flag [%d] layer=%d frame=%d",
                      static_cast<int>(bit), target->layer, target->frame.start);
    // If no menu was built before, the track's present movement is used for the comparison.
    Effect::MovementBase* movement = menuMovement != nullptr ? menuMovement : item->movement;
    // The new state is settled once, from this row's track, and then given to the others, so mixed
    // tracks end up alike. If this one is off and a match is on, the result is on: this one flips
    // and the match stays.
    const bool on = (item->moveFlags & bit) == 0;
    editMovementTracks(
        *edit, target, [movement](const Effect::EffectItemNumber& track) { return track.movement == movement; },
        [bit, on](Effect::EffectItemNumber& track, Edit::Object& object) {
            for (Effect::EffectItemNumber* member : membersOf(track)) {
                // Skipping members that already have the state also covers a linked member reached
                // a second time through another matched track; without this test the exclusive-or
                // below would flip it back.
                if (((member->moveFlags & bit) != 0) == on) {
                    continue;
                }
                member->moveFlags ^= bit;
                // The value count is set anew after the flip, from the number of points of the
                // object that holds the track. With one inner point that number is 3.
                member->setValueCount(pointCountOf(object));
            }
        });
}

void EffectItemNumberBase::editMovementTracks(Edit::EditService& edit, const std::shared_ptr<Edit::Object>& target,
                                              const std::function<bool(const Effect::EffectItemNumber&)>& takes,
                                              const std::function<void(Effect::EffectItemNumber&, Edit::Object&)>& change)
{
    // The matches are gathered before the section opens. The row's own track goes to the front, so
    // it is tested, recorded and changed first.
    MatchList tracks = findMatches();
    tracks.insert(tracks.begin(), Match{target, effect, item});
    // The section closes when it goes out of scope at the end of this method. It is declared after
    // the list of tracks, so it closes while that list still exists.
    Edit::UpdateSection section = edit.beginUpdateSection();
    markMovementEdit(section, target);
    Undo::UndoService* undo = getUndoService();
    for (const Match& match : tracks) {
        auto& track = static_cast<Effect::EffectItemNumber&>(*match.item);
        // Each track is tested at its turn and not up front, so the test sees what earlier changes
        // did, for example to members of the same linked group.
        if (!takes(track)) {
            continue;
        }
        // The object is recorded before its track changes, otherwise the undo step would hold the
        // new values. Without an undo service the change is still made, just not recorded.
        if (undo != nullptr) {
            undo->pushObjectSection(match.object);
        }
        change(track, *match.object);
    }
}

}  // namespace Component
