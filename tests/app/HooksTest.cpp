/*
 * Tests what App::fillHooks puts into the hook tables through which the program's folders reach
 * one another. The tests run under guards that put the former entries back, call fillHooks, and
 * then either check that entries are filled or call them and look at the result. Questions and
 * errors do not wait for a user: a dialog driver or a message box sink, installed around the
 * calls, records what is shown and gives the answer. Other tests call hooks while no service is
 * alive, or build services as scoped singletons, where the order of the local variables decides
 * the order of construction and destruction.
 */
#include "app/Hooks.h"
#include "command/EditCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "command/EditCommand.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include <QDialog>
#include <QLabel>
#include "plugin/PluginHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemCheck.h"
#include "media/MediaHooks.h"
#include "media/RenderTargetWindow.h"
#include "panel/property/EffectItemCheckControl.h"
#include "panel/property/SettingComponent.h"
#include "project/ProjectHooks.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderHooks.h"
#include "script/ScriptHooks.h"
#include "window/WindowControl.h"
#include "window/WindowHooks.h"
#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "media/resource/ResourceService.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"

namespace {

using Entries = std::vector<std::pair<std::string, bool>>;

// Every entry of a hooks struct is a std::function, all of one size: a struct
// larger than its table has an entry that the table (and so the test) misses.
template <class T>
void expectAllFilled(const Entries& entries)
{
    // Only the number of rows is compared with the size of the struct. CoreHooks has 17 rows
    // below, so it must be as large as 17 functions; an 18th hook without a row makes the sizes
    // differ although the listed rows are all filled. A row listed twice would hide a missing one,
    // and a field of another type would upset the sum.
    EXPECT_EQ(sizeof(T), entries.size() * sizeof(std::function<void()>)) << "the table misses an entry";
    for (const auto& [name, filled] : entries) {
        EXPECT_TRUE(filled) << name << " is left empty";
    }
}

// Holds one guard for each hook table that several tests use. The test framework builds a new
// fixture object for each test, so the tables are put back after each one and the next test has to
// call fillHooks again. The tests read through these members what fillHooks wrote after the guards
// were built, so the members give the live table and not the saved entries.
class HooksTest : public testing::Test {
protected:
    // Qt needs its application object before the first widget is created, and several tests open
    // dialogs or build windows.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    // The program's hooks, restored for the tests that follow.
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Media::MediaHooks> media{Media::mediaHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::ScopedHooks<Effect::EffectHooks> effect{Effect::effectHooks()};
    System::ScopedHooks<Window::WindowHooks> window{Window::windowHooks()};
    System::ScopedHooks<Plugin::PluginHooks> plugin{Plugin::pluginHooks()};
    System::ScopedHooks<Render::RenderHooks> render{Render::renderHooks()};
    System::ScopedHooks<Script::ScriptHooks> script{Script::scriptHooks()};
    System::ScopedHooks<Edit::EditCommandHooks> command{Edit::editCommandHooks()};
};

// A new plug-in or script file reaches the trust question with its key; the answer comes back.
TEST_F(HooksTest, NewModuleFilesReachTheTrustQuestion)
{
    App::fillHooks();
    // Calling an empty std::function throws std::bad_function_call, so the test stops here with a
    // clear message if the hook was not filled.
    ASSERT_TRUE(bool(plugin->confirmTrustModule));
    // The same question is asked twice: command 6 must come back as true and command 2 as false.
    for (const int button : {6, 2}) {
        std::vector<std::wstring> labels;
        // The driver is called with the open dialog while confirmTrustModule waits for its answer.
        // It first collects the title and the label texts, in the order of the window's children,
        // and presses the button last.
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            labels.push_back(window.windowTitle().toStdWString());
            for (QObject* child : window.children()) {
                // Blank labels are left out, so they do not shift the indexes that are checked
                // below.
                if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().trimmed().isEmpty()) {
                    labels.push_back(label->text().toStdWString());
                }
            }
            Platform::Ui::pressDialogCommand(window, button);
        });
        EXPECT_EQ(plugin->confirmTrustModule(L"pack\\calc.mod2"), button == 6);
        // The driver refers to labels, which ends with this pass of the loop, so it is removed
        // before that.
        Platform::Ui::setDialogDriver({});
        // Index 0 is the window title, and 1 and 2 are the first two labels with text. The size is
        // asserted first, since reading labels[2] from a shorter vector is undefined behaviour.
        ASSERT_GE(labels.size(), 3u);
        EXPECT_EQ(labels[0], L"スクリプト・プラグインの追加");
        EXPECT_EQ(labels[2], L"pack\\calc.mod2");
    }
}

