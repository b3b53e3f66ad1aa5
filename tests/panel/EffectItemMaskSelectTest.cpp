/*
 * Tests the mask row, whose source is a built-in figure, a scene, the virtual buffer or a file.
 * The first test checks the functions that name and classify the source; the others drive the row,
 * alone or inside the panel. Choosing one source must clear the previous one, and a companion row
 * (fit) is present only while a scene is the source. When that row has to come or go, the
 * rebuildBlocks hook is called; in the panel this replaces the rows, so earlier row pointers must
 * not be used after it.
 */
#include "panel/property/EffectItemFileText.h"

#include "effect/item/EffectItemMaskSelect.h"
#include "core/SelectList.h"
#include "project/Project.h"
#include "project/Scene.h"

#include <gtest/gtest.h>

namespace {

using Component::MediaSource;

TEST(EffectItemMaskSelectTest, SourceNamesAndMarksFollowWhatTheMaskHolds)
{
    Edit::Project project;
    project.getOrCreateScene(0);
    project.getOrCreateScene(2)->name = L"マスク";
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemMaskSelect mask{items, L"マスクの種類"};
    // A new mask already holds a built-in figure, and its name is read from the list instead of
    // being written here.
    const std::wstring firstFigure = mask.figures->getName(mask.figureIndex);
    ASSERT_FALSE(firstFigure.empty());
    // Each case sets one source and leaves the others at -1 or empty. A built-in figure is
    // reported as None, since it is neither a file, a scene nor the buffer.
    const struct {
        std::int32_t figure;
        std::int32_t scene;
        const wchar_t* path;
        std::wstring name;
        MediaSource source;
    } cases[] = {
        {mask.figureIndex, -1, L"", firstFigure, MediaSource::None},
        {-1, 2, L"", L"マスク", MediaSource::Scene},
        {-1, -1, L"*tempbuffer", L"仮想バッファ", MediaSource::Buffer},
        {-1, -1, L"/masks/star.png", L"star.png", MediaSource::ImageFile},
    };
    for (const auto& c : cases) {
        mask.figureIndex = c.figure;
        mask.sceneId = c.scene;
        mask.path = c.path;
        EXPECT_EQ(Component::maskSourceName(mask, project, L"マスク"), c.name);
        EXPECT_EQ(Component::maskSourceOf(mask), c.source);
    }
}

}  // namespace

#include "PropertyRowFixture.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "panel/property/EffectItemControlMaker.h"
#include "panel/property/EffectSetting.h"
#include "platform/ui/VirtualKey.h"
#include "effect/item/EffectItemCheck.h"
#include "panel/property/EffectItemMaskSelectControl.h"
#include "platform/ui/ListPopup.h"
#include "platform/ui/Menu.h"
#include "project/ProjectHooks.h"
#include "window/ListBox.h"
#include "window/PopupMenu.h"
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextButtonWheelControl.h"

namespace {

using PropertyRowTest::PropertyRowFixture;

class MaskEffect : public Effect::EffectBase {
public:
    MaskEffect() : EffectBase(L"テストマスク", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<MaskEffect>(); }
    std::int32_t getReferenceSceneIndex() const override { return mask.sceneId; }

