// The main preview's context menu and the files dropped on its picture.

#include "panel/preview/PreviewEditComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "command/EditCommand.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "media/ShaderTestSupport.h"
#include "media/XAudio2Service.h"
#include "panel/preview/LevelMeterControl.h"
#include "panel/preview/PreviewControl.h"
#include "panel/preview/PreviewEditMenu.h"
#include "panel/preview/PreviewVideoControl.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/AnchorList.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

using PreviewMenu = Component::PreviewEditMenu;
using PreviewMenuEntry = PreviewMenu::Entry;
namespace fs = std::filesystem;

// The menu as lines: "~" marks a grey entry, "*" a checked one, "parent>child" a sub-menu's
// entry, "-" a separator; the entries filled by others show as "[...]".
void previewMenuLines(const std::vector<PreviewMenuEntry>& entries, const std::wstring& prefix,
                      std::vector<std::wstring>& lines)
{
    for (const PreviewMenuEntry& entry : entries) {
        // The marks go before the whole prefix, not before the caption: a checked entry of a
        // sub-menu reads "*parent>child". popupLines writes them the same way.
        const std::wstring marks = std::wstring(entry.enabled ? L"" : L"~") + (entry.checked ? L"*" : L"");
        // Marks are written for plain items alone; a grey or checked state of another type doesn't
        // show in the lines. The bracketed words are placeholders, so a test sees where such a
        // block stands but not what fills it.
        switch (entry.type) {
        case PreviewMenuEntry::Type::Item:
            lines.push_back(marks + prefix + entry.caption);
            break;
        case PreviewMenuEntry::Type::Separator:
            lines.push_back(prefix + L"-");
            break;
        case PreviewMenuEntry::Type::SubMenu:
            lines.push_back(prefix + entry.caption + L">");
            // The children get the parent's caption and ">" added to their prefix, so entries of
            // nested menus keep their full path in a flat list.
            previewMenuLines(entry.children, prefix + entry.caption + L">", lines);
            break;
        case PreviewMenuEntry::Type::ObjectEdit:
            lines.push_back(prefix + L"[edit]");
            break;
        case PreviewMenuEntry::Type::Group:
            lines.push_back(prefix + L"[group]");
            break;
        case PreviewMenuEntry::Type::Speed:
            lines.push_back(prefix + L"[speed]");
            break;
        case PreviewMenuEntry::Type::Zoom:
            lines.push_back(prefix + entry.caption + L" [zoom]");
            break;
        case PreviewMenuEntry::Type::Window:
            lines.push_back(prefix + L"[window]");
            break;
        }
    }
}

// Builds the menu from the state alone, without a popup or any service, so the two builder tests
// need no fixture.
std::vector<std::wstring> previewMenuOf(const PreviewMenu::State& state)
{
    std::vector<std::wstring> lines;
    previewMenuLines(PreviewMenu::build(state), L"", lines);
    return lines;
}

TEST(PreviewEditMenuBuilderTest, WithNothingSelectedOnlyAGreyPasteStandsBeforeTheFrameItems)
{
    PreviewMenu::State state;
    // With these two switches on, two lines below must carry "*"; the other switches keep the
    // state's defaults and show none.
    state.cameraGrid = true;
    state.anchorObjectMoveSnap = true;
    const std::wstring o = L"オプション>";
    // The whole list is compared, so an added, missing or moved entry or separator fails here,
    // also inside the options sub-menu.
    EXPECT_EQ(previewMenuOf(state),
              (std::vector<std::wstring>{L"~貼り付け",
                                         L"-",
                                         L"クリップボードにイメージをコピー",
                                         L"クリップボードにイメージをコピー(背景透過)",
                                         L"-",
                                         L"グリッド(XY軸)の表示",
                                         L"*グリッド(カメラ制御)の表示",
                                         L"編集視点(カメラ制御)表示",
                                         L"回転アンカーの表示",
                                         L"クリッピングオブジェクトの視覚化",
                                         L"音量レベルメーターの表示(プレビュー)",
                                         L"フレーム移動時に音声を再生(プレビュー)",
                                         L"-",
                                         L"[speed]",
                                         L"-",
                                         L"拡大表示 [zoom]",
                                         L"-",
                                         L"オプション>",
                                         o + L"グリッド(XY軸)の設定",
                                         o + L"グリッド(カメラ制御)の設定",
                                         o + L"音量レベルメーターの設定",
                                         o + L"-",
                                         o + L"再生中のみ音量レベルメーターを反映",
                                         o + L"シングルクリックでオブジェクトをフォーカス(プレビュー)",
                                         o + L"クリック時にオブジェクトのグループを選択(プレビュー)",
                                         L"*" + o + L"オブジェクトのスナップ(プレビュー)",
                                         o + L"選択オブジェクトのアンカーを優先",
                                         o + L"マウスホバー時に対象以外のアンカーを非表示",
                                         o + L"オブジェクトの移動軌跡に点を表示",
                                         o + L"区間のアンカー表示をオブジェクトの中心位置にする",
                                         o + L"ショートカットキー操作の再生はシーン再生を優先",
                                         L"[window]"}));
}

