#include "window/WindowMenuManager.h"

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "platform/ui/Window.h"

namespace Window {

namespace {

constexpr const wchar_t* kTopMenuNames[WindowMenuManager::kTopMenuCount] = {L"ファイル", L"編集", L"表示", L"設定",
                                                                            L"その他"};

}  // namespace

WindowMenuManager::WindowMenuManager() = default;

void WindowMenuManager::setWindowMenu(Platform::Ui::Window& window)
{
    std::vector<std::wstring> captions;
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    for (const wchar_t* name : kTopMenuNames) {
        captions.emplace_back(translate != nullptr ? translate->translate(name, L"Menu") : name);
    }
    window.setMenuBar(captions);
    menuWindow_ = &window;
}

void WindowMenuManager::enableTopMenus(bool enabled)
{
    if (menuWindow_ == nullptr) {
        return;
    }
    for (int position = 0; position < kTopMenuCount; ++position) {
        menuWindow_->setMenuEnabled(position, enabled);
    }
}

bool WindowMenuManager::runCommand(int id)
{
    const auto found = commands.find(id);
    if (found == commands.end() || !found->second) {
        return false;
    }
    found->second();
    return true;
}

}  // namespace Window