// The scene rename asks in the program's own one-field dialog; an empty name is an answer.
TEST_F(HooksTest, TextQuestionsAskTheStringDialog)
{
    App::fillHooks();
    ASSERT_TRUE(bool(project->inputString));
    // One round of the dialog: the text put into the field, the command pressed, and the result
    // expected from the hook. The optional keeps two outcomes apart: an empty field with command 6
    // gives an empty string, while command 2 gives no value at all, even though text had been
    // typed.
    struct Case {
        const wchar_t* typed;
        int button;
        std::optional<std::wstring> answer;
    };
    const Case cases[] = {{L"新しいシーン", 6, L"新しいシーン"}, {L"", 6, L""}, {L"捨てる", 2, std::nullopt}};
    for (const auto& c : cases) {
        std::wstring title;
        std::wstring shown;
        // Runs while inputString waits. The variables it fills are declared outside it, so they
        // can be checked after the dialog has closed.
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            title = window.windowTitle().toStdWString();
            const auto inputs = Platform::Ui::dialogInputs(window);
            // A failed ASSERT returns from the enclosing function, which here is the lambda and
            // not the test. This compiles only because the lambda returns void.
            ASSERT_EQ(inputs.size(), 1u);
            // The starting text is read before it is overwritten; it shows that the hook's second
            // argument reached the field.
            shown = Platform::Ui::controlText(inputs[0]);
            Platform::Ui::setControlText(inputs[0], c.typed);
            Platform::Ui::pressDialogCommand(window, c.button);
        });
        EXPECT_EQ(project->inputString(L"シーン名を変更", L"Root"), c.answer);
        // Removed before the strings and the case that the driver refers to go out of scope.
        Platform::Ui::setDialogDriver({});
        EXPECT_EQ(title, L"シーン名を変更");
        EXPECT_EQ(shown, L"Root");
    }
}

