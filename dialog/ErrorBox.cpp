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
#include "window/ModalWindowScope.h"
#include "window/WindowService.h"

namespace Dialog {

namespace {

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
    const Window::ModalWindowScope modal;
    return Platform::Ui::showMessageBox(request);
}

// Logs the formatted text as it is and shows it translated.
void showFormattedError(const std::wstring& text)
{
    System::Log::errorW("Dialog::showError", L"show error dialog.\n%s", text.c_str());
    showErrorBoxW(Translate::TranslateService::translateMessage(text), System::toWideAnsi(kApplicationCaption));
}

}  // namespace

int showErrorBox(const std::string& text, const std::string& caption)
{
    return showErrorBoxW(System::toWideAnsi(text), System::toWideAnsi(caption));
}

void showException(const std::exception& error)
{
    showErrorBoxW(System::toWideAnsi(error.what()) + L"\n\nプロジェクトをバックアップしてアプリケーションを終了します",
                  System::toWideAnsi(kExceptionCaption));
}

void showError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = System::vformatNarrow(format, args);
    va_end(args);
    showFormattedError(System::toWideAnsi(text));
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
    Event::postEventCommand(Event::EventCommandType::ShowException, 0,
                            std::make_unique<Event::Payload<std::string>>(error.what()));
}

void postStatusMessage(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    auto text = std::make_unique<Event::Payload<std::wstring>>(System::vformatWide(format, args));
    va_end(args);
    Event::postEventCommand(Event::EventCommandType::ShowError, 0, std::move(text));
}

}  // namespace Dialog