TEST(PreviewEditMenuBuilderTest, TheSelectionsEntriesFollowTheState)
{
    // A case changes a fresh state and lists the lines expected at the top of the menu. Each head
    // runs up to the first frame item, which proves that nothing else stands in between.
    struct Case {
        const char* name;
        std::function<void(PreviewMenu::State&)> change;
        std::vector<std::wstring> head;
    };
    // Shared by two cases: with a selection there is no paste line of the menu's own, and the
    // point items are grey until the state allows them.
    const std::vector<std::wstring> selectedHead = {L"[edit]", L"-", L"~中間点を追加", L"~中間点を削除", L"-",
                                                    L"[group]", L"-", L"クリップボードにイメージをコピー"};
    const std::vector<Case> cases = {
        {"an object clipboard makes paste active", [](auto& s) { s.clipboardFilled = true; },
         {L"貼り付け", L"-", L"クリップボードにイメージをコピー"}},
        {"a selection brings the edit, point and group entries", [](auto& s) { s.selected = true; }, selectedHead},
        {"the clipboard is the edit service's entry then",
         [](auto& s) {
             s.selected = true;
             // The filled clipboard must make no difference here, as the expected head is the one
             // of a plain selection.
             s.clipboardFilled = true;
         },
         selectedHead},
        {"points that can be added and removed",
         [](auto& s) {
             s.selected = true;
             s.canAddSection = true;
             s.canDeleteSection = true;
         },
         {L"[edit]", L"-", L"中間点を追加", L"中間点を削除", L"-", L"[group]", L"-", L"クリップボードにイメージをコピー"}},
        {"fitting shows only when it can apply",
         [](auto& s) {
             s.selected = true;
             // Fitting adds an item and a separator after the group entries, where the other
             // optional items would turn grey instead of vanishing.
             s.canFitMedia = true;
         },
         {L"[edit]", L"-", L"~中間点を追加", L"~中間点を削除", L"-", L"[group]", L"-", L"メディアを画面にフィット", L"-",
          L"クリップボードにイメージをコピー"}},
        {"fitting needs a selection", [](auto& s) { s.canFitMedia = true; },
         {L"~貼り付け", L"-", L"クリップボードにイメージをコピー"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewMenu::State state;
        c.change(state);
        const auto lines = previewMenuOf(state);
        // Fatal, because the range built next would run past the end of a shorter list.
        ASSERT_GE(lines.size(), c.head.size());
        EXPECT_EQ(std::vector<std::wstring>(lines.begin(), lines.begin() + std::ptrdiff_t(c.head.size())), c.head);
    }
}

// A drop handle as a general plug-in registers it: it logs what it was handed.
class PreviewDropHandle final : public Plugin::InputPlugin {
public:
    // The filter is a caption and a pattern, each closed by a null character. The literal's own
    // terminator adds one more, which ends the list.
    static constexpr wchar_t kFilter[] = L"AbcFile (*.abc)\0*.abc\0";
    // The length is given because a string made from the bare pointer would stop at the first
    // null, after "AbcFile (*.abc)", and lose the pattern. std::size counts the final terminator
    // too, 23 characters in all.
    PreviewDropHandle() : InputPlugin(L"テスト取り込み", std::wstring(kFilter, std::size(kFilter)), L"", FileDrop) {}
    // The handle opens nothing; its part is fileDrop, for which it is registered with the FileDrop
    // flag.
    std::shared_ptr<Plugin::InputFile> createInputFile(const std::wstring&, std::int32_t) override { return nullptr; }
    void fileDrop(const std::wstring& path, std::int32_t layer, std::int32_t frame) override
    {
        // DropRules collects this line by the "Test::" at the start of its source, next to the
        // lines of createObject, so the order of drops and created objects can be compared in one
        // list.
        System::Log::info("Test::PreviewDropHandle", "drop %s layer=%d frame=%d", System::wideToUtf8(path).c_str(),
                          layer, frame);
    }
};

// The main preview over the real services, with the media readers' answers faked: avi files
// are clips with sound, wav files sound, "abc" files go to a recording drop handle.
class PreviewMenuDropTest : public testing::Test {
protected:
    // The popups, timers and dialogs below need a running Qt application, so it is made before the
    // first fixture.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    PreviewMenuDropTest()
    {
        core->postCommand = &Window::WindowService::postCommand;
        core->sendCommand = &Window::WindowService::sendCommand;
        // The key state is kept outside the fixture, so a modifier left over from another test
        // would change what a right click does. The destructor clears it again.
        Platform::Ui::noteKeyModifiers(false, false, false);
        // The dispatcher's input state, as the program wires it.
        projectHooks->isCtrlDown = [] { return Platform::Ui::isKeyDown(17); };
        // Answers with the held key's code while some control holds one, and with nothing
        // otherwise, so that code 0 isn't confused with no holder.
        projectHooks->releaseTargetCode = [this]() -> std::optional<std::int32_t> {
            if (cursor.getInstance()->getHoldKeyTarget() == nullptr) {
                return std::nullopt;
            }
            return cursor.getInstance()->getHoldKey();
        };
        projectHooks->setReleaseTarget = [this](void* control, std::int32_t code) {
            // The hook hands over a bare pointer. The cast is right only for an address that was a
            // WindowMouse pointer when it was passed in.
            cursor.getInstance()->setHoldKey(static_cast<Window::WindowMouse*>(control), code);
        };
        projectHooks->postStatusMessage = [this](const std::wstring& text) { status.push_back(text); };
        // Stands in for the save dialog: counts the question and gives the answer a case has put
        // in saveAnswer, so nothing waits for a user.
        projectHooks->askSave = [this](const std::wstring&) {
            ++saveQuestions;
            return saveAnswer;
        };
        projectHooks->getMediaFileInfo = [](const std::wstring& path) -> std::optional<Edit::MediaFileInfo> {
            if (path.ends_with(L".avi")) {
                // The size of 640 by 360 differs from the scene's 64 by 48, which lets DropRules
                // tell by the width whether the scene took the clip's format.
                return Edit::MediaFileInfo{3, 640, 360, 30000, 1001, 48000};
            }
            return std::nullopt;
        };
        Effect::EffectHooks& effects = Effect::effectHooks();
        // A wav file counts for the audio stream alone. "abc" is known to neither stream, which
        // leaves such files to the drop handle, and "xyz" has no taker at all.
        effects.hasInputExtension = [](const std::wstring& extension, int stream) {
            return extension == L"avi" || (extension == L"wav" && stream == Effect::InputStream::Audio);
        };
        // An avi file gets both the video and the audio part, whichever stream is asked for.
        // Another file gets no answer for video and just the audio part otherwise. Both parts last
        // 3 seconds: 90 frames at 30 / 1, and 48000 * 3 samples at 48000.
        effects.getInputFile = [](const std::wstring& path, int stream) -> std::optional<Effect::InputFileInfo> {
            Effect::InputFileInfo info;
            if (path.ends_with(L".avi")) {
                info.video = true;
                info.videoFrameCount = 90;
                info.rate = 30;
                info.scale = 1;
                info.width = 640;
                info.height = 360;
            } else if (stream == Effect::InputStream::Video) {
                return std::nullopt;
            }
            info.audio = true;
            info.sampleRate = 48000;
            info.audioSampleCount = 48000 * 3;
            info.channelCount = 2;
            info.audioTrackCount = 1;
            return info;
        };
        effects.postStatusMessage = [this](const std::wstring& text) { status.push_back(text); };
        Plugin::InputService& input = *inputs.getInstance();
        input.registerPlugin("Test::PreviewDropHandle", [] { return std::make_shared<PreviewDropHandle>(); });
        // Runs after the registration, so that the handle's filter is there when the list of
        // extensions is made.
        input.updateExtTypeList();
        edit.getInstance()->settings.reset();
        scene().width = 64;
        scene().height = 48;
        scene().view.selection.objects.clear();
    }
    // Runs before the members go, so the render worker is idle while the scene and the services it
    // reads still exist. The dialog driver is emptied because the one set by the dialog test
    // refers to that test's local variables.
    ~PreviewMenuDropTest() override
    {
        Platform::Ui::noteKeyModifiers(false, false, false);
        Platform::Ui::setDialogDriver({});
        Window::ToolTips::reset();
        waitForRenders();
    }

    // The preview renders a drop's result on its worker, which reads the scene's layers: the
    // test writes them without the edit lock, so only once that worker is idle.
    void waitForRenders()
    {
        // The thread is waited for first and the object work after it; a test may write the scene
        // once both have returned.
        render.getInstance()->getVideoWorker().getThread().waitIdle();
        render.getInstance()->getVideoWorker().waitObjectIdle();
    }

    Edit::Scene& scene() { return *edit.getInstance()->getCurrentScene(); }
    Edit::EditService& editService() { return *edit.getInstance(); }
    Component::PreviewEditComponent& panel() { return *preview.getInstance(); }
    Render::MoviePlayer& player() { return render.getInstance()->getPlayer(); }

    // Objects without effects: "layer start end [point...]".
    std::shared_ptr<Edit::Object> addObject(std::int32_t layer, std::int32_t start, std::int32_t end,
                                            std::vector<std::int32_t> points = {})
    {
        // Writes the layers directly, not through an edit command. The layer has to exist before
        // an object is put in it, and the index returned by addObject finds the new object again.
        // The object list is updated last, once the points are in place.
        Edit::LayerObjectManager& layers = scene().layers;
        layers.ensureLayer(layer);
        const std::size_t at = layers.addObject(layer, start, end);
        std::shared_ptr<Edit::Object> object = layers.getEntry(layer).objects[at];
        object->frame.sectionOffsets = std::move(points);
        layers.updateLayerObjectList();
        return object;
    }

    // The menu's lines as the popup shows them: "~" before a grey caption, "*" before a
    // checked one, "parent>child" for the entries of a sub-menu.
    static void popupLines(QMenu& menu, const std::wstring& prefix, std::vector<std::wstring>& lines)
    {
        // A sub-menu gives a line for its own caption and then one for each of its entries. That
        // first line has no ">" at its end, unlike the one previewMenuLines writes, so tests look
        // for a plain "オプション" here.
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                lines.push_back(prefix + L"-");
                continue;
            }
            const std::wstring text = action->text().toStdWString();
            lines.push_back(std::wstring(action->isEnabled() ? L"" : L"~") + (action->isChecked() ? L"*" : L"") +
                            prefix + text);
            if (action->menu() != nullptr) {
                popupLines(*action->menu(), prefix + text + L">", lines);
            }
        }
    }

    // Right-clicks the panel at (x, y) and notes the popup's lines; chooses the top-level entry
    // of that caption (or, with "parent>child", the sub-menu's entry) or closes the menu.
    std::vector<std::wstring> rightClick(const std::wstring& choose = L"")
    {
        // The popup is handled from inside onContextMenu: the timer ticks while the menu is open,
        // reads it, then chooses or closes. By the time onContextMenu returns, the lines are
        // filled. A popup that never appeared leaves them empty.
        std::vector<std::wstring> lines;
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                // At 5 ms a tick, 2000 ticks are about 10 seconds of waiting for a popup.
                if (++tries > 2000) {
                    poll.stop();
                }
                return;
            }
            // Stopped before any key is sent, as another tick while the keys are handled would
            // read and choose a second time.
            poll.stop();
            popupLines(*menu, L"", lines);
            QAction* chosen = nullptr;
            // For "parent>child" the top is the part before ">"; without one, substr takes the
            // whole caption. An empty choice matches no entry, and the menu is closed.
            const std::size_t split = choose.find(L'>');
            const std::wstring top = choose.substr(0, split);
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->text().toStdWString() == top) {
                    chosen = action;
                }
            }
            if (chosen != nullptr && split != std::wstring::npos && chosen->menu() != nullptr) {
                const std::wstring child = choose.substr(split + 1);
                // Opened and chosen with the keyboard, as the popup hands on what its sub-menus chose.
                menu->setActiveAction(chosen);
                // The Right key opens the sub-menu of the active entry, and Return in the sub-menu
                // chooses the child. The early return then skips the code for top-level entries.
                QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                QApplication::sendEvent(menu, &right);
                QMenu* sub = chosen->menu();
                for (QAction* action : sub->actions()) {
                    if (action->text().toStdWString() == child) {
                        sub->setActiveAction(action);
                        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                        QApplication::sendEvent(sub, &enter);
                        return;
                    }
                }
                // No child has that caption: forgetting the parent sends control to the close
                // below, so the menu doesn't stay open.
                chosen = nullptr;
            }
            // A grey entry is not chosen; the menu closes as if nothing had been asked for.
            if (chosen != nullptr && chosen->isEnabled()) {
                menu->setActiveAction(chosen);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
            } else {
                menu->close();
            }
        });
        // Has to start before the call that opens the menu, since nothing after that call runs
        // until the menu is gone.
        poll.start(5);
        panel().onContextMenu(20, 20);
        return lines;
    }

    // Compares whole lines, marks included: "~X" is not found by asking for "X". A test that wants
    // an entry to be absent asks for both forms.
    static bool linesHold(const std::vector<std::wstring>& lines, const std::wstring& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Runs the interface thread's queue for a while: the tasks posted at a drop run, and a
    // popup they open is noted and closed.
    std::vector<std::wstring> runPosted()
    {
        // Several popups would add to the same list, as the timer goes on after the first. Nothing
        // is chosen in them, so a popup opened by a drop has no further effect.
        std::vector<std::wstring> popup;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                popupLines(*menu, L"", popup);
                menu->close();
            }
        });
        poll.start(5);
        // Twenty rounds, because a task that runs may post another one. A round takes new events
        // for 5 ms at most.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return popup;
    }

    // Filled by the status hooks of both the project and the effect side, so a test sees one list
    // in the order of the messages.
    std::vector<std::wstring> status;
    int saveQuestions = 0;
    Edit::SaveAnswer saveAnswer = Edit::SaveAnswer::Cancel;
    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The hook scopes come first and so outlast the services below, and the panel comes
    // last and goes before the services it works with.
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Edit::ProjectHooks> projectHooks{Edit::projectHooks()};
    System::ScopedHooks<Effect::EffectHooks> effectHooksScope{Effect::effectHooks()};
    struct Installed {
        // The folder with the configuration files is made before the setting service below is
        // built. The variable list is reset at the end, so that later tests don't keep paths into
        // this folder.
        Installed() : folder(TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"})) {}
        ~Installed() { System::FileName::resetVariableList(); }
        fs::path folder;
    } installed;
    System::Singleton<Setting::SettingService> settings;
    struct Shaders {
        // Holds no data; it is a member so that the shared shaders are requested at this point,
        // ahead of the render service.
        Shaders() { ShaderTest::shared(); }
    } shaders;
    System::Singleton<Event::EventService> events;
    System::Singleton<Translate::TranslateService> translate;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    System::Singleton<Effect::EffectService> effectService;
    System::Singleton<Plugin::InputService> inputs;
    System::Singleton<Media::XAudio2Service> audio;
    System::Singleton<Render::RenderService> render;
    System::Singleton<Window::MouseCursor> cursor;
    System::Singleton<Window::WindowService> windows;
    System::Singleton<Component::PreviewEditComponent> preview;
};

