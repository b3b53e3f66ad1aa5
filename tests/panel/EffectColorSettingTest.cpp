#include "panel/tool/EffectColorSettingComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "PropertyRowFixture.h"
#include "core/ScopedHooks.h"
#include "effect/Palette.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "panel/property/EffectItemColorControl.h"
#include "panel/tool/EffectColorControls.h"
#include "panel/tool/EffectColorPaletteControl.h"
#include "platform/ui/Menu.h"
#include "project/ProjectHooks.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/widget/TextIconButtonControl.h"

namespace {

using PropertyRowTest::PropertyRowFixture;
using Component::EffectColorSettingComponent;

class PanelColorEffect : public Effect::EffectBase {
public:
    explicit PanelColorEffect(const wchar_t* colorName = L"色", std::uint8_t kind = Effect::EffectKind::Filter)
        : EffectBase(L"テスト色", kind, Effect::EffectMedia::Video), color(items, colorName, 0x10, 0x20, 0x30)
    {
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PanelColorEffect>(); }

    Effect::EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemColor color;
    Effect::EffectItemColor edge{items, L"縁色", 0x40, 0x50, 0x60, false, Effect::EffectItemType::ColorOptional};
};

class EffectColorSettingTest : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        colors_ = std::make_unique<System::Singleton<EffectColorSettingComponent>>();
        // As the program does: an edit's close reloads the panel.
        hooks_.emplace(Edit::projectHooks(), Edit::projectHooks());
        (*hooks_)->refreshColor = [this] { colors().refreshColor(); };
        for (std::size_t i = 0; i < 3; ++i) {
            effects[i] = std::make_shared<PanelColorEffect>();
            objects[i] = addObject(static_cast<std::int32_t>(i), 59, {effects[i]});
        }
    }
    void TearDown() override
    {
        hooks_.reset();
        colors_.reset();
        Window::ToolTips::reset();
        PropertyRowFixture::TearDown();
    }
    EffectColorSettingComponent& colors() { return *System::Singleton<EffectColorSettingComponent>::getInstance(); }
    static bool rgb(const Effect::EffectItemColor& item, int red, int green, int blue)
    {
        return !item.unset && item.red == red && item.green == green && item.blue == blue;
    }
    static Media::ColorF bytes(int red, int green, int blue)
    {
        return Media::ColorF{red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    }

    std::shared_ptr<PanelColorEffect> effects[3];
    std::shared_ptr<Edit::Object> objects[3];

private:
    std::unique_ptr<System::Singleton<EffectColorSettingComponent>> colors_;
    std::optional<System::ScopedHooks<Edit::ProjectHooks>> hooks_;
};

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
    objects[2]->effects.list = {effects[2]};
    select({objects[0], objects[1], objects[2]});
    colors().setTarget(objects[0], &effects[0]->color, true);
    EXPECT_FALSE(colors().isHidden());
    EXPECT_EQ(colors().target.others.size(), 2u);
    EXPECT_EQ(colors().target.getCaption(), L"テスト色 [色] (複数)");
    EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30));
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.previous).g, 0x20);

    colors().setColor(bytes(255, 0, 0));
    colors().applyColor();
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
    circle.geometry = Component::EffectColorCircleGeometry::layout(102, 102);
    circle.hoverPart = 2;
    circle.onLButtonDown(26, 26);
    circle.onMouseDrag(48, 0);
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
    colors().swapPrevious();
    EXPECT_EQ(undoSteps(), 2u);
    EXPECT_TRUE(rgb(effects[0]->color, 0x10, 0x20, 0x30));
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.previous).r, 255);
    undo().undo();
    EXPECT_TRUE(rgb(effects[0]->color, 255, 255, 0));
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.current).g, 255);
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.previous).r, 0x10);

    // Both swatches the same bytes: nothing happens and nothing is recorded.
    colors().state.previous = colors().state.current;
    colors().swapPrevious();
    EXPECT_EQ(scene().undoHistory.position, 1u);
}

TEST_F(EffectColorSettingTest, RefreshLeavesThePreviousColourAlone)
{
    colors().setTarget(objects[0], &effects[0]->color, false);
    effects[0]->color.red = 0xEE;
    colors().refreshColor();
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.current).r, 0xEE);
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.previous).r, 0x10);
}

