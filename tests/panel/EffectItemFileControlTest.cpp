/*
 * Drives the file, folder, media and scene rows of the property panel against two selected
 * objects, of which only the first is the target. Tests act through the rows' own entry points,
 * such as updateFile, buildSourceMenu and chooseFile, then read the item, the row's text and the
 * number of undo steps. Menus are built but not shown: a test finds an entry and runs its command
 * from the menu's table. The image and video cases need a Plugin::InputService with its extension
 * list loaded before the row is used.
 */
#include "panel/property/EffectItemFileControl.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "MessageOf.h"
#include "platform/ui/ModalAnswer.h"
#include "PropertyRowFixture.h"
#include "core/Singleton.h"
#include "effect/item/EffectItemFolder.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemScene.h"
#include "panel/property/EffectItemFolderControl.h"
#include "panel/property/EffectItemMediaFileControl.h"
#include "panel/property/EffectItemSceneControl.h"
#include "platform/ui/Menu.h"
#include "plugin/InputService.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/widget/TextClearButtonControl.h"
#include "window/widget/TextControl.h"
#include "window/widget/TextIconButtonControl.h"

namespace {

using PropertyRowTest::PropertyRowFixture;

class SourceEffect : public Effect::EffectBase {
public:
    SourceEffect() : EffectBase(L"テスト素材", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<SourceEffect>(); }
    // The scene this effect refers to is the one in its media item; -1 there means that no scene
    // is chosen.
    std::int32_t getReferenceSceneIndex() const override { return media.sceneId; }

    Effect::EffectItemFile file{items, L"ファイル", L"", L"AllFile (*.*)\0*.*\0"};
    Effect::EffectItemFolder folder{items, L"フォルダ", L""};
    Effect::EffectItemMediaFile media{items, L"参照"};
    Effect::EffectItemScene scene{items, L"シーン", 0, 0, 1000};
};

class SourceRows : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        a = std::make_shared<SourceEffect>();
        b = std::make_shared<SourceEffect>();
        objectA = addObject(0, 59, {a});
        objectB = addObject(1, 59, {b});
        // Both objects are selected but only objectA is the target, so a row that wrote to the
        // whole selection would show up in b.
        select({objectA, objectB});
        target(objectA);
    }
    void TearDown() override
    {
        // The tooltip is static state and would otherwise stay for the next test.
        Window::ToolTips::reset();
        PropertyRowFixture::TearDown();
    }
    template <class Row>
    Row& row(Effect::EffectItem& item)
    {
        // Built directly with the wanted class, so no makeItemControl hook is needed. The caller
        // gets a reference, which is why the fixture has to hold the shared_ptr.
        return keep(std::make_shared<Row>(nullptr, list(), a, item, 24));
    }
    void addScenes()
    {
        edit().project.getOrCreateScene(1)->name = L"背景";
        edit().project.getOrCreateScene(2)->name = L"";
    }
    // The entry of that caption in the menu (or its sub-menu "シーン"): its position and id.
    struct Entry {
        Platform::Ui::MenuHandle menu;
        int position = -1;
        std::int32_t id = 0;
    };
    // Searches by caption and reports a miss as position -1 with id 0. The handle is returned too,
    // because an entry of the sub-menu has its position and check mark there and not in the main
    // menu.
    static Entry find(Window::PopupMenu& menu, const std::wstring& caption, bool inScenes = false)
    {
        Platform::Ui::MenuHandle where = menu.menu;
        if (inScenes) {
            where = Platform::Ui::subMenuAt(menu.menu, sceneMenuPosition(menu));
        }
        for (int i = 0; i < Platform::Ui::itemCount(where); ++i) {
            if (Platform::Ui::positionText(where, i) == caption) {
                return {where, i, Platform::Ui::positionCommand(where, i)};
            }
        }
        return {where, -1, 0};
    }
    static int sceneMenuPosition(Window::PopupMenu& menu)
    {
        for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
            if (Platform::Ui::positionText(menu.menu, i) == L"シーン") {
                return i;
            }
        }
        return -1;
    }

    std::shared_ptr<SourceEffect> a, b;
    std::shared_ptr<Edit::Object> objectA, objectB;
};

TEST_F(SourceRows, AFileIsShownByItsNameAndSetOnTheTargetOnly)
{
    auto& file = row<Component::EffectItemFileControl>(a->file);
    EXPECT_EQ(file.field->text, L"未選択");
    EXPECT_FALSE(file.field->showClear(0, 0));
    file.updateFile(L"/media/video/clip.avi");
    EXPECT_EQ(a->file.path, L"/media/video/clip.avi");
    EXPECT_EQ(file.field->text, L"clip.avi");
    EXPECT_TRUE(file.field->showClear(0, 0));
    EXPECT_TRUE(b->file.path.empty());
    EXPECT_EQ(undoSteps(), 1u);
    // The clear button empties it.
    file.field->clearAction();
    EXPECT_TRUE(a->file.path.empty());
    EXPECT_EQ(file.field->text, L"未選択");
    EXPECT_EQ(undoSteps(), 2u);
    undo().undo();
    EXPECT_EQ(a->file.path, L"/media/video/clip.avi");
}