TEST_F(PreviewMenuDropTest, ARightClickedHandleSelectsItsObjectUnlessCtrlIsHeld)
{
    // Both objects cover frames 0 to 89 on layers of their own, so they can be selected apart from
    // each other.
    const auto clicked = addObject(0, 0, 89);
    const auto other = addObject(1, 0, 89);
    Anchor::AnchorItem handle;
    handle.kind = 2;
    handle.point = 0;
    handle.object = clicked;
    struct Case {
        const char* name;
        bool picked;
        bool ctrl;
        std::vector<const Edit::Object*> selected;
        const wchar_t* first;
    };
    const Case cases[] = {
        {"a handle's object joins the selection", true, false, {clicked.get(), other.get()}, L"切り取り"},
        {"with Ctrl the selection stays as it was", true, true, {other.get()}, L"切り取り"},
        {"no handle leaves the selection", false, false, {other.get()}, L"切り取り"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case starts with the second object alone selected. That way the result shows whether
        // the click added to the selection, replaced it or left it.
        editService().clearSelection(false);
        editService().selectObject(other, false);
        panel().pickAnchor = [&](std::int32_t x, std::int32_t y) -> const Anchor::AnchorItem* {
            // The point of the right click must reach the anchor search unchanged.
            EXPECT_EQ(x, 20);
            EXPECT_EQ(y, 20);
            return c.picked ? &handle : nullptr;
        };
        // Ctrl is down just for the click and is released before the checks, so a failed one can't
        // leave it pressed for the next case.
        Platform::Ui::noteKeyModifiers(false, c.ctrl, false);
        const auto lines = rightClick();
        Platform::Ui::noteKeyModifiers(false, false, false);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.first);
        std::vector<const Edit::Object*> selected;
        for (const auto& object : scene().view.selection.objects) {
            selected.push_back(object.get());
        }
        // Both lists are sorted by address, as the order of the selection is not what the test is
        // about.
        std::sort(selected.begin(), selected.end());
        std::vector<const Edit::Object*> expected = c.selected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected);
    }
    // Nothing selected: among the edit items only a grey "貼り付け", and no point, group or fit items.
    editService().clearSelection(false);
    // The last stub refers to the loop's variables, which are gone by now.
    panel().pickAnchor = nullptr;
    const auto lines = rightClick();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"~貼り付け");
    // The line between these two is the separator that the builder test also expects.
    EXPECT_EQ(lines[2], L"クリップボードにイメージをコピー");
    for (const wchar_t* absent : {L"切り取り", L"中間点を追加", L"グループ化", L"メディアを画面にフィット"}) {
        EXPECT_FALSE(linesHold(lines, absent) || linesHold(lines, std::wstring(L"~") + absent))
            << System::wideToUtf8(absent);
    }
    // These sub-menus don't depend on a selection.
    EXPECT_TRUE(linesHold(lines, L"再生速度"));
    EXPECT_TRUE(linesHold(lines, L"拡大表示"));
    EXPECT_TRUE(linesHold(lines, L"オプション"));
}