    // fit is declared after mask and so is not yet constructed at this point; only its address may
    // be used by mask's constructor.
    Effect::EffectItemMaskSelect mask{items, L"マスクの種類", &fit};
    // Starts without a row: the last argument is false, and hasRow changes when a scene is chosen.
    Effect::EffectItemCheck fit{items, L"シーンの長さを合わせる", false, false};
};

class MaskRow : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        a = std::make_shared<MaskEffect>();
        b = std::make_shared<MaskEffect>();
        objectA = addObject(0, 59, {a});
        objectB = addObject(1, 59, {b});
        select({objectA, objectB});
        target(objectA);
        // Only counts the requests, so rows stay as they are and a test has to make a fresh one to
        // see what a rebuilt block would show.
        hooks->rebuildBlocks = [this] { ++rebuilds; };
    }
    void TearDown() override
    {
        // The list box is static state, reset here so that no later test inherits an open list.
        Window::ListBox::reset();
        PropertyRowFixture::TearDown();
    }
    Component::EffectItemMaskSelectControl& row()
    {
        // Makes a new row on each call, showing a's mask as it is at that moment.
        return keep(std::make_shared<Component::EffectItemMaskSelectControl>(nullptr, list(), a, a->mask, 24));
    }
    void addScenes()
    {
        edit().project.getOrCreateScene(3)->name = L"丸";
        edit().project.getOrCreateScene(4)->name = L"星";
    }
    static int position(Platform::Ui::MenuHandle menu, const std::wstring& caption)
    {
        for (int i = 0; i < Platform::Ui::itemCount(menu); ++i) {
            if (Platform::Ui::positionText(menu, i) == caption) {
                return i;
            }
        }
        return -1;
    }

    System::ScopedHooks<Edit::ProjectHooks> hooks{Edit::projectHooks()};
    int rebuilds = 0;
    std::shared_ptr<MaskEffect> a, b;
    std::shared_ptr<Edit::Object> objectA, objectB;
};

TEST_F(MaskRow, TheCompanionRowComesWithASceneAndGoesWithABuiltInMask)
{
    addScenes();
    auto& mask = row();
    mask.chooseScene(4);
    EXPECT_EQ(a->mask.sceneId, 4);
    EXPECT_EQ(a->mask.figureIndex, -1);
    EXPECT_TRUE(a->fit.hasRow);
    EXPECT_EQ(rebuilds, 1);
    // A scene is the target's alone.
    EXPECT_EQ(b->mask.sceneId, -1);
    EXPECT_EQ(undoSteps(), 1u);
    // The block was rebuilt from the model, so this row is stale; a fresh one shows the scene.
    auto& fresh = row();
    EXPECT_EQ(fresh.valueButton->text, L"星");

    const std::int32_t second = std::next(a->mask.figures->getNames().begin())->first;
    fresh.select(second);
    EXPECT_EQ(a->mask.figureIndex, second);
    EXPECT_EQ(a->mask.sceneId, -1);
    EXPECT_FALSE(a->fit.hasRow);
    EXPECT_EQ(rebuilds, 2);
    // A built-in mask is shared with the other selected objects.
    EXPECT_EQ(b->mask.figureIndex, second);

    // Nothing to show or hide: no rebuild.
    auto& last = row();
    last.updateFile(L"/masks/star.png");
    EXPECT_EQ(a->mask.path, L"/masks/star.png");
    EXPECT_EQ(a->mask.figureIndex, -1);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(last.valueButton->text, L"star.png");
    EXPECT_TRUE(b->mask.path.empty());
    // An empty path changes nothing.
    last.updateFile(L"");
    EXPECT_EQ(a->mask.path, L"/masks/star.png");
}

TEST_F(MaskRow, ThePanelShowsTheCompanionRowOnlyWhileASceneIsTheSource)
{
    System::ScopedHooks<Effect::EffectHooks> rowHooks{Effect::effectHooks()};
    rowHooks->makeItemControl = &Component::EffectItemControlMaker::make;
    // Replaces the counting hook from SetUp with one that also rebuilds the panel.
    hooks->rebuildBlocks = [this] {
        ++rebuilds;
        panel().rebuildBlocks();
    };
    addScenes();
    // SetUp chose the target before the row maker was set. Clearing and setting it again makes the
    // panel build its blocks with the maker in place.
    panel().setTarget(nullptr);
    panel().setTarget(objectA);
    // Looks the row up anew each time, as a rebuild replaces the old ones; null means that the
    // item has no row or the panel no block.
    const auto rowOf = [this](const Effect::EffectItem& item) -> Component::EffectItemBaseControl* {
        return panel().getBlocks().empty() ? nullptr : panel().getBlocks().front()->findItemControl(&item);
    };
    auto* mask = dynamic_cast<Component::EffectItemMaskSelectControl*>(rowOf(a->mask));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(rowOf(a->fit), nullptr);
    // The choice rebuilds the block under the row that made it.
    mask->chooseScene(3);
    EXPECT_EQ(rebuilds, 1);
    ASSERT_NE(rowOf(a->fit), nullptr);
    // The old pointer belongs to the block that was just replaced.
    mask = dynamic_cast<Component::EffectItemMaskSelectControl*>(rowOf(a->mask));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->valueButton->text, L"丸");
    // Ctrl+wheel back to a built-in mask: the companion row goes.
    Platform::Ui::noteKeyModifiers(false, true, false);
    // One wheel notch is 120. figureIndex is -1 while a scene is the source, and the step from
    // there lands on the first figure.
    mask->valueButton->onMouseWheel(0, 0, -120);
    // The key state outlives the call, so Ctrl is released by hand.
    Platform::Ui::noteKeyModifiers(false, false, false);
    EXPECT_EQ(a->mask.figureIndex, a->mask.figures->getFirstValue());
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(rowOf(a->fit), nullptr);
    EXPECT_NE(rowOf(a->mask), nullptr);
    panel().setTarget(nullptr);
}

