/*
 * Fills a menu with five groups of items and holds the logic behind them. createMenu runs the
 * append functions in display order, and the callbacks they insert look up the window, render or
 * edit service again when they run, so none of them keeps a service pointer. A playback click
 * reads the player and the visibility of the previews, lets a chooser function pick a PlayAction
 * and hands that to runPlayAction. Zoom commands go out through the edit command hooks, which are
 * tested before use because an entry may be empty. The work is done by static functions that share
 * no data of their own.
 */
#include "command/DisplayMenu.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

#include "command/EditCommand.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "render/RenderWorkerBase.h"
#include "window/WindowClient.h"
#include "window/WindowMenuManager.h"
#include "window/WindowService.h"

namespace Menu {

namespace {

constexpr std::int32_t kSpace = 0x0020;
// The modifier bits lie above the key code, so a shortcut is one OR of both: kCtrl | kShift |
// kSpace is 0x4000 + 0x2000 + 0x0020 = 0x6020.
constexpr std::int32_t kCtrl = 0x4000;
constexpr std::int32_t kShift = 0x2000;
// The layout list's reserved ids.
constexpr int kLayoutIds = 100;

Window::WindowService* windowService()
{
    return System::Singleton<Window::WindowService>::getInstance();
}

const Edit::EditCommandHooks& hooks()
{
    return Edit::editCommandHooks();
}

// A panel is found again by its registration, so an item outlives a rebuilt panel.
Window::WindowClient* panelNamed(const std::wstring& name)
{
    auto* windows = windowService();
    // Null stands for a missing window service too, so callers test the result before touching the
    // panel.
    return windows != nullptr ? windows->dock.findClient(name) : nullptr;
}

// Searches by section name, while panelNamed takes the registration name. The first match decides;
// a missing service or an unregistered section counts as not shown, so the playback choosers treat
// that preview as hidden.
bool panelShown(const std::string& sectionName)
{
    auto* windows = windowService();
    if (windows == nullptr) {
        return false;
    }
    for (const Window::WindowClient* client : windows->dock.registeredClients()) {
        if (client->sectionName == sectionName) {
            return !client->isHidden();
        }
    }
    return false;
}

bool editPreviewShown()
{
    return panelShown("Window.preview");
}

bool scenePreviewShown()
{
    return panelShown("Window.scene.preview");
}

Render::MoviePlayer* player()
{
    auto* render = System::Singleton<Render::RenderService>::getInstance();
    return render != nullptr ? &render->getPlayer() : nullptr;
}

// returnToStart matters for Stop alone and bufferedLoop for the two play actions alone, so callers
// pass both without knowing which action was chosen.
void runPlayAction(DisplayMenu::PlayAction action, bool returnToStart, bool bufferedLoop)
{
    Render::MoviePlayer* movie = player();
    if (movie == nullptr) {
        return;
    }
    switch (action) {
    case DisplayMenu::PlayAction::Nothing: break;
    case DisplayMenu::PlayAction::Stop: movie->stop(returnToStart); break;
    case DisplayMenu::PlayAction::PlayEdit:
        movie->play(static_cast<std::int32_t>(Render::RenderTaskType::EditPlayback), bufferedLoop);
        break;
    case DisplayMenu::PlayAction::PlayScene:
        movie->play(static_cast<std::int32_t>(Render::RenderTaskType::ScenePlayback), bufferedLoop);
        break;
    }
}

// Takes a pointer to a member of the video worker, so one function serves the different render
// switches. A non-zero field reads as on; without a render service the answer is off.
template <class Member>
bool videoSetting(Member member)
{
    auto* render = System::Singleton<Render::RenderService>::getInstance();
    return render != nullptr && render->getVideoWorker().*member != 0;
}

// Calling an empty std::function throws std::bad_function_call, so an unset hook is tested first
// and reads as off.
bool hookState(const std::function<bool()>& state)
{
    return state && state();
}

}  // namespace

DisplayMenu::DisplayMenu() : MenuBase(2) {}
DisplayMenu::~DisplayMenu() = default;

void DisplayMenu::createMenu()
{
    Window::WindowMenu* top = getMenu();
    // The append functions take the menu by reference and rely on this check.
    if (top == nullptr) {
        return;
    }
    appendLayouts(*top);
    top->insertSeparator();
    appendPanels(*top);
    top->insertSeparator();
    appendZoom(*top);
    top->insertSeparator();
    appendViewSwitches(*top);
    top->insertSeparator();
    appendPlayback(*top);
}

void DisplayMenu::appendLayouts(Window::WindowMenu& top)
{
    Window::WindowMenu layouts = top.createSubMenu(L"レイアウト");
    auto* list = layouts.addItemList(
        kLayoutIds,
        [](int index) {
            if (auto* windows = windowService()) {
                windows->createLayout(index);
            }
        },
        [] {
            std::vector<std::wstring> entries;
            if (auto* windows = windowService()) {
                entries = windows->getLayoutNames();
            }
            // The empty entry sets the saved layouts apart from the create command and takes a
            // position in the list: with two layouts the names are at 0 and 1, the gap at 2 and
            // the command at 3. Without layouts the gap is left out and the command is at 0.
            if (!entries.empty()) {
                entries.emplace_back();
            }
            entries.emplace_back(L"レイアウトを作成");
            return entries;
        });
    list->registerShortcuts(top, L"レイアウト");
}

void DisplayMenu::appendPanels(Window::WindowMenu& top)
{
    auto* windows = windowService();
    // Copies of the registrations, so sorting leaves the dock's registry as it is. Entries without
    // a client are dropped because the loops below dereference panel.client unchecked.
    std::vector<Window::DockState::Registration> panels;
    if (windows != nullptr) {
        for (const auto& entry : windows->dock.registry) {
            if (entry.client != nullptr) {
                panels.push_back(entry);
            }
        }
    }
    // The stable sort keeps panels of equal order in registry sequence.
    std::stable_sort(panels.begin(), panels.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    // The callback captures the registration name, not the client pointer, and looks the client up
    // at the click; a name that is no longer found makes the click do nothing.
    const auto toggle = [](const std::wstring& name) {
        return [name] {
            auto* service = windowService();
            if (Window::WindowClient* client = panelNamed(name); service != nullptr && client != nullptr) {
                service->togglePanel(client);
            }
        };
    };
    const auto shown = [](const std::wstring& name) {
        return [name] {
            const Window::WindowClient* client = panelNamed(name);
            return client != nullptr && !client->isHidden();
        };
    };
    std::vector<Window::DockState::Registration> explorers;
    for (const auto& panel : panels) {
        // With start position 0, rfind can match at the beginning alone, so this is a prefix test:
        // "Window.explorer.2" would go to the submenu, "Window.preview" stays in the top menu.
        if (panel.client->sectionName.rfind("Window.explorer", 0) == 0) {
            explorers.push_back(panel);
            continue;
        }
        top.insertItem(panel.client->getTitle(), toggle(panel.name))
            .setCheckCondition(shown(panel.name))
            .registerShortcut(0);
    }
    Window::WindowMenu explorerMenu = top.createSubMenu(L"メディアエクスプローラー");
    for (const auto& panel : explorers) {
        Window::WindowMenu::Item item = explorerMenu.insertItem(panel.client->getTitle(), toggle(panel.name));
        item.setCheckCondition(shown(panel.name));
        const std::wstring name = panel.name;
        // The caption given to insertItem is the title at build time; this provider answers with
        // the title the panel has when it is asked. It comes after the insert because its key is
        // the new item's command id.
        item.manager->textProviders.emplace(item.commandId, [name] {
            const Window::WindowClient* client = panelNamed(name);
            return client != nullptr ? client->getTitle() : std::wstring();
        });
        item.registerShortcut(0);
    }
}

void DisplayMenu::appendZoom(Window::WindowMenu& top)
{
    Window::WindowMenu preview = top.createSubMenu(L"プレビュー編集の拡大表示");
    // Stays empty when the setting service, the "Config" section or the "PreviewZoom" key is
    // missing; the submenu then holds no preset zooms, just the two step commands.
    std::string zoomList;
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        if (const auto* config = settings->system.findSectionMap("Config")) {
            if (const auto found = config->find("PreviewZoom"); found != config->end()) {
                zoomList = found->second.text;
            }
        }
    }
    for (const std::int32_t zoom : parsePreviewZoomList(zoomList)) {
        wchar_t caption[32];
        // Zero means fitting the frame into the panel, so it gets a word instead of "0%". Other
        // values are positive 32-bit numbers, at most ten digits and a percent sign, which the 32
        // characters hold.
        if (zoom == 0) {
            std::swprintf(caption, 32, L"WindowSize");
        } else {
            std::swprintf(caption, 32, L"%d%%", zoom);
        }
        // The hook is read at the click instead of being captured, so one that is filled or
        // swapped after the menu was built still takes effect.
        preview.insertItem(caption, [zoom] {
            if (const auto& set = hooks().setPreviewZoom) {
                set(zoom);
            }
        });
    }
    preview.insertSeparator();
    preview.insertItem(L"ズームイン", [] { zoomPreview(true); }).registerShortcut(0x006B);
    preview.insertItem(L"ズームアウト", [] { zoomPreview(false); }).registerShortcut(0x006D);

    Window::WindowMenu timeline = top.createSubMenu(L"レイヤー編集の拡大表示");
    timeline.insertItem(L"ズームイン(レイヤー)", [] { zoomTimeline(1); }).registerShortcut(0x00DE);
    timeline.insertItem(L"ズームアウト(レイヤー)", [] { zoomTimeline(-1); }).registerShortcut(0x00DC);
    timeline.insertSeparator();
    const auto stepHeight = [](std::int32_t steps) {
        return [steps] {
            if (const auto& step = hooks().stepLayerHeight) {
                step(steps);
            }
        };
    };
    timeline.insertItem(L"レイヤーの縦幅を大きく", stepHeight(1)).registerShortcut(kCtrl | 0x00DE);
    timeline.insertItem(L"レイヤーの縦幅を小さく", stepHeight(-1)).registerShortcut(kCtrl | 0x00DC);
}

void DisplayMenu::appendViewSwitches(Window::WindowMenu& top)
{
    // Pairs the function that reads a switch with the one that stores it. Plain function pointers
    // are enough as long as the lambdas in the table capture nothing; a capturing one would not
    // convert.
    struct Switch {
        const wchar_t* caption;
        bool (*state)();
        void (*set)(bool enable);
    };
    static constexpr Switch kSwitches[] = {
        {L"グリッド(BPM)の表示", [] { return hookState(hooks().isTimelineTempoGrid); },
         &Edit::EditCommand::setTempoGrid},
        {L"グリッド(XY軸)の表示", [] { return videoSetting(&Render::RenderVideoWorker::gridXY); },
         &Edit::EditCommand::setGridXY},
        {L"グリッド(カメラ制御)の表示", [] { return videoSetting(&Render::RenderVideoWorker::cameraGrid); },
         &Edit::EditCommand::setCameraGrid},
        {L"音声波形の表示", [] { return hookState(hooks().isTimelineWaveform); }, &Edit::EditCommand::setWaveform},
        {L"編集視点(カメラ制御)表示", [] { return videoSetting(&Render::RenderVideoWorker::cameraFreeView); },
         &Edit::EditCommand::setCameraFreeView},
        {L"回転アンカーの表示",
         [] {
             auto* edit = System::Singleton<Edit::EditService>::getInstance();
             return edit != nullptr && edit->settings.visibleRotateAnchor != 0;
         },
         &Edit::EditCommand::setVisibleRotateAnchor},
        {L"クリッピングオブジェクトの視覚化",
         [] { return videoSetting(&Render::RenderVideoWorker::visibleClippingObjectValue); },
         &Edit::EditCommand::setVisibleClippingObjectView},
    };
    for (const Switch& entry : kSwitches) {
        // The state is read at the click and its opposite stored, so a change made elsewhere in
        // the meantime counts. The same function drives the check mark, which keeps mark and
        // toggle in agreement.
        top.insertItem(entry.caption, [entry] { entry.set(!entry.state()); })
            .setCheckCondition(entry.state)
            .registerShortcut(0);
    }
    // Kept out of the table because its setter takes no argument and does the switching itself;
    // the player's flag is read here for the check mark alone.
    top.insertItem(L"音量レベルメーターの表示", &Edit::EditCommand::setVisibleLevelMeter)
        .setCheckCondition([] {
            const Render::MoviePlayer* movie = player();
            return movie != nullptr && movie->visibleLevelMeter != 0;
        })
        .registerShortcut(0);
}

void DisplayMenu::appendPlayback(Window::WindowMenu& top)
{
    Window::WindowMenu play = top.createSubMenu(L"プレビュー再生");
    // The first argument becomes returnToStart, the second bufferedLoop. The first two items
    // therefore start playback alike and differ in how they stop it, and the buffered item also
    // stops a playback that is already running.
    play.insertItem(L"プレビュー再生・停止", [] { togglePlayback(true, false); }).registerShortcut(kSpace);
    play.insertItem(L"プレビュー再生・一時停止", [] { togglePlayback(false, false); }).registerShortcut(kCtrl | kSpace);
    play.insertItem(L"再生バッファの最大まで取得して再生", [] { togglePlayback(true, true); })
        .registerShortcut(kCtrl | kShift | kSpace);
    play.insertSeparator();
    play.insertItem(L"シーン再生・停止", [] { toggleScenePlayback(true, false); }).registerShortcut(0);
    play.insertItem(L"シーン再生・一時停止", [] { toggleScenePlayback(false, false); }).registerShortcut(0);
    play.insertItem(L"再生バッファの最大まで取得してシーン再生", [] { toggleScenePlayback(true, true); })
        .registerShortcut(0);
}

// Once the scene branch is taken, the edit preview is not consulted. With priority on and the
// player idle, a shown scene preview gives PlayScene even if the edit preview is shown too, and a
// hidden one lets the edit preview give PlayEdit. With both hidden the answer is Nothing, even
// during playback.
DisplayMenu::PlayAction DisplayMenu::choosePlayback(bool scenePriority, bool sceneShown, bool editShown, bool playing)
{
    if (scenePriority && sceneShown) {
        return chooseScenePlayback(true, playing);
    }
    if (!editShown) {
        return PlayAction::Nothing;
    }
    return playing ? PlayAction::Stop : PlayAction::PlayEdit;
}

// Visibility is tested before the playing state, so this command does not stop a running playback
// while the scene preview is hidden.
DisplayMenu::PlayAction DisplayMenu::chooseScenePlayback(bool sceneShown, bool playing)
{
    if (!sceneShown) {
        return PlayAction::Nothing;
    }
    return playing ? PlayAction::Stop : PlayAction::PlayScene;
}

void DisplayMenu::togglePlayback(bool returnToStart, bool bufferedLoop)
{
    const Render::MoviePlayer* movie = player();
    if (movie == nullptr) {
        return;
    }
    const auto& priority = hooks().scenePlaybackPriority;
    // Without the edit preview its setting keeps its default, on.
    const bool scenePriority = !priority || priority();
    runPlayAction(choosePlayback(scenePriority, scenePreviewShown(), editPreviewShown(), movie->isPlaying()),
                  returnToStart, bufferedLoop);
}

void DisplayMenu::toggleScenePlayback(bool returnToStart, bool bufferedLoop)
{
    const Render::MoviePlayer* movie = player();
    if (movie == nullptr) {
        return;
    }
    runPlayAction(chooseScenePlayback(scenePreviewShown(), movie->isPlaying()), returnToStart, bufferedLoop);
}

// Keeps the order and the duplicates of the text. For "50,100" the first comma is at 2, so the
// first piece is characters 0 and 1; start moves to 3, no further comma is found, and "100" is the
// last piece.
std::vector<std::int32_t> DisplayMenu::parsePreviewZoomList(const std::string& text)
{
    std::vector<std::int32_t> list;
    if (text.empty()) {
        return list;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        int value = -1;
        if (!System::IniFile::readInt(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                                   : comma - start),
                                      value)) {
            // Drops the piece even if the failed read left something in value.
            value = -1;
        }
        if (value >= 0) {
            list.push_back(value);
        }
        if (comma == std::string::npos) {
            return list;
        }
        // After a trailing comma start equals text.size(), which substr accepts: it yields an
        // empty piece instead of throwing.
        start = comma + 1;
    }
}