// Looks only at whether each entry has a target and calls none of them, so no service has to
// exist. The names in the rows serve the failure messages alone. Whoever adds a hook to one of
// these structs has to fill it in fillHooks and add its row here, or the size comparison fails.
TEST_F(HooksTest, TheProgramFillsEveryHookOfEveryFolder)
{
    App::fillHooks();
    const System::CoreHooks& c = *core;
    // A std::function turns into a bool only by an explicit conversion, hence the bool() in each
    // row; true means that it has something to call.
    expectAllFilled<System::CoreHooks>({
        {"stopBackupTimer", bool(c.stopBackupTimer)},
        {"showException", bool(c.showException)},
        {"recover", bool(c.recover)},
        {"showStartupError", bool(c.showStartupError)},
        {"addLoopHandle", bool(c.addLoopHandle)},
        {"removeLoopHandle", bool(c.removeLoopHandle)},
        {"renewInterface", bool(c.renewInterface)},
        {"showLanguageNotice", bool(c.showLanguageNotice)},
        {"makeImageCache", bool(c.makeImageCache)},
        {"makeAudioCache", bool(c.makeAudioCache)},
        {"makeModelCache", bool(c.makeModelCache)},
        {"makeWaveformCache", bool(c.makeWaveformCache)},
        {"makeVramCache", bool(c.makeVramCache)},
        {"makeIniFileCache", bool(c.makeIniFileCache)},
        {"postCommand", bool(c.postCommand)},
        {"sendCommand", bool(c.sendCommand)},
        {"runCommand", bool(c.runCommand)},
    });
    expectAllFilled<Media::MediaHooks>({{"showWarningBox", bool(media->showWarningBox)},
                                        {"hasVideoExtension", bool(media->hasVideoExtension)},
                                        {"applyTextPartEffects", bool(media->applyTextPartEffects)},
                                        {"clipAngle", bool(media->clipAngle)},
                                        {"clipLine", bool(media->clipLine)},
                                        {"blurMask", bool(media->blurMask)},
                                        {"loadImageFile", bool(media->loadImageFile)},
                                        {"findPresetColor", bool(media->findPresetColor)},
                                        {"loadPresetFile", bool(media->loadPresetFile)},
                                        {"createPartEffect", bool(media->createPartEffect)}});
    const Edit::ProjectHooks& p = *project;
    expectAllFilled<Edit::ProjectHooks>({
        {"postStatusMessage", bool(p.postStatusMessage)},
        {"stopPlayer", bool(p.stopPlayer)},
        {"forgetSectionState", bool(p.forgetSectionState)},
        {"rebuildBlocks", bool(p.rebuildBlocks)},
        {"showsObject", bool(p.showsObject)},
        {"refreshBlocks", bool(p.refreshBlocks)},
        {"refreshTimeSetting", bool(p.refreshTimeSetting)},
        {"refreshColor", bool(p.refreshColor)},
        {"refreshText", bool(p.refreshText)},
        {"showConfirm", bool(p.showConfirm)},
        {"askSave", bool(p.askSave)},
        {"showError", bool(p.showError)},
        {"selectOpenFile", bool(p.selectOpenFile)},
        {"selectSaveFile", bool(p.selectSaveFile)},
        {"inputString", bool(p.inputString)},
        {"showSceneDialog", bool(p.showSceneDialog)},
        {"setFooterStatus", bool(p.setFooterStatus)},
        {"showToolTip", bool(p.showToolTip)},
        {"isCtrlDown", bool(p.isCtrlDown)},
        {"dragStarted", bool(p.dragStarted)},
        {"wasDoubleClick", bool(p.wasDoubleClick)},
        {"hasKeyboardFocus", bool(p.hasKeyboardFocus)},
        {"releaseTargetCode", bool(p.releaseTargetCode)},
        {"setReleaseTarget", bool(p.setReleaseTarget)},
        {"shownSectionIndex", bool(p.shownSectionIndex)},
        {"showSectionAt", bool(p.showSectionAt)},
        {"waitPreloadIdle", bool(p.waitPreloadIdle)},
        {"removeSceneCaches", bool(p.removeSceneCaches)},
        {"removeStaleSceneRenders", bool(p.removeStaleSceneRenders)},
        {"isPlaying", bool(p.isPlaying)},
        {"isOutputRunning", bool(p.isOutputRunning)},
        {"postQuit", bool(p.postQuit)},
        {"getMediaFileInfo", bool(p.getMediaFileInfo)},
    });
    // Some names occur in more than one table, such as showError in the project, effect, window
    // and plug-in hooks. They are separate entries, so filling one leaves the others empty, and
    // each needs its own row.
    const Effect::EffectHooks& e = *effect;
    expectAllFilled<Effect::EffectHooks>({
        {"showError", bool(e.showError)},
        {"showExceptionBox", bool(e.showExceptionBox)},
        {"checkTrust", bool(e.checkTrust)},
        {"filterPlugins", bool(e.filterPlugins)},
        {"hasInputExtension", bool(e.hasInputExtension)},
        {"getInputFile", bool(e.getInputFile)},
        {"readInputVideo", bool(e.readInputVideo)},
        {"inputFilter", bool(e.inputFilter)},
        {"showToolTip", bool(e.showToolTip)},
        {"isKeyDown", bool(e.isKeyDown)},
        {"showPopupMenu", bool(e.showPopupMenu)},
        {"postStatusMessage", bool(e.postStatusMessage)},
        {"selectOpenFile", bool(e.selectOpenFile)},
        {"moduleTypeLabel", bool(e.moduleTypeLabel)},
        {"createObject", bool(e.createObject)},
        {"addEffect", bool(e.addEffect)},
        {"setEffect", bool(e.setEffect)},
        {"loadObjectAlias", bool(e.loadObjectAlias)},
        {"loadEffectAlias", bool(e.loadEffectAlias)},
        {"loadDroppedFile", bool(e.loadDroppedFile)},
        {"cameraFreeView", bool(e.cameraFreeView)},
        {"setCameraFreeView", bool(e.setCameraFreeView)},
        {"visibleClippingObject", bool(e.visibleClippingObject)},
        {"setVisibleClippingObjectView", bool(e.setVisibleClippingObjectView)},
        {"canSeparateAudioObject", bool(e.canSeparateAudioObject)},
        {"separateAudioObject", bool(e.separateAudioObject)},
        {"separateVideoAudio", bool(e.separateVideoAudio)},
        {"registerLayerDropFile", bool(e.registerLayerDropFile)},
        {"defaultScriptEngine", bool(e.defaultScriptEngine)},
        {"findScriptEngine", bool(e.findScriptEngine)},
        {"runEffectScript", bool(e.runEffectScript)},
        {"runSceneChangeScript", bool(e.runSceneChangeScript)},
        {"runTextScripts", bool(e.runTextScripts)},
        {"runMovementScript", bool(e.runMovementScript)},
        {"makeItemControl", bool(e.makeItemControl)},
        {"enableRowHover", bool(e.enableRowHover)},
        {"addRowButton", bool(e.addRowButton)},
        {"propertyObject", bool(e.propertyObject)},
        {"currentSectionIndex", bool(e.currentSectionIndex)},
        {"selectSectionByFrame", bool(e.selectSectionByFrame)},
    });
    const Window::WindowHooks& w = *window;
    expectAllFilled<Window::WindowHooks>({
        {"showExceptionBox", bool(w.showExceptionBox)},
        {"showError", bool(w.showError)},
        {"executeCalc", bool(w.executeCalc)},
    });
    const Plugin::PluginHooks& g = *plugin;
    expectAllFilled<Plugin::PluginHooks>({
        {"getOutputScene", bool(g.getOutputScene)},
        {"setLastOutputPath", bool(g.setLastOutputPath)},
        {"renderFrame", bool(g.renderFrame)},
        {"renderAudio", bool(g.renderAudio)},
        {"waitRenderIdle", bool(g.waitRenderIdle)},
        {"selectSaveFile", bool(g.selectSaveFile)},
        {"editSceneOutputSetting", bool(g.editSceneOutputSetting)},
        {"choosePopupItem", bool(g.choosePopupItem)},
        {"inputInteger", bool(g.inputInteger)},
        {"showImageSaveSetting", bool(g.showImageSaveSetting)},
        {"setOutputState", bool(g.setOutputState)},
        {"setFooterStatus", bool(g.setFooterStatus)},
        {"addWaitHandle", bool(g.addWaitHandle)},
        {"removeWaitHandle", bool(g.removeWaitHandle)},
        {"confirm", bool(g.confirm)},
        {"showError", bool(g.showError)},
        {"postException", bool(g.postException)},
        {"postOutputFileEnd", bool(g.postOutputFileEnd)},
        {"notifyFileOutputComplete", bool(g.notifyFileOutputComplete)},
        {"getOutputCompleteSoundFile", bool(g.getOutputCompleteSoundFile)},
        {"playSoundFile", bool(g.playSoundFile)},
        {"confirmTrustModule", bool(g.confirmTrustModule)},
        {"confirmInstallFile", bool(g.confirmInstallFile)},
        {"confirmInstallPackage", bool(g.confirmInstallPackage)},
        {"confirmUninstallPackage", bool(g.confirmUninstallPackage)},
        {"requestRestart", bool(g.requestRestart)},
        {"showExceptionBox", bool(g.showExceptionBox)},
        {"getOwnerWindowId", bool(g.getOwnerWindowId)},
        {"registerScriptModule", bool(g.registerScriptModule)},
        {"getMainWindowId", bool(g.getMainWindowId)},
        {"setTimelineScroll", bool(g.setTimelineScroll)},
        {"setSelectFrameRange", bool(g.setSelectFrameRange)},
        {"getTimelinePoint", bool(g.getTimelinePoint)},
        {"getScriptModuleInfoList", bool(g.getScriptModuleInfoList)},
        {"showAviFileSaveDialog", bool(g.showAviFileSaveDialog)},
    });
    // The two wait handle entries and setFooterStatus also exist in the plug-in table; here they
    // are checked as the renderer's own.
    const Render::RenderHooks& r = *render;
    expectAllFilled<Render::RenderHooks>({
        {"addWaitHandle", bool(r.addWaitHandle)},
        {"removeWaitHandle", bool(r.removeWaitHandle)},
        {"setFooterStatus", bool(r.setFooterStatus)},
        {"setPlayCursor", bool(r.setPlayCursor)},
        {"setScenePreviewFrame", bool(r.setScenePreviewFrame)},
    });
    const Script::ScriptHooks& s = *script;
    expectAllFilled<Script::ScriptHooks>({
        {"isOutputRunning", bool(s.isOutputRunning)},
        {"requestSceneAudio", bool(s.requestSceneAudio)},
    });
    const Edit::EditCommandHooks& commandHooks = *command;
    expectAllFilled<Edit::EditCommandHooks>({
        {"copyFrameToClipboard", bool(commandHooks.copyFrameToClipboard)},
        {"selectAllObjects", bool(commandHooks.selectAllObjects)},
        {"selectObjectsAfterCursor", bool(commandHooks.selectObjectsAfterCursor)},
        {"selectObjectsBeforeCursor", bool(commandHooks.selectObjectsBeforeCursor)},
        {"selectObjectsAtCursor", bool(commandHooks.selectObjectsAtCursor)},
        {"renameLayer", bool(commandHooks.renameLayer)},
        {"insertLayer", bool(commandHooks.insertLayer)},
        {"deleteLayer", bool(commandHooks.deleteLayer)},
        {"isControlKeyDown", bool(commandHooks.isControlKeyDown)},
        {"redrawTimeGauge", bool(commandHooks.redrawTimeGauge)},
        {"setTimelineTempoGrid", bool(commandHooks.setTimelineTempoGrid)},
        {"setTimelineWaveform", bool(commandHooks.setTimelineWaveform)},
        {"isTimelineTempoGrid", bool(commandHooks.isTimelineTempoGrid)},
        {"isTimelineWaveform", bool(commandHooks.isTimelineWaveform)},
        {"setTimelineZoom", bool(commandHooks.setTimelineZoom)},
        {"stepLayerHeight", bool(commandHooks.stepLayerHeight)},
        {"getPreviewZoom", bool(commandHooks.getPreviewZoom)},
        {"getPreviewFitZoom", bool(commandHooks.getPreviewFitZoom)},
        {"setPreviewZoom", bool(commandHooks.setPreviewZoom)},
        {"scenePlaybackPriority", bool(commandHooks.scenePlaybackPriority)},
        {"relayoutPreviews", bool(commandHooks.relayoutPreviews)},
        {"focusTextEditor", bool(commandHooks.focusTextEditor)},
    });
}