TEST_F(SourceRows, AFolderRowSetsTheFolderButTakesNoDroppedFile)
{
    auto& folder = row<Component::EffectItemFolderControl>(a->folder);
    folder.setFolder(L"/media/frames");
    EXPECT_EQ(a->folder.path, L"/media/frames");
    EXPECT_EQ(folder.field->text, L"frames");
    EXPECT_TRUE(b->folder.path.empty());
    // The message names the base class, so the folder row has no updateFile of its own, and the
    // path set above survives the failed call.
    EXPECT_EQ(TestSupport::messageOf([&] { folder.updateFile(L"/media/x.png"); }),
              "not implement.\n\n[Place]\nComponent::EffectItemBaseControl::updateFile()");
    EXPECT_EQ(a->folder.path, L"/media/frames");
}

TEST_F(SourceRows, TheMediaRowNamesItsSourceAndChecksItInTheMenu)
{
    // Creates the instance that getInstance returns below. The extension list has to be filled
    // before the first updateFile, as it decides whether still.png counts as an image or a video.
    System::Singleton<Plugin::InputService> inputs;
    System::Singleton<Plugin::InputService>::getInstance()->updateExtTypeList();
    addScenes();
    auto& media = row<Component::EffectItemMediaFileControl>(a->media);
    EXPECT_EQ(media.field->text, L"未選択");
    const struct {
        const wchar_t* path;
        const wchar_t* checked;
        const wchar_t* shown;
    } files[] = {
        {L"/media/still.png", L"画像ファイルから選択", L"still.png"},
        {L"/media/clip.avi", L"動画ファイルから選択", L"clip.avi"},
        {L"*tempbuffer", L"仮想バッファ", L"仮想バッファ"},
    };
    for (const auto& c : files) {
        media.updateFile(c.path);
        EXPECT_EQ(media.field->text, c.shown);
        Window::PopupMenu menu;
        media.buildSourceMenu(menu);
        for (const wchar_t* caption : {L"画像ファイルから選択", L"動画ファイルから選択", L"仮想バッファ"}) {
            const Entry entry = find(menu, caption);
            ASSERT_GE(entry.position, 0);
            EXPECT_EQ(Platform::Ui::isItemChecked(entry.menu, entry.id), std::wstring(caption) == c.checked);
        }
        EXPECT_FALSE(Platform::Ui::isPositionChecked(menu.menu, sceneMenuPosition(menu)));
    }
    EXPECT_TRUE(b->media.path.empty());

    // A scene from the sub-menu, which leaves out the root (the current scene here).
    Window::PopupMenu menu;
    media.buildSourceMenu(menu);
    const int scenes = sceneMenuPosition(menu);
    ASSERT_GE(scenes, 0);
    EXPECT_TRUE(Platform::Ui::isPositionEnabled(menu.menu, scenes));
    EXPECT_EQ(Platform::Ui::itemCount(Platform::Ui::subMenuAt(menu.menu, scenes)), 2);
    const Entry background = find(menu, L"背景", true);
    ASSERT_GE(background.position, 0);
    // Runs the entry's command as a choice in the menu would. The path still holds *tempbuffer
    // from the last loop pass, and taking a scene has to empty it, as only one source can be in
    // use.
    menu.commands.at(background.id)();
    EXPECT_EQ(a->media.sceneId, 1);
    EXPECT_TRUE(a->media.path.empty());
    EXPECT_EQ(media.field->text, L"背景");
    EXPECT_EQ(b->media.sceneId, -1);
    // Marks are set while a menu is built, so a new menu is needed to see the choice.
    Window::PopupMenu again;
    media.buildSourceMenu(again);
    EXPECT_TRUE(Platform::Ui::isPositionChecked(again.menu, sceneMenuPosition(again)));
    const Entry checked = find(again, L"背景", true);
    EXPECT_TRUE(Platform::Ui::isItemChecked(checked.menu, checked.id));

    // Clearing a scene source shows "未選択" and drops the reference.
    media.field->clearAction();
    EXPECT_EQ(a->media.sceneId, -1);
    EXPECT_EQ(media.field->text, L"未選択");
}

