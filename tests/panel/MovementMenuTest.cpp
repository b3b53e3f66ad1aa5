/*
 * Tests the movement part of a number track's menu, from the entries it offers to what choosing
 * them does to the selected objects. A row inserts its entries into a popup menu, which the
 * helpers read as text or whose commands they call directly, so those tests open no menu on the
 * screen. The entries reflect the track at the time they are inserted, so a fresh menu is built
 * after a change. Results are checked in the tracks, the undo history and the captured log. The
 * last test clicks on a real row instead, with a driver answering the settings dialog.
 */
#include "panel/property/EffectItemNumberBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PropertyRowFixture.h"
#include "core/LogCapture.h"
#include "core/Log.h"
#include "core/Text.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementDefine.h"
#include "panel/property/EffectItemNumberControl.h"
#include "platform/ui/Menu.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "media/resource/StyleImageSet.h"
#include "window/PopupMenu.h"
#include "window/widget/TextIconButtonControl.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace {

using Component::EffectItemNumberControl;
using PropertyRowTest::RowEffect;
using MovementMenuTest = PropertyRowTest::PropertyRowFixture;

// Each entry as its caption, "*" after a checked one, "-" for a separator; sub-menus by caption only.
std::vector<std::string> entriesOf(const Window::PopupMenu& menu)
{
    // A checked "加速" becomes "加速*", so one comparison of string lists covers the order, the
    // captions and the check marks together.
    std::vector<std::string> out;
    for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
        if (Platform::Ui::isSeparatorAt(menu.menu, i)) {
            out.push_back("-");
            continue;
        }
        out.push_back(System::wideToUtf8(Platform::Ui::positionText(menu.menu, i)) +
                      (Platform::Ui::isPositionChecked(menu.menu, i) ? "*" : ""));
    }
    return out;
}

// Chooses the entry with the caption (check mark ignored).
void choose(Window::PopupMenu& menu, const std::string& caption)
{
    // Runs the command stored for the entry at once, as a click would. The caption is compared
    // without any "*", since the check state is not part of the entry's text. A missing caption
    // fails the test but does not stop it.
    for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
        if (!Platform::Ui::isSeparatorAt(menu.menu, i) &&
            System::wideToUtf8(Platform::Ui::positionText(menu.menu, i)) == caption) {
            menu.commands.at(Platform::Ui::positionCommand(menu.menu, i))();
            return;
        }
    }
    ADD_FAILURE() << "no entry " << caption;
}

// The effect's X and Y as one group.
class GroupedEffect : public RowEffect {
public:
    // The group's state comes from statics, because a case must fix it before the effect is made.
    // The statics outlive the effect, so whoever changes them has to put them back. The group can
    // refer to x and y because the base class is built first.
    GroupedEffect() { xy.linked = linked; xy.fixed = fixed; }
    static inline bool linked = true;
    static inline bool fixed = false;
    Effect::EffectItemNumberGroup xy{items, L"XY", {&x, &y}};
};