TEST_F(PreviewMenuDropTest, PointsFollowTheCursorFrameOfTheSelectedObject)
{
    // The point at 30 splits the object into two sections, frames 0 to 29 and 30 to 89.
    const auto object = addObject(0, 0, 89, {30});
    Anchor::AnchorItem handle;
    handle.kind = 2;
    handle.object = object;
    // The handle is found wherever the click lands, so the right click itself selects the object.
    // No test code has to select it first.
    panel().pickAnchor = [&handle](std::int32_t, std::int32_t) { return &handle; };
    struct Case {
        const char* name;
        std::int32_t cursor;
        const wchar_t* add;
        const wchar_t* remove;
    };
    // Adding needs the cursor inside a section, off its first frame; deleting needs it on a point.
    // Frame 45 is inside the second section and 30 is its point, while 0 begins the object without
    // being a point, and 95 lies behind its last frame, 89.
    const Case cases[] = {
        {"the object's first frame", 0, L"~中間点を追加", L"~中間点を削除"},
        {"a section's first frame is its point", 30, L"~中間点を追加", L"中間点を削除"},
        {"inside a section", 45, L"中間点を追加", L"~中間点を削除"},
        {"past the object", 95, L"~中間点を追加", L"~中間点を削除"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().view.cursorFrame = c.cursor;
        const auto lines = rightClick();
        EXPECT_TRUE(linesHold(lines, c.add));
        EXPECT_TRUE(linesHold(lines, c.remove));
    }
    scene().view.cursorFrame = 45;
    rightClick(L"中間点を追加");
    // The new point takes its place in ascending order behind the old one.
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{30, 45}));
    scene().view.cursorFrame = 30;
    rightClick(L"中間点を削除");
    // The point under the cursor goes, not the one added last: 30 is removed and 45 stays.
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{45}));
}