// A menu or key command's exception reaches the real error box under the
// exception caption, its text as it is: the program goes on, so no sentence
// about ending it follows.
TEST_F(HooksTest, CommandErrorsReachTheErrorBoxWithoutTheClosingSentence)
{
    using namespace Platform::Ui;
    App::fillHooks();
    std::vector<MessageBoxRequest> shown;
    // Takes the place of the box on screen: it copies each request for the checks below and
    // answers OK at once, so no window waits for a click.
    setMessageBoxSink([&](const MessageBoxRequest& request) {
        shown.push_back(request);
        return kResultOk;
    });
    // The exception has to end inside runCommandShowingErrors. If it came out, the test would fail
    // here and the direct call of showError below would not run.
    Window::runCommandShowingErrors([] { throw std::runtime_error("command failure."); });
    window->showError(L"not saved.");
    // The sink refers to the local vector, so it is removed before the vector ends, and before the
    // ASSERT below, which can leave the test early.
    setMessageBoxSink({});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, L"command failure.");
    // The two captions tell the kinds of box apart: an exception carries the version and a suffix,
    // while a plain error has the program's name alone.
    EXPECT_EQ(shown[0].caption, L"Quelmo Vantor2 [2.0.0] : Application Exception");
    EXPECT_EQ(shown[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(shown[1].text, L"not saved.");
    EXPECT_EQ(shown[1].caption, L"Quelmo Vantor2");
}

// An exception posted from a worker, as a failed file output posts its writer's fault, is
// logged once and shown once when the interface thread runs the command.
TEST_F(HooksTest, APostedExceptionIsLoggedAndShownOnce)
{
    using namespace Platform::Ui;
    App::fillHooks();
    std::vector<MessageBoxRequest> shown;
    setMessageBoxSink([&](const MessageBoxRequest& request) {
        shown.push_back(request);
        return kResultOk;
    });
    // Created after fillHooks and just before the command, so that the log is watched only for the
    // part under test.
    LogCapture log;
    Event::EventService events;
    // The payload is a local variable passed by address, so it has to stay alive until the call
    // below has returned, and the handler may not delete it.
    Event::Payload<std::string> text("table.func_output() structured exception");
    // The command is handed straight to the service's handler, as the interface thread would do
    // it, instead of being posted. No event loop has to run, and the box and the log entry can be
    // checked as soon as the call returns.
    events.processEventCommandMessage(static_cast<int>(Event::EventCommandType::ShowException), 0, &text);
    setMessageBoxSink({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"table.func_output() structured exception");
    EXPECT_EQ(shown[0].caption, L"Quelmo Vantor2 [2.0.0] : Application Exception");
    // Comparing the whole list makes a second entry fail as well as a missing one. The posted text
    // follows a heading line within the same entry.
    const std::vector<std::string> logged = {
        "ERROR|Dialog::showException|show exception dialog.\ntable.func_output() structured exception"};
    EXPECT_EQ(log.texts(), logged);
}

// No service is created in this test, so the hooks have to cope with its absence. Those that
// return something answer with false, an empty optional, list or string, or a null pointer. A
// caller can therefore use a hook without first asking whether the service behind it is running.
TEST_F(HooksTest, ServicesThatDoNotExistAnswerAsIfTheyHadNothingToOffer)
{
    App::fillHooks();
    EXPECT_FALSE(core->addLoopHandle({-1, true}, [] {}));
    EXPECT_FALSE(core->postCommand(Event::EventCommandType::WaveformReady, 0, nullptr));
    EXPECT_FALSE(core->sendCommand(Event::EventCommandType::SetClipboardImage, 0, nullptr));
    EXPECT_FALSE(project->showsObject());
    EXPECT_FALSE(project->isPlaying());
    // This call gives no result to compare; like the two render calls below, it passes by
    // returning without an exception.
    project->stopPlayer(1);
    render->addWaitHandle({-1, true}, [] {});
    render->setPlayCursor(true);
    // With no service to put the question, the answer is no rather than yes.
    EXPECT_FALSE(effect->checkTrust(L"a.anm2", L"", 1));
    EXPECT_TRUE(effect->filterPlugins().empty());
    EXPECT_FALSE(effect->hasInputExtension(L"avi", Effect::InputStream::Video));
    EXPECT_FALSE(effect->getInputFile(L"/m/a.avi", Effect::InputStream::Video).has_value());
    EXPECT_EQ(effect->readInputVideo(L"/m/a.bmp", 0), nullptr);
    EXPECT_EQ(effect->inputFilter(L"VideoFile"), L"");
    EXPECT_FALSE(plugin->getOutputScene().has_value());
    EXPECT_EQ(plugin->renderFrame(0, 0, 8, 8, 87, false), nullptr);
    EXPECT_EQ(plugin->renderAudio(0, 0, 1), nullptr);
    EXPECT_EQ(plugin->getOutputCompleteSoundFile(), L"");
    EXPECT_FALSE(script->isOutputRunning());
}

// The project's questions reach the real box with their buttons, default and
// caption, and each answer of the box maps back.
TEST_F(HooksTest, QuestionsAskTheBoxWithTheirDefaultButton)
{
    using namespace Platform::Ui;
    App::fillHooks();
    std::vector<MessageBoxRequest> asked;
    // The sink reads this variable when a box is asked for, so one sink serves all cases; the loop
    // sets it before each question.
    int answer = 0;
    setMessageBoxSink([&](const MessageBoxRequest& request) {
        asked.push_back(request);
        return answer;
    });
    // One question and its way back. The box returns answer, and the hook has to turn that into
    // expected. Both hooks are wrapped to return int, so that the bool of showConfirm and the
    // SaveAnswer of askSave fit into one table.
    struct Case {
        const char* name;
        std::function<int()> ask;
        MessageBoxButtons buttons;
        MessageBoxResult defaultButton;
        int answer;
        int expected;
    };
    const auto confirm = [&](bool defaultOk) { return int(project->showConfirm(L"q", defaultOk)); };
    const auto save = [&] { return int(project->askSave(L"q")); };
    // The default button and the answer are independent. In the third row Cancel is the default
    // but the box returns OK, so the hook must give 1; this would catch a hook that reports the
    // default instead of the button pressed. The save rows all have Cancel as default, while their
    // answers run through Yes, No and Cancel.
    const std::vector<Case> cases = {
        {"confirm, OK default, OK", [&] { return confirm(true); }, MessageBoxButtons::OkCancel, kResultOk, kResultOk, 1},
        {"confirm, OK default, Cancel", [&] { return confirm(true); }, MessageBoxButtons::OkCancel, kResultOk,
         kResultCancel, 0},
        {"confirm, Cancel default", [&] { return confirm(false); }, MessageBoxButtons::OkCancel, kResultCancel,
         kResultOk, 1},
        {"save, Yes", save, MessageBoxButtons::YesNoCancel, kResultCancel, kResultYes, int(Edit::SaveAnswer::Yes)},
        {"save, No", save, MessageBoxButtons::YesNoCancel, kResultCancel, kResultNo, int(Edit::SaveAnswer::No)},
        {"save, Cancel", save, MessageBoxButtons::YesNoCancel, kResultCancel, kResultCancel,
         int(Edit::SaveAnswer::Cancel)},
    };
    for (const Case& c : cases) {
        // The same checks run for all six rows, so the name is needed to see which one failed.
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that a size of 1 means this question was asked exactly once
        // and asked[0] belongs to it.
        asked.clear();
        answer = c.answer;
        EXPECT_EQ(c.ask(), c.expected);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].buttons, c.buttons);
        EXPECT_EQ(asked[0].defaultButton, c.defaultButton);
        EXPECT_EQ(asked[0].icon, MessageBoxIcon::Warning);
        EXPECT_EQ(asked[0].caption, L"Quelmo Vantor2");
        EXPECT_EQ(asked[0].text, L"q");
    }
    // The sink refers to asked and answer, which end with this test.
    setMessageBoxSink({});
}