TEST_F(MovementMenuTest, EntriesFollowTheMovementsOptionsAndTheTracksGroup)
{
    // In accelerate and decelerate -1 means no such entry, while 0 and 1 both give one. The
    // midpoint entry needs wholeObject 0 or 1 and no fixed pointCount. In flags, 1 checks
    // acceleration, 2 deceleration and 4 ignored midpoints, so 6 checks the last two.
    struct Case {
        const char* name;
        std::int32_t pointCount, accelerate, decelerate, wholeObject;
        std::vector<std::wstring> params;
        std::uint32_t flags;
        int group;  // 0 none, 1 linked, 2 unlinked, 3 fixed
        std::vector<std::string> entries;
        std::uint8_t timeCurve = 0;
        // The name button's picture: 0 none, 1 settings, 2 time control.
        int icon = 0;
    };
    // The expected lists open with "-" only where an entry follows: a movement that offers nothing
    // must not leave a lone separator in the menu.
    const std::vector<Case> cases = {
        {"no options", -1, -1, -1, 2, {}, 0, 0, {}},
        {"all options", -1, 0, 0, 0, {}, 1, 0, {"-", "加速*", "減速", "中間点無視"}},
        {"deceleration opens the block", -1, -1, 1, 1, {}, 6, 0, {"-", "減速*", "中間点無視*"}},
        {"midpoints alone", -1, -1, -1, 0, {}, 0, 0, {"-", "中間点無視"}},
        {"a fixed point count has no midpoint entry", 2, 0, -1, 0, {}, 0, 0, {"-", "加速"}},
        {"settings with their values", -1, -1, -1, 2, {L"速度", L"幅"}, 0, 0, {"-", "設定 : 1.5,-2"}, 0, 1},
        {"time control", -1, 0, 0, 0, {}, 0, 0, {"-", "加速", "減速", "中間点無視"}, 1, 2},
        {"time control wins over settings", -1, -1, -1, 2, {L"速度", L"幅"}, 0, 0, {"-", "設定 : 1.5,-2"}, 1, 2},
        {"a linked group", -1, -1, -1, 2, {}, 0, 1, {"-", "グループ化 [X,Y]*"}},
        {"an unlinked group", -1, -1, -1, 2, {}, 0, 2, {"-", "グループ化 [X,Y]"}},
        {"a group whose grouping is withheld", -1, -1, -1, 2, {}, 0, 3, {}},
    };
    // Each case puts its object on a layer of its own, so that it never meets the object of an
    // earlier case.
    std::int32_t layer = 0;
    for (const Case& c : cases) {
        GroupedEffect::linked = c.group != 2;
        GroupedEffect::fixed = c.group == 3;
        const auto effect = std::make_shared<GroupedEffect>();
        if (c.group == 0) {
            // The effect is always built with its group; for a case without one the track is cut
            // loose before the row sees it.
            effect->x.group = nullptr;
        }
        Effect::MovementBase movement(L"テスト移動", c.pointCount, c.accelerate, c.decelerate, c.wholeObject, 0, 1,
                                      c.timeCurve);
        movement.paramNames = c.params;
        if (!c.params.empty()) {
            // The track has no values of its own, so the defaults appear, and -2.0 is written as
            // "-2".
            movement.defaultParams = {1.5, -2.0};
        }
        effect->x.movement = &movement;
        effect->x.moveFlags = c.flags;
        target(addObject(layer++, 99, {effect}));
        auto row = std::make_shared<EffectItemNumberControl>(nullptr, list(), effect, effect->x, 24);
        // Without the effect registry the movement list adds nothing.
        Window::PopupMenu menu;
        row->insertMovementMenu(menu);
        EXPECT_EQ(entriesOf(menu), c.entries) << c.name;
        const std::wstring text = c.params.empty() ? L"テスト移動" : L"テスト移動 : 1.5,-2";
        EXPECT_EQ(row->getMovementText(), text) << c.name;
        EXPECT_EQ(row->nameButton->toolTipText, text) << c.name;
        // Indexed by the icon number of the case. The pointers themselves are compared, so the
        // button must hold the very bitmap that the image set hands out.
        const Platform::Draw::Bitmap* icons[] = {nullptr, row->images->bitmaps[16].createResource(),
                                                 row->images->bitmaps[20].createResource()};
        EXPECT_EQ(row->nameButton->iconBitmap, icons[c.icon]) << c.name;
    }
    // The statics go back to their initial values for the tests that follow.
    GroupedEffect::linked = true;
    GroupedEffect::fixed = false;
}

// Three objects with one track each, all selected and A the target, so that a choice in A's row
// reaches B and C as well. Tests set B or C apart beforehand to see which tracks are left alone.
class MovementChoice : public MovementMenuTest {
public:
    void SetUp() override
    {
        MovementMenuTest::SetUp();
        // The service has to be in place first: the lookup of the linear movement and the list of
        // movements in the menu both depend on it.
        effects = &useEffectService();
        linear = effects->findMovement(L"直線移動").movement.get();
        a = std::make_shared<RowEffect>();
        b = std::make_shared<RowEffect>();
        c = std::make_shared<RowEffect>();
        objectA = addObject(0, 99, {a});
        objectB = addObject(1, 99, {b});
        objectC = addObject(2, 99, {c});
        for (const auto& object : {objectA, objectB, objectC}) {
            // Three inner points and the two ends make five, the number of values a moving track
            // of these objects holds.
            object->frame.sectionOffsets = {20, 40, 60};
        }
        select({objectA, objectB, objectC});
        target(objectA);
    }
    EffectItemNumberControl& rowOf(const std::shared_ptr<RowEffect>& effect)
    {
        return keep(std::make_shared<EffectItemNumberControl>(nullptr, list(), effect, effect->x, 24));
    }

