#include "dialog/ErrorBox.h"

#include <cstdlib>
#include <cwchar>

#include "core/Singleton.h"
#include "platform/ui/MessageBox.h"
#include "window/WindowService.h"

namespace Dialog {

namespace {

std::wstring widen(const std::string& text)
{
    std::wstring out;
    std::mbstate_t state{};
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, p, static_cast<std::size_t>(end - p), &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            out.push_back(L'?');
            ++p;
            state = {};
            continue;
        }
        out.push_back(c);
        p += n == 0 ? 1 : n;
    }
    return out;
}

Platform::Ui::Window* ownerWindow()
{
    auto* windows = System::Singleton<Window::WindowService>::getInstance();
    return windows ? windows->getMainWindow() : nullptr;
}

}  // namespace

int showErrorBox(const std::string& text, const std::string& caption)
{
    Platform::Ui::MessageBoxRequest request;
    request.text = widen(text);
    request.caption = widen(caption);
    request.icon = Platform::Ui::MessageBoxIcon::Error;
    request.buttons = Platform::Ui::MessageBoxButtons::Ok;
    request.owner = ownerWindow();
    return Platform::Ui::showMessageBox(request);
}

void showException(const std::exception& error)
{
    Platform::Ui::MessageBoxRequest request;
    request.text = widen(error.what()) + L"\n\nプロジェクトをバックアップしてアプリケーションを終了します";
    request.caption = widen(kExceptionCaption);
    request.icon = Platform::Ui::MessageBoxIcon::Error;
    request.owner = ownerWindow();
    Platform::Ui::showMessageBox(request);
}

}  // namespace Dialog
