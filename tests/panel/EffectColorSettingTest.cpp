/*
 * Drives the colour setting panel without a user: a test binds the panel to an effect's colour
 * item, sets and applies a colour, then checks the item's bytes, the undo steps and the panel's
 * two swatches. The base fixture owns the panel singleton and three objects with one effect each,
 * and hooks the panel's refresh to the close of an edit, so an undo shows up in the panel too.
 * Further tests cover captions, the target menu, the floating strip and the listing of
 * time-controlled tracks. The last group works on the palette grid with palettes kept in files,
 * and answers name dialogs and message boxes from prepared lists, which must be set before the
 * call that opens them.
 */
#include "panel/tool/EffectColorSettingComponent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <array>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CaptionDrag.h"
#include "PropertyRowFixture.h"
#include "core/FileName.h"
#include "core/ScopedHooks.h"
#include "effect/EffectService.h"
#include "effect/Palette.h"
#include "effect/movement/MovementDefine.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "panel/property/EffectItemColorControl.h"
#include "panel/tool/EffectColorControls.h"
#include "panel/tool/EffectColorPaletteControl.h"
#include "platform/os/PosixFile.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/ProjectHooks.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/WindowFloating.h"
#include "window/widget/TextIconButtonControl.h"
#include "window/widget/WindowTitleControl.h"

#include <QDialog>

namespace {

using PropertyRowTest::PropertyRowFixture;
using Component::EffectColorSettingComponent;

// Effect with a number and two colour items. The first colour's name and the effect's kind can be
// chosen, so a test can build an effect whose item does not match by name, or an output effect.
class PanelColorEffect : public Effect::EffectBase {
public:
    explicit PanelColorEffect(const wchar_t* colorName = L"色", std::uint8_t kind = Effect::EffectKind::Filter)
        : EffectBase(L"テスト色", kind, Effect::EffectMedia::Video), color(items, colorName, 0x10, 0x20, 0x30)
    {
    }
    // The constructor arguments are not carried over: an instance made here has the default colour
    // name and is a filter.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelColorEffect>(); }

    Effect::EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemColor color;
    // Declared after color, so it is the second entry of the target menu. Its unset flag stands
    // for "no colour specified", a state the rgb helper counts as a mismatch.
    Effect::EffectItemColor edge{items, L"縁色", 0x40, 0x50, 0x60, false, Effect::EffectItemType::ColorOptional};
};

// Owns the panel for the length of one test. The tests reach it through colors(), which is usable
// between the end of SetUp and the reset in TearDown.
class EffectColorSettingTest : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        colors_ = std::make_unique<System::Singleton<EffectColorSettingComponent>>();
        // As the program does: an edit's close reloads the panel.
        hooks_.emplace(Edit::projectHooks(), Edit::projectHooks());
        (*hooks_)->refreshColor = [this] { colors().refreshColor(); };
        // Object i starts with effects[i] as its sole effect, so one index names both. The arrays
        // are just handles: a test that puts another effect in effects[i] must also replace the
        // object's own list.
        for (std::size_t i = 0; i < 3; ++i) {
            effects[i] = std::make_shared<PanelColorEffect>();
            objects[i] = addObject(static_cast<std::int32_t>(i), 59, {effects[i]});
        }
    }
    void TearDown() override
    {
        // The hook's lambda calls colors(), so it has to go before the panel does. The order is
        // the reverse of SetUp.
        hooks_.reset();
        colors_.reset();
        // Tooltips are shared state outside the fixture; one left showing would be seen by the
        // next test's isShown check.
        Window::ToolTips::reset();
        PropertyRowFixture::TearDown();
    }
    EffectColorSettingComponent& colors() { return *System::Singleton<EffectColorSettingComponent>::getInstance(); }
    // A panel with no room beside the property panel opens in a window of its own: rebuilt after
    // the current dispatch, bound to the same item.
    static void settle()
    {
        // Handling one round of events can post new ones, such as a window being rebuilt, so a
        // single pass may not be enough. The fixed count also keeps the loop from running on if
        // events keep coming.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    static bool rgb(const Effect::EffectItemColor& item, int red, int green, int blue)
    {
        // An unset item fails whatever its bytes are, so a true result also proves that the colour
        // is specified.
        return !item.unset && item.red == red && item.green == green && item.blue == blue;
    }
    static Media::ColorF bytes(int red, int green, int blue)
    {
        // The float divisor matters: in integers 200 / 255 would be 0, and each channel below 255
        // would turn black.
        return Media::ColorF{red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    }

    std::shared_ptr<PanelColorEffect> effects[3];
    std::shared_ptr<Edit::Object> objects[3];

private:
    // Declared before hooks_, so that even plain member destruction, which runs in reverse order,
    // removes the hook ahead of the panel it calls.
    std::unique_ptr<System::Singleton<EffectColorSettingComponent>> colors_;
    std::optional<System::ScopedHooks<Edit::ProjectHooks>> hooks_;
};

// No setTarget comes first, so applyColor has no item to write: no undo step appears and the
// effect keeps its colour. The red slider still follows, on the scale of 0 to 255.
TEST_F(EffectColorSettingTest, UnboundTheColourLivesOnlyInThePanel)
{
    colors().setColor(bytes(200, 100, 0));
    colors().applyColor();
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30));
    EXPECT_EQ(colors().rgbInput->sliders[0]->getValue(), 200.0);
}

