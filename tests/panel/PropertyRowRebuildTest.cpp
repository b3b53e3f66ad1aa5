// Rows whose edit makes the panel rebuild its blocks, and so destroy the row that made it. The
// freed memory is filled, so that a row read after its edit reads garbage and the case dies.

#include <malloc.h>

#include <filesystem>
#include <fstream>

#include "SettingComponentFixture.h"
#include "effect/EffectEvent.h"
#include "effect/item/EffectItemCheckButton.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemComboFile.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemFolder.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemScene.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/item/EffectItemSelectButton.h"
#include "panel/property/EffectItemCheckButtonControl.h"
#include "panel/property/EffectItemCheckControl.h"
#include "panel/property/EffectItemColorControl.h"
#include "panel/property/EffectItemComboFileControl.h"
#include "panel/property/EffectItemFileControl.h"
#include "panel/property/EffectItemFolderControl.h"
#include "panel/property/EffectItemMaskSelectControl.h"
#include "panel/property/EffectItemMediaFileControl.h"
#include "panel/property/EffectItemSceneControl.h"
#include "panel/property/EffectItemSelectButtonControl.h"
#include "panel/property/EffectItemSelectControl.h"
#include "platform/ui/ModalAnswer.h"
#include "project/UpdateSection.h"
#include "window/widget/CheckButtonControl.h"
#include "window/widget/TextClearButtonControl.h"
#include "window/widget/TextIconButtonControl.h"

// After the program's headers: the toolkit's keyword macros would rename their members.
#include <QFileDialog>

namespace {

using SettingPanelTest::SettingComponentFixture;

const System::SelectList& shapes()
{
    static const System::SelectList list{{2, L"円"}, {5, L"四角"}, {9, L"三角"}};
    return list;
}

// An input whose rows follow its items, as the media inputs' do: every change it hears marks
// the blocks for a rebuild, and the track row exists only while a file is chosen.
class FollowingInput : public Effect::EffectBase {
public:
    FollowingInput() : EffectBase(L"テスト追従入力", Effect::EffectKind::Input, Effect::EffectMedia::Video)
    {
        for (Effect::EffectItem* item : items) {
            item->notifyChange = true;
        }
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<FollowingInput>(); }
    void updateItemVisibility() override { track.hasRow = !file.path.empty(); }
    bool onEffectEvent(Effect::EffectEvent& event) override
    {
        if (event.kind != 1 || event.scope == nullptr) {
            return false;
        }
        ++heard;
        updateItemVisibility();
        event.scope->effectsChanged = true;
        return true;
    }

