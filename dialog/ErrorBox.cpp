#include "dialog/ErrorBox.h"

#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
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

// The one error box: caption and icon, over the main window while it exists.
int showErrorBoxW(const std::wstring& text, const std::wstring& caption)
{
    Platform::Ui::MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = Platform::Ui::MessageBoxIcon::Error;
    request.buttons = Platform::Ui::MessageBoxButtons::Ok;
    request.owner = ownerWindow();
    return Platform::Ui::showMessageBox(request);
}

// Logs the formatted text as it is and shows it translated.
void showFormattedError(const std::wstring& text)
{
    System::Log::errorW("Dialog::showError", L"show error dialog.\n%s", text.c_str());
    showErrorBoxW(Translate::TranslateService::translateMessage(text), widen(kApplicationCaption));
}

}  // namespace

int showErrorBox(const std::string& text, const std::string& caption)
{
    return showErrorBoxW(widen(text), widen(caption));
}

void showException(const std::exception& error)
{
    showErrorBoxW(widen(error.what()) + L"\n\nプロジェクトをバックアップしてアプリケーションを終了します",
                  widen(kExceptionCaption));
}

void showError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = System::vformatNarrow(format, args);
    va_end(args);
    showFormattedError(widen(text));
}

void showError(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = System::vformatWide(format, args);
    va_end(args);
    showFormattedError(text);
}

void postException(const std::exception& error)
{
    auto* copy = new std::runtime_error(error.what());
    Event::postEventCommand(Event::EventCommandType::ShowException, reinterpret_cast<std::intptr_t>(copy));
}

void postStatusMessage(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    auto* text = new std::wstring(System::vformatWide(format, args));
    va_end(args);
    Event::postEventCommand(Event::EventCommandType::ShowError, reinterpret_cast<std::intptr_t>(text));
}

}  // namespace Dialog