TEST_F(EffectColorSettingTest, BoundWithTheSelectionEveryMatchingItemTakesTheColourInOneStep)
{
    // The third object's effect names its colour otherwise: it is left alone.
    effects[2] = std::make_shared<PanelColorEffect>(L"別の色");
    // The object holds its own list, so changing effects[2] alone would leave the matching effect
    // in place.
    objects[2]->effects.list = {effects[2]};
    select({objects[0], objects[1], objects[2]});
    colors().setTarget(objects[0], &effects[0]->color, true);
    settle();
    EXPECT_FALSE(colors().isHidden());
    // The count is two although effects[2] has no item called 色 and keeps its colour below. The
    // length of others therefore does not tell how many items an apply will change.
    EXPECT_EQ(colors().target.others.size(), 2u);
    EXPECT_EQ(colors().target.getCaption(), L"テスト色 [色] (複数)");
    EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30));
    // Binding alone has already filled the previous swatch from the item: its green is 0x20 before
    // any colour is set.
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.previous).g, 0x20);

    colors().setColor(bytes(255, 0, 0));
    colors().applyColor();
    // Two items in two objects change, yet one undo must bring both back, so they have to share a
    // step.
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_TRUE(rgb(effects[0]->color, 255, 0, 0));
    EXPECT_TRUE(rgb(effects[1]->color, 255, 0, 0));
    EXPECT_TRUE(rgb(effects[2]->color, 0x10, 0x20, 0x30));
    undo().undo();
    EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30));
    EXPECT_TRUE(rgb(effects[1]->color, 0x10, 0x20, 0x30));
    // The close of the undo reloaded the panel from the item.
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.current).r, 0x10);
}

// Applying a colour also clears the unset flag; rgb would return false if just the three bytes
// were written.
TEST_F(EffectColorSettingTest, AnOptionalColourBecomesSpecified)
{
    effects[0]->edge.unset = true;
    colors().setTarget(objects[0], &effects[0]->edge, false);
    colors().setColor(bytes(1, 2, 3));
    colors().applyColor();
    EXPECT_TRUE(rgb(effects[0]->edge, 1, 2, 3));
}

TEST_F(EffectColorSettingTest, AGestureIsOneStep)
{
    colors().setTarget(objects[0], &effects[0]->color, false);
    // Outside a gesture an applied change is a step of its own. Between beginGesture and
    // endGesture the three applies share one, so the undo below goes from red 30 straight back to
    // 0x10, 0x20, 0x30 and not to red 20.
    colors().beginGesture();
    for (const int red : {10, 20, 30}) {
        colors().setColor(bytes(red, 0, 0));
        colors().applyColor();
    }
    colors().endGesture();
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_TRUE(rgb(effects[0]->color, 30, 0, 0));
    undo().undo();
    EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30));
}

TEST_F(EffectColorSettingTest, ACircleDragIsOneStep)
{
    colors().setTarget(objects[0], &effects[0]->color, false);
    Component::EffectColorCircleControl& circle = *colors().circle;
    // The layout is set by hand so that the mouse positions below do not depend on the size the
    // control happens to have.
    circle.geometry = Component::EffectColorCircleGeometry::layout(102, 102);
    // No mouse move runs in this test, so the part under the pointer, here the square, is set
    // directly before the press that relies on it.
    circle.hoverPart = 2;
    circle.onLButtonDown(26, 26);
    circle.onMouseDrag(48, 0);
    // The press and the drag may both change the colour; the end of the capture closes them, and
    // the count is checked after it.
    circle.onCaptureEnd();
    EXPECT_EQ(undoSteps(), 1u);
    // Top right of the square: the full hue of the cache at value 1.
    EXPECT_EQ(colors().state.saturation, 1.0f);
    EXPECT_EQ(colors().state.value, 1.0f);
    undo().undo();
    EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30));
}

TEST_F(EffectColorSettingTest, TheSwatchSwapRestoresItemsAndBothSwatchesInOneUndo)
{
    colors().setTarget(objects[0], &effects[0]->color, false);
    colors().setColor(bytes(255, 255, 0));
    colors().applyColor();
    ASSERT_EQ(undoSteps(), 1u);
    // At this point the current swatch is yellow and the previous one holds 0x10, 0x20, 0x30 from
    // the binding. The swap writes the old colour to the item as a second step and leaves yellow
    // as the previous colour.
    colors().swapPrevious();
    EXPECT_EQ(undoSteps(), 2u);
    EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30));
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.previous).r, 255);
    // The undo has to restore three things together: yellow in the item, yellow in the current
    // swatch and 0x10 in the previous one. Restoring the item alone would leave both swatches
    // showing yellow.
    undo().undo();
    EXPECT_TRUE(rgb(effects[0]->color, 255, 255, 0));
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.current).g, 255);
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.previous).r, 0x10);

    // Both swatches the same bytes: nothing happens and nothing is recorded.
    colors().state.previous = colors().state.current;
    colors().swapPrevious();
    // One of the two steps was undone above, so the history stands at position 1. A swap that
    // recorded anything would have moved it to 2.
    EXPECT_EQ(scene().undoHistory.position, 1u);
}