    Effect::EffectService* effects = nullptr;
    Effect::MovementBase* linear = nullptr;
    std::shared_ptr<RowEffect> a, b, c;
    std::shared_ptr<Edit::Object> objectA, objectB, objectC;
};

TEST_F(MovementChoice, ChoosingAMovementIsOneStepAndTheCurrentOneRecordsNothing)
{
    auto& row = rowOf(a);
    Window::PopupMenu menu;
    row.insertMovementMenu(menu);
    const auto entries = entriesOf(menu);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "移動無し*"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "直線移動"), entries.end());

    // The movement every track has: nothing to record, no step.
    choose(menu, "移動無し");
    // All three tracks are without a movement at this point, so the choice changes none of them.
    EXPECT_EQ(undoSteps(), 0u);

    // C has the chosen movement already: it is left alone, its points kept.
    c->x.movement = linear;
    // Written directly into the track, past the undo history, so this adds no step of its own.
    c->x.points = {7, 7, 7, 7, 7};
    LogCapture log;
    Window::PopupMenu second;
    row.insertMovementMenu(second);
    choose(second, "直線移動");
    EXPECT_EQ(a->x.movement, linear);
    EXPECT_EQ(b->x.movement, linear);
    // Points for every section point of the object: three midpoints and both ends.
    EXPECT_EQ(a->x.points.size(), 5u);
    EXPECT_EQ(c->x.points, (std::vector<std::int32_t>{7, 7, 7, 7, 7}));
    ASSERT_EQ(undoSteps(), 1u);
    // The one step holds two entries, for A and B; C was not changed and is not recorded.
    EXPECT_EQ(scene().undoHistory.steps.front().size(), 2u);
    const auto lines = log.texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "INFO|Component::EffectItemNumberBase::updateMovement|set move type [直線移動] layer=0 frame=0"),
              lines.end());
    undo().undo();
    EXPECT_NE(a->x.movement, linear);
    EXPECT_NE(b->x.movement, linear);
    // A track without a movement has a single value, so undo takes the five points back to one.
    EXPECT_EQ(a->x.points.size(), 1u);
    // C had its movement before the step, so undoing must not take it away.
    EXPECT_EQ(c->x.movement, linear);
}

TEST_F(MovementChoice, IgnoringMidpointsLeavesTheEndsAndTogglesEachTrackWithTheMenusMovement)
{
    for (const auto& effect : {a, b}) {
        effect->x.movement = linear;
        // Five different values show which ones survive: 10 and 50 are the ends, 20 to 40 the
        // midpoints.
        effect->x.points = {10, 20, 30, 40, 50};
    }
    // C moves another way: it keeps its points.
    c->x.points = {10, 20, 30, 40, 50};
    // The row is A's, so the linear movement decides: B shares it and is toggled too, while C,
    // though selected, differs and is passed over.
    auto& row = rowOf(a);
    Window::PopupMenu menu;
    row.insertMovementMenu(menu);
    const auto entries = entriesOf(menu);
    ASSERT_NE(std::find(entries.begin(), entries.end(), "中間点無視"), entries.end());

    LogCapture log;
    choose(menu, "中間点無視");
    EXPECT_EQ(a->x.points, (std::vector<std::int32_t>{10, 50}));
    EXPECT_EQ(b->x.points, (std::vector<std::int32_t>{10, 50}));
    EXPECT_EQ(c->x.points.size(), 5u);
    EXPECT_NE(a->x.moveFlags & Effect::EffectItemNumber::ignoreMiddlePoints, 0u);
    EXPECT_EQ(c->x.moveFlags, 0u);
    ASSERT_EQ(undoSteps(), 1u);
    const auto lines = log.texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "INFO|Component::EffectItemNumberBase::updateMovementFlag|toggle move flag [4] layer=0 frame=0"),
              lines.end());

    // Acceleration: its own step, and choosing it again clears it.
    Window::PopupMenu second;
    row.insertMovementMenu(second);
    choose(second, "加速");
    // The flag is the lowest bit, so the masked value is 1 when set; the midpoint flag from before
    // stays out of the comparison.
    EXPECT_EQ(a->x.moveFlags & Effect::EffectItemNumber::accelerate, 1u);
    EXPECT_EQ(b->x.moveFlags & Effect::EffectItemNumber::accelerate, 1u);
    EXPECT_EQ(undoSteps(), 2u);
    Window::PopupMenu third;
    row.insertMovementMenu(third);
    const auto thirdEntries = entriesOf(third);
    EXPECT_NE(std::find(thirdEntries.begin(), thirdEntries.end(), "加速*"), thirdEntries.end());

    // The steps come back in reverse, acceleration first and then the midpoints. The second
    // returns the flag and the removed points together.
    undo().undo();
    undo().undo();
    EXPECT_EQ(a->x.points.size(), 5u);
    EXPECT_EQ(a->x.moveFlags, 0u);
    EXPECT_EQ(b->x.points, (std::vector<std::int32_t>{10, 20, 30, 40, 50}));
}