TEST_F(SourceRows, TheMediaPickersOfferTheInputReadersFiltersAndACancelChangesNothing)
{
    System::Singleton<Plugin::InputService> inputs;
    System::Singleton<Plugin::InputService>::getInstance()->updateExtTypeList();
    const std::filesystem::path folder = std::filesystem::path(std::getenv("QV_TEST_TMP")) / "media";
    std::filesystem::create_directories(folder);
    const std::filesystem::path still = folder / "still.png";
    // The file must exist before the second picker is answered with its path.
    std::ofstream(still) << "x";
    auto& media = row<Component::EffectItemMediaFileControl>(a->media);
    QStringList filters;
    // The answer is queued first because chooseFile blocks in the dialog until something closes
    // it.
    TestSupport::answerNextModal([&filters](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        static_cast<QDialog*>(dialog)->reject();
    });
    // true opens the image picker, whose first filter holds the reader's image extensions; false
    // below opens the one that lists *.avi.
    media.chooseFile(true);
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.front().contains("*.png"));
    EXPECT_FALSE(filters.front().contains("*.avi"));
    EXPECT_TRUE(a->media.path.empty());
    EXPECT_EQ(undoSteps(), 0u);

    TestSupport::answerNextModal([&filters, &still](QWidget* widget) {
        filters = qobject_cast<QFileDialog*>(widget)->nameFilters();
        TestSupport::typeFileAndAccept(widget, still.wstring());
    });
    // The video picker still takes still.png: its filters limit what is listed, not what can be
    // typed. The one undo step is this choice, since the cancel added none.
    media.chooseFile(false);
    EXPECT_TRUE(filters.front().contains("*.avi"));
    EXPECT_EQ(a->media.path, still.wstring());
    EXPECT_EQ(media.field->text, L"still.png");
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(SourceRows, WithNoSceneToChooseTheSceneRowShowsATipAndTheMediaMenuIsDisabled)
{
    auto& scene = row<Component::EffectItemSceneControl>(a->scene);
    EXPECT_EQ(scene.sceneText->text, L"未選択");
    // The project has only the root, so there is no menu to open and the press shows a tip
    // instead.
    scene.pressName();
    EXPECT_TRUE(Window::ToolTips::isShown());
    EXPECT_EQ(Window::ToolTips::getText(), L"シーンを追加すると表示されます");
    EXPECT_EQ(Window::ToolTips::getDuration(), 3000);

    auto& media = row<Component::EffectItemMediaFileControl>(a->media);
    Window::PopupMenu menu;
    media.buildSourceMenu(menu);
    EXPECT_FALSE(Platform::Ui::isPositionEnabled(menu.menu, sceneMenuPosition(menu)));
}

TEST_F(SourceRows, TheSceneRowListsTheOtherScenesAndSetsTheTargetOnly)
{
    addScenes();
    auto& scene = row<Component::EffectItemSceneControl>(a->scene);
    Window::PopupMenu menu;
    // buildSceneMenu returns true when there is something to choose. Positions follow the scene
    // ids: 0 is scene 1 and 1 is scene 2.
    ASSERT_TRUE(scene.buildSceneMenu(menu));
    ASSERT_EQ(Platform::Ui::itemCount(menu.menu), 2);
    EXPECT_EQ(Platform::Ui::positionText(menu.menu, 0), L"背景");
    // An empty name shows the default name.
    EXPECT_EQ(Platform::Ui::positionText(menu.menu, 1), Edit::Scene::makeDefaultName(2));
    menu.commands.at(Platform::Ui::positionCommand(menu.menu, 1))();
    EXPECT_EQ(a->scene.value, 2);
    // 0 is the scene item's value for no choice, unlike the media item's -1.
    EXPECT_EQ(b->scene.value, 0);
    EXPECT_EQ(scene.sceneText->text, Edit::Scene::makeDefaultName(2));
    EXPECT_EQ(undoSteps(), 1u);
    Window::PopupMenu again;
    scene.buildSceneMenu(again);
    EXPECT_TRUE(Platform::Ui::isItemChecked(again.menu, Platform::Ui::positionCommand(again.menu, 1)));
}

TEST_F(SourceRows, AnAltDoubleClickOnTheNameSwitchesToTheReferredScene)
{
    addScenes();
    auto& media = row<Component::EffectItemMediaFileControl>(a->media);
    const auto name = [&] {
        return QPoint(media.nameButton->fullRect.x + 4, media.nameButton->fullRect.y + 4);
    };
    const std::int32_t start = edit().getCurrentScene()->id;
    modifiers = Qt::AltModifier;
    // No scene referred: nothing.
    click(name().x(), name().y());
    click(name().x(), name().y());
    EXPECT_EQ(edit().getCurrentScene()->id, start);
    // Set behind the row's back: the row reads the scene when it is clicked, not when it is built.
    a->media.sceneId = 1;
    // Moves the clock on so that the next click starts a new pair instead of joining the two
    // above.
    tick += 5000;
    // A single Alt+click does nothing either.
    click(name().x(), name().y());
    EXPECT_EQ(edit().getCurrentScene()->id, start);
    click(name().x(), name().y());
    EXPECT_EQ(edit().getCurrentScene()->id, 1);
    modifiers = 0;
}

}  // namespace