TEST_F(EffectColorSettingTest, RefreshLeavesThePreviousColourAlone)
{
    colors().setTarget(objects[0], &effects[0]->color, false);
    // Written straight into the item, past the panel and the undo history, so the panel can learn
    // of it through refreshColor alone.
    effects[0]->color.red = 0xEE;
    colors().refreshColor();
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.current).r, 0xEE);
    // The previous swatch keeps 0x10 from setTarget. If a refresh overwrote it, the close of an
    // edit, which calls refreshColor through the hook, would lose the colour the user can swap
    // back to.
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.previous).r, 0x10);
}

TEST_F(EffectColorSettingTest, CaptionsNameTheEffectAndTheItem)
{
    // The target is filled by hand, without the panel. Its others list stays empty, so the caption
    // has no (複数) at the end.
    Component::EffectColorTarget target;
    target.object = objects[0];
    target.effect = effects[0];
    target.item = &effects[0]->color;
    EXPECT_EQ(target.getCaption(), L"テスト色 [色]");
    // An output effect is named after the object's first effect.
    auto output = std::make_shared<PanelColorEffect>(L"色", Effect::EffectKind::Output);
    // The output effect stands second. The caption takes its first part from the RowEffect in
    // front of it and the part in brackets from the output effect's own item.
    objects[0]->effects.list = {std::make_shared<PropertyRowTest::RowEffect>(), output};
    target.effect = output;
    target.item = &output->color;
    EXPECT_EQ(target.getCaption(), L"テスト行 [色]");
}

// Three number items tied into one group. The test switches the group's linked flag to get the
// caption of a whole group or of a single item.
class GroupEffect : public Effect::EffectBase {
public:
    GroupEffect() : EffectBase(L"座標", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<GroupEffect>(); }