    Effect::EffectItemFile file{items, L"ファイル", L"", L"AllFile (*.*)\0*.*\0"};
    Effect::EffectItemCheck track{items, L"トラック", false, false};
    Effect::EffectItemFolder folder{items, L"フォルダ", L""};
    Effect::EffectItemMediaFile media{items, L"参照"};
    Effect::EffectItemScene scene{items, L"シーン", 0, 0, 1000};
    Effect::EffectItemComboFile figure{items, L"図形", L"四角", Effect::EffectItemType::FigureSelect, shapes(),
                                       L"SvgFile (*.svg)\0*.svg\0"};
    Effect::EffectItemMaskSelect mask{items, L"マスクの種類"};
    Effect::EffectItemSelect kind{items, L"種類", 2, shapes()};
    Effect::EffectItemSelectButton mode{items, L"モード", 2, shapes(), 0.0f, 1.0f};
    Effect::EffectItemCheck loop{items, L"ループ", false, true};
    Effect::EffectItemCheckButton flip{items, L"反転", false, 0.0f, 1.0f};
    Effect::EffectItemColor color{items, L"色", 0, 0, 0};
    int heard = 0;
};

class PropertyRowRebuildTest : public SettingComponentFixture {
public:
    void SetUp() override
    {
        SettingComponentFixture::SetUp();
        effects().registerEffect<FollowingInput>();
        edit().project.getOrCreateScene(1)->name = L"背景";
        object = addObject(0, 0, 59, {L"テスト追従入力"});
        input = std::static_pointer_cast<FollowingInput>(object->effects.list.front());
        scene().view.focusObject = object;
        makePanel().setVisible(true);
        // Freed memory no longer holds the row it held.
        mallopt(M_PERTURB, 0x5A);
    }
    void TearDown() override
    {
        mallopt(M_PERTURB, 0);
        SettingComponentFixture::TearDown();
    }
    Component::EffectItemBaseControl* rowOf(const Effect::EffectItem& item)
    {
        const auto& blocks = panel().getBlocks();
        return blocks.empty() ? nullptr : blocks.front()->findItemControl(&item);
    }
    template <class Row>
    Row& rowFor(const Effect::EffectItem& item)
    {
        auto* row = dynamic_cast<Row*>(rowOf(item));
        EXPECT_NE(row, nullptr);
        return *row;
    }
    // Clicks the row as the dispatcher does: through a copy of its callback.
    static void click(Component::EffectItemBaseControl& row)
    {
        const auto callback = row.clickCallback;
        callback();
    }

    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<FollowingInput> input;
};

// Each row kind applies a value; the close rebuilds the block under it, the value is stored and
// the new row shows it, with one undo step.
TEST_F(PropertyRowRebuildTest, EveryRowKindSurvivesTheRebuildItsEditCauses)
{
    struct Case {
        const char* name;
        const Effect::EffectItem& item;
        std::function<void(Component::EffectItemBaseControl&)> edit;
        std::function<bool()> stored;
    };
    FollowingInput& in = *input;
    const Case cases[] = {
        {"file", in.file,
         [](auto& row) { static_cast<Component::EffectItemFileControl&>(row).updateFile(L"/media/clip.avi"); },
         [&in] { return in.file.path == L"/media/clip.avi"; }},
        {"file cleared", in.file,
         [](auto& row) { static_cast<Component::EffectItemFileControl&>(row).field->clearAction(); },
         [&in] { return in.file.path.empty(); }},
        {"folder", in.folder,
         [](auto& row) { static_cast<Component::EffectItemFolderControl&>(row).setFolder(L"/media/frames"); },
         [&in] { return in.folder.path == L"/media/frames"; }},
        {"media file", in.media,
         [](auto& row) { static_cast<Component::EffectItemMediaFileControl&>(row).updateFile(L"/media/b.png"); },
         [&in] { return in.media.path == L"/media/b.png"; }},
        {"media scene", in.media,
         [](auto& row) { static_cast<Component::EffectItemMediaFileControl&>(row).chooseScene(1); },
         [&in] { return in.media.sceneId == 1; }},
        {"scene", in.scene,
         [](auto& row) { static_cast<Component::EffectItemSceneControl&>(row).chooseScene(1); },
         [&in] { return in.scene.value == 1; }},
        {"figure file", in.figure,
         [](auto& row) { static_cast<Component::EffectItemComboFileControl&>(row).updateFile(L"/media/star.svg"); },
         [&in] { return in.figure.path == L"/media/star.svg"; }},
        {"figure list", in.figure,
         [](auto& row) { static_cast<Component::EffectItemComboFileControl&>(row).select(9); },
         [&in] { return in.figure.index == 9 && in.figure.path.empty(); }},
        {"mask file", in.mask,
         [](auto& row) { static_cast<Component::EffectItemMaskSelectControl&>(row).updateFile(L"/media/m.png"); },
         [&in] { return in.mask.path == L"/media/m.png"; }},
        {"mask scene", in.mask,
         [](auto& row) { static_cast<Component::EffectItemMaskSelectControl&>(row).chooseScene(1); },
         [&in] { return in.mask.sceneId == 1; }},
        {"mask list", in.mask,
         [&in](auto& row) {
             static_cast<Component::EffectItemMaskSelectControl&>(row).select(in.mask.figures->getFirstValue());
         },
         [&in] { return in.mask.sceneId == -1 && in.mask.path.empty(); }},
        {"select", in.kind, [](auto& row) { static_cast<Component::EffectItemSelectControl&>(row).select(9); },
         [&in] { return in.kind.value == 9; }},
        {"select button", in.mode,
         [](auto& row) { static_cast<Component::EffectItemSelectButtonControl&>(row).select(5); },
         [&in] { return in.mode.value == 5; }},
        {"check", in.loop, [](auto& row) { click(row); }, [&in] { return in.loop.value; }},
        {"check button", in.flip, [](auto& row) { click(row); }, [&in] { return in.flip.value; }},
        {"colour", in.color,
         [](auto& row) {
             static_cast<Component::EffectItemColorControl&>(row).applyPicked(Media::RGB8{10, 20, 30});
         },
         [&in] { return in.color.red == 10 && in.color.green == 20 && in.color.blue == 30; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Component::EffectItemBaseControl* before = rowOf(c.item);
        ASSERT_NE(before, nullptr);
        const int heard = input->heard;
        const std::size_t steps = undoSteps();
        c.edit(*before);
        EXPECT_EQ(input->heard, heard + 1);
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(undoSteps(), steps + 1);
        // The track row follows the file.
        EXPECT_EQ(rowOf(input->track) != nullptr, !input->file.path.empty());
        EXPECT_NE(rowOf(c.item), nullptr);
    }
}

// The file row's own road, from the picker to the rebuilt block, twice, so that the second
// choice runs on the row that the first rebuild made.
TEST_F(PropertyRowRebuildTest, AFileChosenInThePickerRebuildsTheBlockUnderTheRow)
{
    const std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / "picked";
    std::filesystem::create_directories(folder);
    for (const char* name : {"first.avi", "second-clip.avi"}) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << "x";
        // The picker proposes the file chosen before; the answer selects the new one.
        // selectFile drops the list's selection of the proposed file, which the list makes once
        // its folder has loaded, but leaves the name field alone while the field has the focus;
        // the path typed into the field then decides.
        TestSupport::answerNextModal([path](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(QString::fromStdWString(path.wstring()));
            TestSupport::typeFileAndAccept(widget, path.wstring());
        });
        // The name button's click, as the button runs it.
        Control::TextIconButtonControl& button = *rowFor<Component::EffectItemFileControl>(input->file).nameButton;
        const auto press = button.clickCallback;
        press(button);
        EXPECT_EQ(input->file.path, path.wstring());
        ASSERT_NE(rowOf(input->track), nullptr);
        EXPECT_EQ(rowFor<Component::EffectItemFileControl>(input->file).field->text, path.filename().wstring());
    }
}

}  // namespace