TEST_F(PreviewMenuDropTest, SwitchesShowTheirSettingAndWriteTheOtherValue)
{
    struct Case {
        const wchar_t* entry;
        // Points at the live value in its service or panel, so the test can set it before the
        // click and read it after.
        std::int32_t* setting;
    };
    Edit::EditSettings& edit = editService().settings;
    Render::RenderVideoWorker& video = render.getInstance()->getVideoWorker();
    // The entry text does two jobs: rightClick finds the entry by it, and with "*" in front it is
    // the very line a checked entry shows, also for "parent>child".
    const Case cases[] = {
        {L"グリッド(XY軸)の表示", &video.gridXY},
        {L"回転アンカーの表示", &edit.visibleRotateAnchor},
        {L"音量レベルメーターの表示(プレビュー)", &player().visibleLevelMeter},
        {L"フレーム移動時に音声を再生(プレビュー)", &player().playMoveFrameAudio},
        {L"オプション>再生中のみ音量レベルメーターを反映", &player().levelMeterOnlyPlayback},
        {L"オプション>オブジェクトのスナップ(プレビュー)", &edit.anchorObjectMoveSnap},
        {L"オプション>選択オブジェクトのアンカーを優先", &edit.prioritizeFocusObjectAnchor},
        {L"オプション>オブジェクトの移動軌跡に点を表示", &edit.displayObjectMovePoint},
        {L"オプション>ショートカットキー操作の再生はシーン再生を優先", &panel().shortcutScenePlaybackPriority},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.entry));
        // From 0 the entry is unmarked and the click writes 1; from 1 it is marked and the click
        // writes 0. The mark is read when the menu opens, before the value changes.
        for (const std::int32_t before : {0, 1}) {
            *c.setting = before;
            const auto lines = rightClick(c.entry);
            EXPECT_EQ(linesHold(lines, std::wstring(L"*") + c.entry), before == 1);
            EXPECT_EQ(*c.setting, 1 - before);
        }
    }
    // The meter's switch lays the panel out again: the meter leaves the picture's side.
    player().visibleLevelMeter = 1;
    // Lays the panel out with the meter switched on, so that the hidden meter found after the
    // click comes from the switch and not from the loop above, which ended with the value 0.
    panel().procMove();
    // Starts after the loop's clicks, which have switched the meter too and would have logged the
    // same message.
    LogCapture log;
    rightClick(L"音量レベルメーターの表示(プレビュー)");
    EXPECT_FALSE(panel().getLevelMeter().shown);
    bool logged = false;
    for (const auto& line : log.snapshot()) {
        logged = logged || (line.source == "Component::PreviewEditComponent::setVisibleLevelMeter" &&
                            line.message == "set visible level meter enable=0");
    }
    EXPECT_TRUE(logged);
    // Puts the switched values back for whatever runs next in this process.
    player().visibleLevelMeter = 1;
    edit.reset();
}