    Effect::EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumber y{items, L"Y", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumber z{items, L"Z", 0.0, -1000.0, 1000.0, 0.1};
    // Takes the addresses of x, y and z, so it is declared after them. The order given here is the
    // one the captions go round.
    Effect::EffectItemNumberGroup group{items, L"XYZ", {&x, &y, &z}};
};

// A linked item's caption starts with the item itself, runs on through the group and wraps at its
// end: from Y it reads Y, Z, X. Unlinked, Y stands alone.
TEST_F(EffectColorSettingTest, NumberCaptionsWrapRoundALinkedGroup)
{
    auto effect = std::make_shared<GroupEffect>();
    Component::EffectItemTarget target;
    target.object = objects[0];
    target.effect = effect;
    const struct {
        Effect::EffectItem* item;
        bool linked;
        const wchar_t* caption;
    } cases[] = {
        {&effect->y, true, L"座標 [Y,Z,X]"},
        {&effect->x, true, L"座標 [X,Y,Z]"},
        {&effect->z, true, L"座標 [Z,X,Y]"},
        {&effect->y, false, L"座標 [Y]"},
    };
    for (const auto& c : cases) {
        effect->group.linked = c.linked;
        target.item = c.item;
        EXPECT_EQ(target.getNumberCaption(), c.caption);
    }
}

TEST_F(EffectColorSettingTest, FocusBindsTheFirstEffectsFirstColourWhileShown)
{
    // Hidden: a focus change clears.
    colors().setTarget(objects[0], &effects[0]->color, false);
    // Lets the panel's window be built first, so that the toggle below hides a panel that is
    // really shown.
    settle();
    service().toggleClientVisible(&colors());
    ASSERT_TRUE(colors().isHidden());
    // objects[1] does have a colour item. Since the panel is hidden it is not bound, and the
    // target set by hand before is dropped as well.
    colors().bindFocusObject(objects[1]);
    EXPECT_EQ(colors().target.item, nullptr);

    service().toggleClientVisible(&colors());
    ASSERT_FALSE(colors().isHidden());
    colors().bindFocusObject(objects[1]);
    EXPECT_EQ(colors().target.item, &effects[1]->color);
    EXPECT_TRUE(colors().target.others.empty());

    // Only the first effect counts.
    auto plain = std::make_shared<PropertyRowTest::RowEffect>();
    // effects[2] has colour items but now stands second, behind an effect without any. The binding
    // to effects[1] must be cleared and not kept, or the panel would go on editing an object that
    // has lost the focus.
    objects[2]->effects.list = {plain, effects[2]};
    colors().bindFocusObject(objects[2]);
    EXPECT_EQ(colors().target.item, nullptr);
}

// The effect has three items, but the number X is left out, which makes two entries. Command ids
// count up from kFirstCommandId in item order: color is first and edge is first + 1.
TEST_F(EffectColorSettingTest, TheTargetMenuListsEveryColourItemOfTheFocus)
{
    Window::PopupMenu none;
    EXPECT_FALSE(colors().buildTargetMenu(none));
    scene().view.focusObject = objects[0];
    // Binds the second colour, so that the check mark has to follow the bound item and cannot pass
    // by resting on the first entry.
    colors().setTarget(objects[0], &effects[0]->edge, false);
    Window::PopupMenu menu;
    ASSERT_TRUE(colors().buildTargetMenu(menu));
    ASSERT_EQ(Platform::Ui::itemCount(menu.menu), 2);
    const std::int32_t first = Window::RootMenu::kFirstCommandId;
    EXPECT_EQ(Platform::Ui::itemText(menu.menu, first).value_or(L""), L"テスト色 [色]");
    EXPECT_FALSE(Platform::Ui::isItemChecked(menu.menu, first));
    EXPECT_TRUE(Platform::Ui::isItemChecked(menu.menu, first + 1));
    // Running the first entry rebinds the panel from edge to color.
    menu.commands.at(first)();
    EXPECT_EQ(colors().target.item, &effects[0]->color);

    objects[2]->effects.list = {std::make_shared<PropertyRowTest::RowEffect>()};
    scene().view.focusObject = objects[2];
    Window::PopupMenu empty;
    EXPECT_FALSE(colors().buildTargetMenu(empty));
}

// Without a focus or without a colour item the title strip's click explains itself instead.
TEST_F(EffectColorSettingTest, TheTargetMenuTellsWhyItHasNothingToOffer)
{
    objects[2]->effects.list = {std::make_shared<PropertyRowTest::RowEffect>()};
    const struct {
        std::shared_ptr<Edit::Object> focus;
        const wchar_t* tip;
    } cases[] = {
        {nullptr, L"設定対象のオブジェクトをフォーカスすると表示されます"},
        {objects[2], L"色の設定対象項目がありません"},
    };
    for (const auto& c : cases) {
        // Clears the tooltip of the case before; otherwise isShown could be true without this
        // click having shown anything.
        Window::ToolTips::hide();
        scene().view.focusObject = c.focus;
        colors().showTargetMenu();
        EXPECT_TRUE(Window::ToolTips::isShown()) << c.tip;
        EXPECT_EQ(Window::ToolTips::getText(), c.tip);
        EXPECT_EQ(Window::ToolTips::getDuration(), 3000);
        EXPECT_EQ(colors().target.item, nullptr);
    }
}

// Floating, the strip is the caption: a drag moves the window and the click's target menu
// stays shut (without a focus it would answer with its tooltip); a press without a move clicks.
TEST_F(EffectColorSettingTest, DraggingTheFloatingStripMovesThePanelInsteadOfOpeningTheMenu)
{
    ASSERT_TRUE(colors().setFloating(true));
    // The window is made in later event handling, not inside setFloating. The loop stops as soon
    // as the panel floats, and the assertion after it catches three rounds without success.
    for (int i = 0; i < 3 && !colors().isFloating(); ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(colors().isFloating());
    Platform::Ui::Window& window = colors().getFloatingWindow()->getWindow();
    window.show();
    QCoreApplication::processEvents();
    const struct {
        const char* name;
        QPoint step;
        bool clicked;
    } cases[] = {
        {"moved", QPoint(40, 30), false},
        {"not moved", QPoint(0, 0), true},
    };
    for (const auto& c : cases) {
        Window::ToolTips::hide();
        const Platform::Ui::Window::Geometry before = window.geometry();
        // The mouse events are queued before the press because onLButtonDown handles the whole
        // drag before it returns: the new geometry is read right after it, with no event
        // processing in between.
        WidgetTest::queueCaptionDrag(*window.widget(), c.step);
        colors().title->onLButtonDown(100, 10);
        const Platform::Ui::Window::Geometry after = window.geometry();
        EXPECT_EQ(after.x - before.x, c.step.x()) << c.name;
        EXPECT_EQ(after.y - before.y, c.step.y()) << c.name;
        // The tooltip serves as the sign of a click, since no object has the focus: it must appear
        // for the press without a move and stay away after the drag of 40, 30.
        EXPECT_EQ(Window::ToolTips::isShown(), c.clicked) << c.name;
    }
}

// Mixes what a listing of time targets has to tell apart: single numbers, a colour between them
// that has no movement to list, a group of two and a number of the speed type.
class TimeEffect : public Effect::EffectBase {
public:
    TimeEffect() : EffectBase(L"時間", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<TimeEffect>(); }

    Effect::EffectItemNumber a{items, L"A", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemColor color{items, L"色", 0, 0, 0};
    Effect::EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumber y{items, L"Y", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumberGroup group{items, L"XY", {&x, &y}};
    Effect::EffectItemNumber speed{items, L"速さ", 0.0, -1000.0, 1000.0, 0.1, Effect::EffectItemType::SpeedNumber};
};

// Gives eight number items a movement each and checks which of them listTimeTargets offers. A
// linked group counts once, through its first member; unlinked members count one by one.
TEST_F(EffectColorSettingTest, TimeTargetsAreTheTimeControlledTracksAGroupByItsFirstMember)
{
    Effect::EffectService& registry = useEffectService();
    Effect::MovementBase* plain = registry.findMovement(L"直線移動").movement.get();
    Effect::MovementBase* timed = registry.findMovement(L"直線移動(時間制御)").movement.get();
    Effect::MovementBase* curve = registry.findMovement(L"補間移動(時間制御)").movement.get();
    ASSERT_TRUE(plain != nullptr && timed != nullptr && curve != nullptr);
    auto first = std::make_shared<TimeEffect>();
    auto second = std::make_shared<TimeEffect>();
    // Both effects sit in one object, so the order across effects is tested along with the order
    // inside each.
    const auto object = addObject(3, 59, {first, second});
    std::vector<Effect::EffectItemNumber*> numbers;
    for (const auto& effect : {first, second}) {
        // Fixes the index used by the cases: 0 to 3 are first's a, x, y and speed, 4 to 7 are
        // second's. In the second case the movements at 0, 3 and 4 are time-controlled, so a and
        // speed of first and a of second are expected.
        for (Effect::EffectItemNumber* number : {&effect->a, &effect->x, &effect->y, &effect->speed}) {
            numbers.push_back(number);
        }
    }
    // Movements of first's a, x, y, speed, then second's; the items expected, by their index.
    const struct {
        const char* name;
        std::vector<Effect::MovementBase*> movements;
        bool linked;
        std::vector<std::size_t> kept;
    } cases[] = {
        {"none time-controlled", {plain, plain, plain, plain, plain, plain, plain, plain}, true, {}},
        {"in effect and item order", {timed, plain, plain, curve, curve, plain, plain, plain}, true, {0, 3, 4}},
        {"a linked group by its first member", {plain, timed, timed, plain, plain, curve, curve, plain}, true, {1, 5}},
        {"an unlinked group member by member", {plain, timed, timed, plain, plain, plain, curve, plain}, false, {1, 2, 6}},
        // The second member alone is moved under time control: the group is not offered.
        {"a linked group whose first member moves plainly", {plain, plain, timed, plain, plain, plain, plain, plain}, true, {}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            numbers[i]->movement = c.movements[i];
        }
        // Both effects' groups are switched together, and in each case anew, because the flag
        // would otherwise carry over from the case before.
        first->group.linked = second->group.linked = c.linked;
        std::vector<std::size_t> kept;
        for (const Component::EffectItemTarget& target : Component::EffectItemTarget::listTimeTargets(object)) {
            EXPECT_EQ(target.object, object) << c.name;
            // An item that is not among the eight gives the index 8, which no case expects, so a
            // stray target fails the comparison of kept below.
            const auto at = std::find(numbers.begin(), numbers.end(), target.item) - numbers.begin();
            EXPECT_EQ(target.effect, at < 4 ? std::shared_ptr<Effect::EffectBase>(first) : second) << c.name;
            kept.push_back(static_cast<std::size_t>(at));
        }
        EXPECT_EQ(kept, c.kept) << c.name;
    }
    EXPECT_TRUE(Component::EffectItemTarget::listTimeTargets(nullptr).empty());
}

TEST_F(EffectColorSettingTest, TheColourRowIsActiveWhileThePanelEditsItsItem)
{
    target(objects[0]);
    auto& row = keep(std::make_shared<Component::EffectItemColorControl>(nullptr, list(), effects[0],
                                                                         effects[0]->color, 24));
    // The row brings its active mark up to date while painting, so each check needs a paint first.
    row.procPaint();
    EXPECT_FALSE(row.nameButton->active);
    colors().setTarget(objects[0], &effects[0]->color, true);
    settle();
    row.procPaint();
    EXPECT_TRUE(row.nameButton->active);
    // Hiding the panel is enough to take the mark away; no other target is set here.
    service().toggleClientVisible(&colors());
    row.procPaint();
    EXPECT_FALSE(row.nameButton->active);
}

}  // namespace

namespace {

// Eight columns share the width and eight rows the height, and the cell is row * 8 + column.
// Positions outside are pulled to the nearest edge: -5, -5 gives cell 0 and 200, 9 gives cell 7.
TEST_F(EffectColorSettingTest, PaletteCellsCoverTheGridToItsLastPixel)
{
    Component::EffectColorPaletteControl& grid = *colors().palette;
    // 83 does not divide by 8, so a column is 10.375 pixels wide: x 10 is still column 0, 11 is
    // column 1 and 82 is column 7. With columns of 10 whole pixels, x 82 would fall into a column
    // 8 that does not exist.
    grid.fullRect.width = 83;
    grid.fullRect.height = 80;
    const struct {
        std::int32_t x, y, cell;
    } cases[] = {{0, 0, 0}, {82, 79, 63}, {82, 0, 7}, {10, 79, 56}, {11, 9, 1}, {10, 9, 0}, {10, 10, 8}, {-5, -5, 0}, {200, 9, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(grid.cellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
    }
}

TEST_F(EffectColorSettingTest, APaletteCellAppliesItsColourAndTakesThePanels)
{
    // The part of the name before the dot is the group and the rest the palette's own name, which
    // the tooltip turns round to 基本 (色).
    auto palette = std::make_shared<Effect::Palette>(L"色.基本", Effect::Palette::Colors{});
    palette->colors[9] = {bytes(0, 128, 255), L"空"};
    Component::EffectColorPaletteControl& grid = *colors().palette;
    // Put into the grid directly, so the cells are known here and do not depend on palettes read
    // from files.
    grid.palette = palette;
    EXPECT_EQ(grid.cellToolTip(9), L"プリセット名 : 空\nパレット : 基本 (色)\nR : 0\nG : 128\nB : 255");
    EXPECT_EQ(grid.cellToolTip(0), L"パレット : 基本 (色)\nR : 0\nG : 0\nB : 0");

    colors().setTarget(objects[0], &effects[0]->color, false);
    // The press goes by the hovered cell and not by its coordinates: 0, 0 lies in cell 0, which is
    // black, yet the colour of cell 9 must arrive in the item.
    grid.hover = 9;
    grid.onLButtonDown(0, 0);
    EXPECT_TRUE(rgb(effects[0]->color, 0, 128, 255));
    EXPECT_EQ(undoSteps(), 1u);

    // The menu's copy takes the cell's colour into the panel's buffer.
    Window::PopupMenu menu;
    grid.buildCellMenu(menu, 0);
    const std::int32_t first = Window::RootMenu::kFirstCommandId;
    EXPECT_EQ(Platform::Ui::itemText(menu.menu, first + 1).value_or(L""), L"コピー");
    // A cell without a name cannot lose it.
    EXPECT_FALSE(Platform::Ui::isItemEnabled(menu.menu, first + 4));
    // The buffer gets a red of 1 first, so that copying the black cell 0 makes a visible change to
    // 0.
    colors().state.copied = bytes(1, 1, 1);
    menu.commands.at(first + 1)();
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.copied).r, 0);
}

}  // namespace

namespace {

// The grid over the effect service's palettes in the test's own "%Default%"; the panel is made
// after them, as at the program's start.
class EffectColorPaletteTest : public EffectColorSettingTest {
public:
    void SetUp() override
    {
        EffectColorSettingTest::SetUp();
        useEffectService();
        // The base SetUp made the panel before the effect service was asked for, so its client is
        // made again once the palettes are there.
        colors().recreateClient(true);
    }
    void TearDown() override
    {
        // The driver and the sink are global, and their lambdas hold a pointer to this fixture.
        // They must be taken out before it is gone, or a later dialog would call into a dead
        // object.
        Platform::Ui::setDialogDriver({});
        Platform::Ui::setMessageBoxSink({});
        EffectColorSettingTest::TearDown();
    }
    Effect::PaletteManager& palettes() { return useEffectService().paletteManager; }
    Component::EffectColorPaletteControl& grid() { return *colors().palette; }
    // The group is part of the file's name: 空.夕焼け is looked up as 空.夕焼け.palette.
    static bool paletteFileExists(const std::wstring& name)
    {
        return std::filesystem::exists(
            Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%Default%/" + name + L".palette")));
    }
    // Finds the entry by its text, so the tests do not depend on its place in the menu. A text
    // that is not found is reported as a failure, since a silent return would look like a command
    // without effect.
    void runCellEntry(std::int32_t cell, const std::wstring& caption)
    {
        Window::PopupMenu menu;
        grid().buildCellMenu(menu, cell);
        for (const auto& [id, command] : menu.commands) {
            if (Platform::Ui::itemText(menu.menu, id).value_or(L"") == caption) {
                command();
                return;
            }
        }
        ADD_FAILURE() << "no cell entry";
    }
    // Every name dialog is recorded as "title|name|label" as it opens, then answered with the
    // next pair of texts and OK, or with Cancel once the pairs are used up.
    void answerDialogs(std::vector<std::array<std::wstring, 2>> answers)
    {
        dialogAnswers = std::move(answers);
        dialogsShown.clear();
        Platform::Ui::setDialogDriver([this](QDialog& dialog) {
            const auto inputs = Platform::Ui::dialogInputs(dialog);
            // Both inputs are read and written by index below, so another count must stop here.
            // The dialog is cancelled as well, to let the caller go on.
            if (inputs.size() != 2) {
                ADD_FAILURE() << "the name dialog has " << inputs.size() << " inputs";
                Platform::Ui::pressDialogCommand(dialog, 2);
                return;
            }
            dialogsShown.push_back(dialog.windowTitle().toStdWString() + L"|" + Platform::Ui::controlText(inputs[0]) +
                                   L"|" + Platform::Ui::controlText(inputs[1]));
            // The dialog was recorded just before, so the count includes it and a cancelled one is
            // listed too. With no answers the first dialog already gives 1 > 0 and is cancelled.
            if (dialogsShown.size() > dialogAnswers.size()) {
                Platform::Ui::pressDialogCommand(dialog, 2);
                return;
            }
            const auto& answer = dialogAnswers[dialogsShown.size() - 1];
            Platform::Ui::setControlText(inputs[0], answer[0]);
            Platform::Ui::setControlText(inputs[1], answer[1]);
            Platform::Ui::pressDialogCommand(dialog, 6);
        });
    }
    // Every box is recorded with its default button and answered in turn (OK once none is left).
    void answerBoxes(std::deque<int> answers)
    {
        boxAnswers = std::move(answers);
        boxes.clear();
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            // The default button goes into the recorded text, so one string comparison checks the
            // wording and whether Enter would cancel.
            const bool cancelFirst = request.defaultButton == Platform::Ui::kResultCancel;
            boxes.push_back(request.text + (cancelFirst ? L" [default cancel]" : L""));
            if (boxAnswers.empty()) {
                // The cast gives both returns the type int, as a lambda with a deduced return type
                // requires.
                return int(Platform::Ui::kResultOk);
            }
            const int answer = boxAnswers.front();
            boxAnswers.pop_front();
            return answer;
        });
    }

    // Kept as members because the dialogs and boxes open after answerDialogs and answerBoxes have
    // returned.
    std::vector<std::array<std::wstring, 2>> dialogAnswers;
    std::vector<std::wstring> dialogsShown;
    std::deque<int> boxAnswers;
    std::vector<std::wstring> boxes;
};

constexpr int kOk = Platform::Ui::kResultOk;
constexpr int kCancel = Platform::Ui::kResultCancel;
// The text in the form answerBoxes records it. The suffix makes the tests insist that Cancel is
// the default when a palette would be overwritten.
const std::wstring kOverwrite = L"同名のパレットが存在しています\n上書きしますか？ [default cancel]";

TEST_F(EffectColorPaletteTest, TheGridShowsTheLoadedPalettesAndKeepsItsCellsAndChoiceOverARestart)
{
    ASSERT_NE(grid().palette, nullptr);
    // Compares pointers: the grid works on the manager's own palette, not on a copy, so a colour
    // registered in a cell is at once the manager's too.
    EXPECT_EQ(grid().palette, palettes().findPalette(L"default")->palette);
    EXPECT_EQ(colors().selectPalette, L"default");

    colors().setColor(bytes(255, 255, 0));
    // Cell 56 is changed before the second palette is created and before the files are read again.
    // Finding yellow there at the end shows that registering a colour also saves the palette.
    runCellEntry(56, L"現在の色を登録");
    palettes().createPalette(L"基本.明るい", *grid().palette);
    grid().setPalette(L"基本.明るい");
    // As a restart does: the files are read again and the panel is made anew from the store.
    palettes().loadPalettes();
    colors().recreateClient(true);
    ASSERT_NE(grid().palette, nullptr);
    EXPECT_EQ(grid().palette->name, L"基本.明るい");
    grid().setPalette(L"default");
    const Media::RGB8 cell = Media::convertColorToRGB8(grid().palette->colors[56].color);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ((std::array<int, 3>{cell.r, cell.g, cell.b}), (std::array<int, 3>{255, 255, 0}));
}

// One level of a menu: each entry's text, "(r)" for a radio mark, "*" when checked.
std::vector<std::wstring> menuLevel(const Platform::Ui::MenuHandle& menu)
{
    std::vector<std::wstring> entries;
    for (int i = 0; i < Platform::Ui::itemCount(menu); ++i) {
        entries.push_back(Platform::Ui::positionText(menu, i) + (Platform::Ui::isPositionRadio(menu, i) ? L"(r)" : L"") +
                          (Platform::Ui::isPositionChecked(menu, i) ? L"*" : L""));
    }
    return entries;
}

// A group's entry carries the radio mark and check just when it holds the shown palette, so 基本 has
// both and 空 neither. Inside a group the entries drop the group's name.
TEST_F(EffectColorPaletteTest, ThePaletteListGroupsThePalettesAndMarksTheShownOne)
{
    for (const wchar_t* name : {L"基本.明るい", L"基本.暗い", L"空.夕焼け"}) {
        palettes().createPalette(name, *grid().palette);
    }
    grid().setPalette(L"基本.暗い");
    Window::PopupMenu menu;
    grid().buildPaletteMenu(menu);
    // The groups' sub-menus come first, in the palettes' order; the shown palette's group is marked.
    EXPECT_EQ(menuLevel(menu.menu), (std::vector<std::wstring>{L"基本(r)*", L"空", L"default(r)"}));
    const Platform::Ui::MenuHandle group = Platform::Ui::subMenuAt(menu.menu, 0);
    EXPECT_EQ(menuLevel(group), (std::vector<std::wstring>{L"明るい(r)", L"暗い(r)*"}));
    EXPECT_EQ(menuLevel(Platform::Ui::subMenuAt(menu.menu, 1)), std::vector<std::wstring>{L"夕焼け(r)"});

    // The sub-menu's command is found in the outer menu's table: one table serves all levels, so
    // ids must not repeat between them.
    menu.commands.at(Platform::Ui::positionCommand(group, 0))();
    EXPECT_EQ(grid().palette->name, L"基本.明るい");
    EXPECT_EQ(colors().selectPalette, L"基本.明るい");
}

TEST_F(EffectColorPaletteTest, CreatingAPaletteCopiesTheColoursWithoutTheirNames)
{
    // Holds on to the source palette, because the grid shows the new one after createPalette and
    // the two are compared below.
    const std::shared_ptr<Effect::Palette> source = grid().palette;
    // Without a name in cell 8 of the source, the later check that the copy has none would prove
    // nothing.
    ASSERT_FALSE(source->colors[8].name.empty());
    // The first text is the palette's name and the second its group, which together give 空.夕焼け.
    answerDialogs({{L"夕焼け", L"空"}});
    answerBoxes({});
    grid().createPalette();
    EXPECT_EQ(dialogsShown, std::vector<std::wstring>{L"パレットを作成 - 色設定||"});
    EXPECT_TRUE(boxes.empty());
    ASSERT_NE(grid().palette, nullptr);
    EXPECT_EQ(grid().palette->name, L"空.夕焼け");
    EXPECT_EQ(colors().selectPalette, L"空.夕焼け");
    EXPECT_TRUE(paletteFileExists(L"空.夕焼け"));
    EXPECT_EQ(Media::convertColorToRGB8(grid().palette->colors[8].color).r,
              Media::convertColorToRGB8(source->colors[8].color).r);
    EXPECT_TRUE(grid().palette->colors[8].name.empty());

    // Cancel changes nothing.
    answerDialogs({});
    grid().createPalette();
    EXPECT_EQ(dialogsShown.size(), 1u);
    EXPECT_EQ(grid().palette->name, L"空.夕焼け");
    // The default palette and the one created above; the cancelled dialog must not add a third.
    EXPECT_EQ(palettes().getPaletteList().size(), 2u);
}

// Each refusal leads back to the dialog, filled with what was typed, and not out of the command.
// Two Cancels therefore mean three dialogs, and the third, with a free name, creates the palette
// without a box.
TEST_F(EffectColorPaletteTest, ARefusedOverwriteBringsTheDialogBackWithTheTypedTexts)
{
    answerDialogs({{L"default", L""}, {L"default", L""}, {L"別", L"組"}});
    answerBoxes({kCancel, kCancel});
    grid().createPalette();
    EXPECT_EQ(dialogsShown, (std::vector<std::wstring>{L"パレットを作成 - 色設定||", L"パレットを作成 - 色設定|default|",
                                                        L"パレットを作成 - 色設定|default|"}));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{kOverwrite, kOverwrite}));
    EXPECT_EQ(grid().palette->name, L"組.別");
    EXPECT_TRUE(paletteFileExists(L"default"));
}

TEST_F(EffectColorPaletteTest, RenamingAsksOnlyBeforeReplacingAnotherPalette)
{
    // Only the letter case changes: nothing is asked.
    answerDialogs({{L"Default", L""}});
    answerBoxes({});
    grid().renamePalette();
    EXPECT_EQ(dialogsShown, std::vector<std::wstring>{L"パレット名を変更|default|"});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(grid().palette->name, L"Default");
    EXPECT_TRUE(paletteFileExists(L"Default"));
    // Needs a file system that tells upper from lower case; elsewhere the old name would still
    // find the renamed file.
    EXPECT_FALSE(paletteFileExists(L"default"));

    // Onto another palette: refused once, the dialog comes back with the texts; then replaced.
    palettes().createPalette(L"基本.その他", *grid().palette);
    grid().setPalette(L"Default");
    answerDialogs({{L"その他", L"基本"}, {L"その他", L"基本"}});
    answerBoxes({kCancel, kOk});
    grid().renamePalette();
    // The second dialog opens with the refused texts and not with the palette's present name.
    EXPECT_EQ(dialogsShown,
              (std::vector<std::wstring>{L"パレット名を変更|Default|", L"パレット名を変更|その他|基本"}));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{kOverwrite, kOverwrite}));
    EXPECT_EQ(grid().palette->name, L"基本.その他");
    EXPECT_EQ(palettes().findPalette(L"Default"), nullptr);
    // The renamed palette replaced the copy, whose names were cleared.
    EXPECT_FALSE(grid().palette->colors[8].name.empty());
}