// From 100 a step gives 110 or 90; from 4000 a step in gives 4400, clamped back to 4000. The lower
// bound also keeps small zooms from sticking: 4 × 1.1 would round back to 4, but the clamp lifts
// it to 10, and from there a step in reaches 11.
std::int32_t DisplayMenu::stepPreviewZoom(std::int32_t zoom, bool zoomIn)
{
    const float scaled = static_cast<float>(zoom) * (zoomIn ? 1.1f : 0.9f);
    const long rounded = std::lround(scaled);
    return static_cast<std::int32_t>(std::clamp<long>(rounded, 10, 4000));
}

void DisplayMenu::zoomPreview(bool zoomIn)
{
    const auto& hook = hooks();
    if (!hook.getPreviewZoom || !hook.setPreviewZoom) {
        return;
    }
    std::int32_t zoom = hook.getPreviewZoom();
    // Zero is the fitting mode, not a size, and stepping from it would end at the lower clamp of
    // 10. With a fitted zoom of 80, a step in stores 88 and so leaves the fitting mode.
    if (zoom == 0 && hook.getPreviewFitZoom) {
        zoom = hook.getPreviewFitZoom();
    }
    hook.setPreviewZoom(stepPreviewZoom(zoom, zoomIn));
}

void DisplayMenu::zoomTimeline(std::int32_t steps)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return;
    }
    Edit::Scene& scene = *edit->getCurrentScene();
    const std::int32_t zoom = scene.view.zoom.getStepZoom(steps).getValue();
    // The hook receives the finished zoom value, not the step count, and is left to apply it;
    // without a hook the value goes straight into the scene's view.
    if (const auto& set = hooks().setTimelineZoom) {
        set(zoom);
    } else {
        scene.view.zoom.setValue(zoom);
    }
}

}  // namespace Menu
