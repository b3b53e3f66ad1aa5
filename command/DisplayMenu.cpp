#include "command/DisplayMenu.h"

#include "core/Singleton.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "window/WindowClient.h"
#include "window/WindowMenuManager.h"
#include "window/WindowService.h"

namespace Menu {

namespace {

constexpr std::int32_t kSpace = 0x0020;
constexpr std::int32_t kCtrl = 0x4000;
constexpr std::int32_t kShift = 0x2000;

bool editPreviewShown()
{
    auto* windows = System::Singleton<Window::WindowService>::getInstance();
    if (windows == nullptr) {
        return false;
    }
    for (const Window::WindowClient* client : windows->dock.registeredClients()) {
        if (client->sectionName == "Window.preview") {
            return !client->isHidden();
        }
    }
    return false;
}

}  // namespace

DisplayMenu::DisplayMenu() : MenuBase(2) {}
DisplayMenu::~DisplayMenu() = default;

void DisplayMenu::createMenu()
{
    Window::WindowMenu* top = getMenu();
    if (top == nullptr) {
        return;
    }
    Window::WindowMenu play = top->createSubMenu(L"プレビュー再生");
    play.insertItem(L"プレビュー再生・停止", [] { togglePlayback(true, false); }).registerShortcut(kSpace);
    play.insertItem(L"プレビュー再生・一時停止", [] { togglePlayback(false, false); }).registerShortcut(kCtrl | kSpace);
    play.insertItem(L"再生バッファの最大まで取得して再生", [] { togglePlayback(true, true); })
        .registerShortcut(kCtrl | kShift | kSpace);
}

void DisplayMenu::togglePlayback(bool returnToStart, bool bufferedLoop)
{
    auto* render = System::Singleton<Render::RenderService>::getInstance();
    if (render == nullptr || !editPreviewShown()) {
        return;
    }
    Render::MoviePlayer& player = render->getPlayer();
    if (player.isPlaying()) {
        player.stop(returnToStart);
    } else {
        player.play(static_cast<std::int32_t>(Render::RenderTaskType::EditPlayback), bufferedLoop);
    }
}

}  // namespace Menu