TEST_F(EffectColorPaletteTest, APresetNameMovesFromTheCellThatHadIt)
{
    // A copy, because the name in cell 8 is cleared once the preset moves to cell 3.
    const std::wstring taken = grid().palette->colors[8].name;
    ASSERT_FALSE(taken.empty());
    // Recorded without the suffix for a default Cancel, unlike the overwrite question: moving a
    // name is not guarded in that way.
    const std::wstring question = L"同名のプリセットが存在しています\n変更しますか？";
    answerDialogs({{taken, L"基本"}, {taken, L"基本"}});
    answerBoxes({kCancel, kOk});
    // Cell 3 has no name yet, so the first dialog is empty. The first box is refused and the
    // second accepted, which moves the name: cell 3 gets it and cell 8 must lose it, so that a
    // lookup by name finds one cell.
    grid().setPresetName(3);
    EXPECT_EQ(dialogsShown, (std::vector<std::wstring>{L"プリセット名を設定 - 色設定||",
                                                        L"プリセット名を設定 - 色設定|" + taken + L"|基本"}));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{question, question}));
    EXPECT_EQ(grid().palette->colors[3].name, taken);
    EXPECT_TRUE(grid().palette->colors[8].name.empty());
    ASSERT_NE(palettes().findPresetColor(taken), nullptr);
    EXPECT_EQ(palettes().findPresetColor(taken)->label, L"基本");

    // The cell's own name again asks nothing and takes the new label.
    answerDialogs({{taken, L"色"}});
    answerBoxes({});
    grid().setPresetName(3);
    EXPECT_EQ(dialogsShown, std::vector<std::wstring>{L"プリセット名を設定 - 色設定|" + taken + L"|基本"});
    EXPECT_TRUE(boxes.empty());
    // The label is looked up through the manager, which shows that the change reached the palette
    // it keeps and not just the grid.
    EXPECT_EQ(palettes().findPresetColor(taken)->label, L"色");
}

}  // namespace