TEST_F(PreviewMenuDropTest, TheTwoSmallDialogsStoreOnOkOnly)
{
    struct Case {
        // "typed" holds the new texts and "shown" the texts found before typing, both in the order
        // of the dialog's inputs. Command 6 is OK and 2 is Cancel.
        const wchar_t* entry;
        std::vector<std::wstring> typed;
        int command;
        std::vector<std::wstring> labels;
        std::vector<std::wstring> shown;
        std::function<void()> expect;
    };
    scene().view.gridStep = 200.0f;
    scene().view.gridRange = 10000.0f;
    player().levelMeterThresholdRed = -3;
    player().levelMeterThresholdYellow = -20;
    // The camera grid's values are stored twice on OK, in the scene and in the settings; the first
    // case checks both.
    auto& defaults = *settings.getInstance();
    // The cases build on one another and must keep their order. The first stores 50 and 2000, the
    // second has to show these and, cancelled, leave them. The meter's pair does the same with -6
    // and -30.
    const std::vector<Case> cases = {
        {L"オプション>グリッド(カメラ制御)の設定", {L"50", L"2000"}, 6, {L"表示間隔", L"表示範囲"}, {L"200", L"10000"},
         [&] {
             EXPECT_EQ(scene().view.gridStep, 50.0f);
             EXPECT_EQ(scene().view.gridRange, 2000.0f);
             EXPECT_EQ(defaults.gridStep, 50.0f);
             EXPECT_EQ(defaults.gridRange, 2000.0f);
             // Changing the grid leaves no undo step.
             EXPECT_FALSE(undo.getInstance()->canUndo());
         }},
        {L"オプション>グリッド(カメラ制御)の設定", {L"70", L"3000"}, 2, {L"表示間隔", L"表示範囲"}, {L"50", L"2000"},
         [&] { EXPECT_EQ(scene().view.gridStep, 50.0f); }},
        {L"オプション>音量レベルメーターの設定", {L"-6", L"-30"}, 6,
         {L"音量レベル(赤)のしきい値 [dB]", L"音量レベル(黄)のしきい値 [dB]"}, {L"-3", L"-20"},
         [&] {
             EXPECT_EQ(player().levelMeterThresholdRed, -6);
             EXPECT_EQ(player().levelMeterThresholdYellow, -30);
         }},
        {L"オプション>音量レベルメーターの設定", {L"-1", L"-2"}, 2,
         {L"音量レベル(赤)のしきい値 [dB]", L"音量レベル(黄)のしきい値 [dB]"}, {L"-6", L"-30"},
         [&] { EXPECT_EQ(player().levelMeterThresholdRed, -6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.entry) + (c.command == 6 ? " OK" : " Cancel"));
        std::vector<std::wstring> labels;
        std::vector<std::wstring> shown;
        // Called with the open dialog in place of a user. It notes the labels and texts, types the
        // new ones and presses the button, all before rightClick returns, so the locals it refers
        // to are still alive.
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            for (QObject* child : window.children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                // Labels that carry a control id are left out; the captions expected here have
                // none.
                if (widget && widget->inherits("QLabel") && Platform::Ui::controlId(widget) == 0) {
                    labels.push_back(Platform::Ui::controlText(widget));
                }
            }
            const auto inputs = Platform::Ui::dialogInputs(window);
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                // Read before the new text goes in, or the check would find the typed value.
                shown.push_back(Platform::Ui::controlText(inputs[i]));
                if (i < c.typed.size()) {
                    Platform::Ui::setControlText(inputs[i], c.typed[i]);
                }
            }
            Platform::Ui::pressDialogCommand(window, c.command);
            // A dialog that stayed open after its command is cancelled, so that the test goes on
            // to its checks instead of waiting.
            if (window.isVisible()) {
                Platform::Ui::pressDialogCommand(window, 2);
            }
        });
        rightClick(c.entry);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(shown, c.shown);
        c.expect();
    }
}