// A movement with settings: its picture, and a click on the name with Alt held, open the
// movement's settings; without Alt the name opens the menu instead.
TEST_F(MovementMenuTest, ThePictureAndAnAltClickOnTheNameOpenTheSettings)
{
    // With these arguments the movement offers neither acceleration nor midpoints, as in the table
    // of cases above, so its settings are all there is to open.
    Effect::MovementBase movement(L"テスト設定", -1, -1, -1, 2, 0, 1, 0);
    movement.paramNames = {L"速度"};
    movement.defaultParams = {1.5};
    const auto effect = std::make_shared<RowEffect>();
    effect->x.movement = &movement;
    target(addObject(0, 99, {effect}));
    auto& row = keep(std::make_shared<EffectItemNumberControl>(nullptr, list(), effect, effect->x, 24));
    int shown = 0;
    std::vector<std::wstring> typed = {L"2.5", L"4"};
    // Called when a dialog opens, it types the next text and presses a command to finish. The text
    // is picked by the number of dialogs so far: "2.5" for the first, "4" for the second. There is
    // no third, so the driver must be gone before another dialog could open. It refers to locals
    // of this test, another reason to clear it.
    Platform::Ui::setDialogDriver([&shown, &typed](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        ASSERT_EQ(inputs.size(), 1u);
        Platform::Ui::setControlText(inputs[0], typed[std::size_t(shown)]);
        ++shown;
        Platform::Ui::pressDialogCommand(window, 6);
    });
    // A menu opened by mistake is closed again, so that the test goes on.
    bool menuOpened = false;
    // Declared after menuOpened, so it is destroyed first and cannot fire into a flag that no
    // longer exists.
    QTimer guard;
    // Looks for an open popup every 50 ms while events are processed, notes it and closes it. The
    // same flag serves both ways: it must stay false for the settings and turn true for the plain
    // click.
    QObject::connect(&guard, &QTimer::timeout, [&menuOpened] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
    });
    guard.start(50);
    const Window::WindowRect& icon = row.nameButton->iconControl.area;
    // A hidden or empty picture would turn the click below into one on some other part of the
    // button.
    ASSERT_TRUE(row.nameButton->iconControl.visible);
    ASSERT_GT(icon.width, 0);
    move(icon.x + icon.width / 2, icon.y + icon.height / 2);
    click(icon.x + icon.width / 2, icon.y + icon.height / 2);
    EXPECT_FALSE(menuOpened);
    EXPECT_EQ(shown, 1);
    // The typed value goes into the track's own parameters as one undo step; the movement's
    // default of 1.5 is not what is read here.
    EXPECT_EQ(effect->x.movementParams, std::vector<double>{2.5});
    EXPECT_EQ(undoSteps(), 1u);

    const auto& name = row.nameButton->fullRect;
    // Must be set before the pointer moves and clicks, and taken back afterwards, or the last
    // click of the test would count as an Alt click too.
    modifiers = Qt::AltModifier;
    move(name.x + 10, name.y + name.height / 2);
    click(name.x + 10, name.y + name.height / 2);
    modifiers = Qt::NoModifier;
    EXPECT_FALSE(menuOpened);
    Platform::Ui::setDialogDriver({});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(effect->x.movementParams, std::vector<double>{4.0});
    EXPECT_EQ(undoSteps(), 2u);

    // Without Alt the name opens the menu, and no dialog.
    click(name.x + 10, name.y + name.height / 2);
    // Already true when the click returns, so the guard has found the menu and closed it by then.
    EXPECT_TRUE(menuOpened);
    EXPECT_EQ(shown, 2);
    Platform::Ui::setDialogDriver({});
}

}  // namespace