// A minimal effect with a single check item, enough to ask an item for its row without bringing in
// one of the program's effects.
class Sample final : public Effect::EffectBase {
public:
    Sample() : EffectBase(L"サンプル", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    // Gives a new object in its starting state, not a copy of this one.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<Sample>(); }
    // The item is given the inherited list when it is built. This works because C++ constructs the
    // base class before the members of the derived class.
    Effect::EffectItemCheck check{items, L"反転", false, true};
};

// Asks the same item for a row three times: before the panel exists, while it lives, and after it
// has been destroyed. The first and last calls must give null, so callers have to be ready for an
// item without a row.
TEST_F(HooksTest, ItemsGetRowsOnlyWhileThePropertyPanelExists)
{
    App::fillHooks();
    // Hides the fixture's member of the same name, so within this test effect means the sample and
    // not the hook table. It is a shared pointer because the row keeps one to its effect, which is
    // compared below.
    const auto effect = std::make_shared<Sample>();
    Media::RenderTargetWindow host;
    Window::WindowRect area{0, 0, 200, 100};
    // The list receives the addresses of host and area, so both are declared before it and outlive
    // it.
    Window::WindowControlList rows(&host, &area, &area, 0);
    EXPECT_EQ(effect->check.createControl(nullptr, rows, effect), nullptr);
    {
        // The panel lives in the main window, among the services a window needs.
        TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        // Locals are destroyed in reverse order: the row goes first, then the panel, then the
        // window service, and the settings last. Moving a line here also changes which services
        // are still alive when another one is destroyed.
        System::Singleton<Setting::SettingService> settings;
        System::Singleton<Event::EventService> events;
        System::Singleton<Window::MouseCursor> cursor;
        System::Singleton<Resource::ResourceService> resources;
        System::Singleton<Window::WindowService> windows;
        System::Singleton<Component::SettingComponent> panel;
        const auto row = effect->check.createControl(nullptr, rows, effect);
        // The cast gives null both for a missing row and for a control of another type, so one
        // check covers the two. It is an ASSERT because the lines below use the row.
        ASSERT_NE(dynamic_cast<Component::EffectItemCheckControl*>(row.get()), nullptr);
        // Compares addresses: the row must work on this very item, not on a copy of it.
        EXPECT_EQ(row->getItem(), &effect->check);
        EXPECT_EQ(row->effect, effect);
    }
    // Leaving the block destroys the services but does not undo static state, so the variable list
    // is reset by hand for the tests that follow.
    System::FileName::resetVariableList();
    // The arguments are the same as in the first two calls, so the change back to null comes from
    // the block's objects being gone.
    EXPECT_EQ(effect->check.createControl(nullptr, rows, effect), nullptr);
}

// The caches' own reach into the project, the input service and the scene
// preview; without those services they find nothing and clear nothing.
TEST_F(HooksTest, TheCachesReachTheProjectTheOpenFilesAndTheScenePreview)
{
    // The fixture has no guard for this table, so the test makes its own, and does so before
    // fillHooks changes the entries.
    System::ScopedHooks<Cache::MediaCacheHooks> caches{Cache::mediaCacheHooks()};
    App::fillHooks();
    // All three hooks are called below, and an empty one would throw instead of giving a readable
    // failure.
    ASSERT_TRUE(caches->findScene);
    ASSERT_TRUE(caches->clearInputFiles);
    ASSERT_TRUE(caches->scenePreviewScene);
    Cache::SceneMediaInfo info;
    EXPECT_FALSE(caches->findScene(L"*0", info));
    EXPECT_NO_THROW(caches->clearInputFiles());
    EXPECT_EQ(caches->scenePreviewScene(), std::nullopt);
}

// Covers the path from the make hooks in CoreHooks to the finished caches: the six getters below
// match the six make entries of that table. A null pointer here means that a cache was not built
// or that its hook returned nothing.
TEST_F(HooksTest, TheCacheHolderBuildsEveryRenderCacheThroughTheProgramsHooks)
{
    // Has to come before the holder, so that the make hooks are filled by the time it is
    // constructed.
    App::fillHooks();
    // Declared before the holder, so the settings exist when it is built and are still there when
    // it is destroyed.
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Cache::CacheService> holder;
    // Goes through getInstance, as other code would, and not through the local variable. The
    // pointer may be dereferenced because the holder above is alive until the end of the test.
    const auto& caches = *System::Singleton<Cache::CacheService>::getInstance();
    EXPECT_NE(caches.getImageCache(), nullptr);
    EXPECT_NE(caches.getAudioCache(), nullptr);
    EXPECT_NE(caches.getModelCache(), nullptr);
    EXPECT_NE(caches.getWaveformCache(), nullptr);
    EXPECT_NE(caches.getVramCache(), nullptr);
    EXPECT_NE(caches.getIniFileCache(), nullptr);
}

}  // namespace