TEST_F(PreviewMenuDropTest, DropRules)
{
    const fs::path folder = installed.folder / "dropped";
    fs::create_directories(folder);
    // The language folder must exist before the first case registers a file. Of the dropped files,
    // the language file and the project are really on disk. The clips, sounds and plug-in files
    // are mere names, answered for by the fixture's hooks.
    fs::create_directories(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
    std::ofstream(folder / "French.vnl2") << "[Menu]\nファイル=Fichier\n";
    const fs::path saved = folder / "other.vnp2";
    // Written before the cases run; the last two project cases compare the open project's path
    // with this file's path.
    ASSERT_TRUE(editService().saveProject(System::utf8ToWide(saved.string()), true));
    const auto file = [&folder](const char* name) { return System::utf8ToWide((folder / name).string()); };
    const std::wstring add = L"レイヤーに追加";
    const std::wstring unsupported = L"このファイルには対応していません";
    // Serves as the tip while dragging and as the first line of the popup after the drop.
    const std::wstring install = L"プラグイン・スクリプトのインストール";
    struct Case {
        const char* name;
        // The objects in place: "layer start end" each.
        std::vector<std::array<std::int32_t, 3>> objects;
        std::vector<std::wstring> files;
        std::function<void()> before;
        // The answers to dragging and to dropping are kept apart because they can differ: with a
        // clip before a plug-in file the drag is accepted and the clip lands, yet the drop reports
        // false and leaves a status message.
        bool over;
        std::wstring tip;
        bool dropped;
        std::vector<std::string> calls;
        std::vector<std::wstring> status;
        // The popup the drop opens afterwards, its first line.
        std::wstring popup;
        std::function<void()> after;
    };
    // Files go to the cursor frame, 10. With layer 1 shown first, layer 1 is taken at that frame.
    // Layer 2 holds frames 20 to 40 and is free at 10, so the clip lands there. The next files
    // take layers 3 and 4 without another search, although layer 3 is occupied at frame 10. With
    // the object on layer 4 and that layer shown first, the clip goes to 5.
    const std::vector<Case> cases = {
        {"a language file is registered", {}, {file("French.vnl2")}, {}, true, L"言語ファイルを設定", true, {}, {}, L"",
         [this] { EXPECT_EQ(translate.getInstance()->getLanguage(), L"French"); }},
        {"a language file with a clip goes by the first file", {}, {file("French.vnl2"), file("a.avi")}, {}, false, L"",
         false, {}, {}, L"", {}},
        {"plug-in files are offered for installation", {}, {file("a.vnf2"), file("b.mod2")}, {}, true, install, true,
         {}, {}, install, {}},
        {"a clip before a plug-in file: the clip lands, the plug-in is refused", {}, {file("a.avi"), file("b.vnf2")},
         {}, true, add, false, {"create object [動画ファイル] layer=0 frame=10"}, {unsupported}, L"", {}},
        {"a plug-in file before a clip: the first file decides", {}, {file("b.vnf2"), file("a.avi")}, {}, false, L"",
         false, {}, {}, L"", {}},
        {"three files from the first free layer from the first visible one, one layer each",
         {{0, 0, 89}, {1, 0, 89}, {2, 20, 40}, {3, 0, 89}},
         {file("a.avi"), file("b.wav"), file("c.abc")},
         [this] { scene().view.displayLayer = 1; },
         true,
         add,
         true,
         {"create object [動画ファイル] layer=2 frame=10", "create object [音声ファイル] layer=3 frame=10",
          "drop " + (folder / "c.abc").string() + " layer=4 frame=10"},
         {},
         L"",
         {}},
        {"an occupied last layer sends the files past it", {{4, 0, 89}},
         {file("a.avi")}, [this] { scene().view.displayLayer = 4; }, true, add, true,
         {"create object [動画ファイル] layer=5 frame=10"}, {}, L"", {}},
        {"a drop handle's caption is the tip", {}, {file("c.abc")}, {}, true, L"テスト取り込み", true,
         {"drop " + (folder / "c.abc").string() + " layer=0 frame=10"}, {}, L"", {}},
        {"one clip on an empty scene takes its format when asked", {}, {file("a.avi")},
         [this] { editService().settings.adjustSceneByDropFile = 1; }, true, add, true,
         {"create object [動画ファイル] layer=0 frame=10"}, {}, L"", [this] { EXPECT_EQ(scene().width, 640); }},
        {"two clips leave the scene alone", {}, {file("a.avi"), file("b.avi")},
         [this] { editService().settings.adjustSceneByDropFile = 1; }, true, add, true,
         {"create object [動画ファイル] layer=0 frame=10", "create object [動画ファイル] layer=1 frame=10"}, {}, L"",
         [this] { EXPECT_EQ(scene().width, 64); }},
        {"a scene holding an object is left alone", {{5, 50, 60}}, {file("a.avi")},
         [this] { editService().settings.adjustSceneByDropFile = 1; }, true, add, true,
         {"create object [動画ファイル] layer=0 frame=10"}, {}, L"", [this] { EXPECT_EQ(scene().width, 64); }},
        {"a project opens after the save question; cancelled, nothing opens", {}, {file("other.vnp2")},
         [this] {
             // An unsaved change is what brings up the save question; the case then counts that it
             // was asked once.
             undo.getInstance()->setModified(true);
             saveAnswer = Edit::SaveAnswer::Cancel;
         },
         true, L"プロジェクトを開く", true, {}, {}, L"",
         [&] {
             EXPECT_EQ(saveQuestions, 1);
             // After Cancel the open project must still be the earlier one, so its path differs
             // from the dropped file's.
             EXPECT_NE(editService().project.path, System::utf8ToWide(saved.string()));
         }},
        {"answered no, the project opens", {}, {file("other.vnp2")},
         [this] {
             undo.getInstance()->setModified(true);
             // No means the changes are given up, and the dropped project is opened.
             saveAnswer = Edit::SaveAnswer::No;
         },
         true, L"プロジェクトを開く", true, {}, {}, L"",
         [&] {
             EXPECT_EQ(saveQuestions, 1);
             EXPECT_EQ(editService().project.path, System::utf8ToWide(saved.string()));
         }},
        {"an unknown file is refused", {}, {file("x.xyz")}, {}, false, L"", false, {}, {}, L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's drop may still be rendering, and the lines below rewrite the layers
        // it reads.
        waitForRenders();
        editService().settings.adjustSceneByDropFile = 0;
        saveQuestions = 0;
        status.clear();
        scene().layers.clear();
        // One case ends with a width of 640, so the width is set back here; otherwise the cases
        // that expect 64 would see the earlier clip's size.
        scene().width = 64;
        scene().view.displayLayer = 0;
        scene().view.cursorFrame = 10;
        for (const auto& o : c.objects) {
            addObject(o[0], o[1], o[2]);
        }
        // Comes after the resets, so a case can override them, for example the first visible layer
        // or the scene setting.
        if (c.before) {
            c.before();
        }
        // A tip left by the case before would be taken for this drag's tip.
        Window::ToolTips::reset();
        const bool over = panel().onDragOverFiles(c.files);
        const std::wstring tip = Window::ToolTips::isShown() ? Window::ToolTips::getText() : L"";
        // Starts after the drag, so the lines collected belong to the drop and the tasks it posts.
        LogCapture log;
        const bool dropped = panel().onDropFiles(c.files);
        // The drop leaves part of its work to posted tasks. The log, the status texts and the
        // popup are complete only after these have run.
        const auto popup = runPosted();
        std::vector<std::string> calls;
        for (const auto& line : log.snapshot()) {
            // Other messages in the log are skipped, which lets the services log freely without
            // breaking the comparison.
            if (line.source == "Edit::EditCommand::createObject" || line.source.starts_with("Test::")) {
                calls.push_back(line.message);
            }
        }
        EXPECT_EQ(over, c.over);
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(System::wideToUtf8(tip), System::wideToUtf8(c.tip));
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(popup.empty() ? L"" : popup.front(), c.popup);
        // Runs last, when the posted tasks are done; opening a project or changing the language
        // has taken effect by then.
        if (c.after) {
            c.after();
        }
    }
}

}  // namespace