TEST_F(EffectColorSettingTest, CaptionsNameTheEffectAndTheItem)
{
    Component::EffectColorTarget target;
    target.object = objects[0];
    target.effect = effects[0];
    target.item = &effects[0]->color;
    EXPECT_EQ(target.getCaption(), L"テスト色 [色]");
    // An output effect is named after the object's first effect.
    auto output = std::make_shared<PanelColorEffect>(L"色", Effect::EffectKind::Output);
    objects[0]->effects.list = {std::make_shared<PropertyRowTest::RowEffect>(), output};
    target.effect = output;
    target.item = &output->color;
    EXPECT_EQ(target.getCaption(), L"テスト行 [色]");
}

class GroupEffect : public Effect::EffectBase {
public:
    GroupEffect() : EffectBase(L"座標", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<GroupEffect>(); }

    Effect::EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumber y{items, L"Y", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumber z{items, L"Z", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumberGroup group{items, L"XYZ", {&x, &y, &z}};
};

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
    service().toggleClientVisible(&colors());
    ASSERT_TRUE(colors().isHidden());
    colors().bindFocusObject(objects[1]);
    EXPECT_EQ(colors().target.item, nullptr);

    service().toggleClientVisible(&colors());
    ASSERT_FALSE(colors().isHidden());
    colors().bindFocusObject(objects[1]);
    EXPECT_EQ(colors().target.item, &effects[1]->color);
    EXPECT_TRUE(colors().target.others.empty());

    // Only the first effect counts.
    auto plain = std::make_shared<PropertyRowTest::RowEffect>();
    objects[2]->effects.list = {plain, effects[2]};
    colors().bindFocusObject(objects[2]);
    EXPECT_EQ(colors().target.item, nullptr);
}

TEST_F(EffectColorSettingTest, TheTargetMenuListsEveryColourItemOfTheFocus)
{
    Window::PopupMenu none;
    EXPECT_FALSE(colors().buildTargetMenu(none));
    scene().view.focusObject = objects[0];
    colors().setTarget(objects[0], &effects[0]->edge, false);
    Window::PopupMenu menu;
    ASSERT_TRUE(colors().buildTargetMenu(menu));
    ASSERT_EQ(Platform::Ui::itemCount(menu.menu), 2);
    const std::int32_t first = Window::RootMenu::kFirstCommandId;
    EXPECT_EQ(Platform::Ui::itemText(menu.menu, first).value_or(L""), L"テスト色 [色]");
    EXPECT_FALSE(Platform::Ui::isItemChecked(menu.menu, first));
    EXPECT_TRUE(Platform::Ui::isItemChecked(menu.menu, first + 1));
    menu.commands.at(first)();
    EXPECT_EQ(colors().target.item, &effects[0]->color);

    objects[2]->effects.list = {std::make_shared<PropertyRowTest::RowEffect>()};
    scene().view.focusObject = objects[2];
    Window::PopupMenu empty;
    EXPECT_FALSE(colors().buildTargetMenu(empty));
}

TEST_F(EffectColorSettingTest, TheColourRowIsActiveWhileThePanelEditsItsItem)
{
    target(objects[0]);
    auto& row = keep(std::make_shared<Component::EffectItemColorControl>(nullptr, list(), effects[0],
                                                                         effects[0]->color, 24));
    row.procPaint();
    EXPECT_FALSE(row.nameButton->active);
    colors().setTarget(objects[0], &effects[0]->color, true);
    row.procPaint();
    EXPECT_TRUE(row.nameButton->active);
    service().toggleClientVisible(&colors());
    row.procPaint();
    EXPECT_FALSE(row.nameButton->active);
}

}  // namespace

namespace {

TEST_F(EffectColorSettingTest, PaletteCellsCoverTheGridToItsLastPixel)
{
    Component::EffectColorPaletteControl& grid = *colors().palette;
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
    auto palette = std::make_shared<Effect::Palette>(L"色.基本", Effect::Palette::Colors{});
    palette->colors[9] = {bytes(0, 128, 255), L"空"};
    Component::EffectColorPaletteControl& grid = *colors().palette;
    grid.palette = palette;
    EXPECT_EQ(grid.cellToolTip(9), L"プリセット名 : 空\nパレット : 基本 (色)\nR : 0\nG : 128\nB : 255");
    EXPECT_EQ(grid.cellToolTip(0), L"パレット : 基本 (色)\nR : 0\nG : 0\nB : 0");

    colors().setTarget(objects[0], &effects[0]->color, false);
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
    colors().state.copied = bytes(1, 1, 1);
    menu.commands.at(first + 1)();
    EXPECT_EQ(Media::convertColorToRGB8(colors().state.copied).r, 0);
}

}  // namespace