TEST_F(MaskRow, TheSourceMenuAndListOfferTheOtherScenesTheBufferAndAFile)
{
    auto& mask = row();
    {
        // Only the root, which is also the current scene: the sub-menu is disabled.
        Window::PopupMenu menu;
        mask.buildSourceMenu(menu);
        const int scenes = position(menu.menu, L"シーン");
        ASSERT_GE(scenes, 0);
        EXPECT_FALSE(Platform::Ui::isPositionEnabled(menu.menu, scenes));
    }
    addScenes();
    // Makes the buffer the source, so that it is the entry with the mark.
    mask.updateFile(L"*tempbuffer");
    Window::PopupMenu menu;
    mask.buildSourceMenu(menu);
    const int scenes = position(menu.menu, L"シーン");
    EXPECT_TRUE(Platform::Ui::isPositionEnabled(menu.menu, scenes));
    EXPECT_FALSE(Platform::Ui::isPositionChecked(menu.menu, scenes));
    EXPECT_EQ(Platform::Ui::itemCount(Platform::Ui::subMenuAt(menu.menu, scenes)), 2);
    EXPECT_TRUE(Platform::Ui::isPositionChecked(menu.menu, position(menu.menu, L"仮想バッファ")));
    EXPECT_FALSE(Platform::Ui::isPositionChecked(menu.menu, position(menu.menu, L"ファイルから選択")));
    EXPECT_EQ(mask.valueButton->text, L"仮想バッファ");

    // The list: the built-in masks, the two scenes, the buffer (current) and the picker.
    mask.openList();
    ASSERT_TRUE(Window::ListBox::isShown());
    Platform::Ui::ListPopup& popup = *Window::ListBox::getWindow();
    const int figures = static_cast<int>(a->mask.figures->getNames().size());
    // With n figures, rows 0 to n-1 are the figures, n is scene 3, n+1 is scene 4, n+2 the buffer
    // and n+3 the picker, which makes n+4 in all.
    ASSERT_EQ(popup.count(), figures + 4);
    EXPECT_EQ(popup.currentRow(), figures + 2);
    // The second scene entry chooses that scene.
    popup.setCurrentRow(figures + 1);
    Window::ListBox::execute();
    EXPECT_EQ(a->mask.sceneId, 4);
    EXPECT_TRUE(a->mask.path.empty());
}

TEST_F(MaskRow, AnAltDoubleClickOnTheNameSwitchesToTheMasksScene)
{
    addScenes();
    auto& mask = row();
    const QPoint name(mask.nameButton->fullRect.x + 4, mask.nameButton->fullRect.y + 4);
    const std::int32_t start = edit().getCurrentScene()->id;
    modifiers = Qt::AltModifier;
    click(name.x(), name.y());
    click(name.x(), name.y());
    EXPECT_EQ(edit().getCurrentScene()->id, start);
    a->mask.sceneId = 3;
    // 5000 on the clock keeps the next click from pairing with the earlier two, so it is a lone
    // click and does nothing.
    tick += 5000;
    click(name.x(), name.y());
    EXPECT_EQ(edit().getCurrentScene()->id, start);
    click(name.x(), name.y());
    EXPECT_EQ(edit().getCurrentScene()->id, 3);
    modifiers = 0;
}

}  // namespace
