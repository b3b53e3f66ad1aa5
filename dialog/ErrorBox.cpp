/*
 * Shows error, warning and exception boxes, and lets other threads ask for them. The show
 * functions build a request and run it at once through showInBoxFrame, with the error forms
 * logging their text first, except for the plain showErrorBox. The post functions show nothing
 * themselves: they turn the exception or the format into finished text on the calling thread and
 * hand it to the event queue.
 */
#include "dialog/ErrorBox.h"

#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <stdexcept>

#include "core/EventService.h"
#include "core/FileError.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "dialog/MessageBoxFrame.h"
#include "platform/ui/MessageBox.h"

namespace Dialog {

namespace {

// The common end of the error boxes: it neither logs nor translates, so callers do both before
// they get here.
int showErrorBoxW(const std::wstring& text, const std::wstring& caption)
{
    Platform::Ui::MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = Platform::Ui::MessageBoxIcon::Error;
    request.buttons = Platform::Ui::MessageBoxButtons::Ok;
    return showInBoxFrame(request);
}

// Logs the formatted text as it is and shows it translated.
void showFormattedError(const std::wstring& text)
{
    // The text goes in as an argument and not as the format, so percent signs in it are not read
    // as conversions.
    System::Log::errorW("Dialog::showError", L"show error dialog.\n%s", text.c_str());
    showErrorBoxW(Translate::TranslateService::translateMessage(text), System::toWideAnsi(kApplicationCaption));
}

}  // namespace

int showErrorBox(const std::string& text, const std::string& caption)
{
    return showErrorBoxW(System::toWideAnsi(text), System::toWideAnsi(caption));
}

bool showConfirm(const std::wstring& text, bool okDefault)
{
    Platform::Ui::MessageBoxRequest request;
    request.text = Translate::TranslateService::translateMessage(text);
    request.caption = System::toWideAnsi(kApplicationCaption);
    request.icon = Platform::Ui::MessageBoxIcon::Warning;
    request.buttons = Platform::Ui::MessageBoxButtons::OkCancel;
    request.defaultButton = okDefault ? Platform::Ui::kResultOk : Platform::Ui::kResultCancel;
    // Closing the box in a way that gives another result than OK counts as a refusal.
    return showInBoxFrame(request) == Platform::Ui::kResultOk;
}

// The logged text is the shown one, notice included. Neither is looked up in the translation
// table.
void showException(const std::exception& error)
{
    const std::wstring text =
        System::toWideAnsi(error.what()) + L"\n\nプロジェクトをバックアップしてアプリケーションを終了します";
    System::Log::errorW("Dialog::showException", L"show exception dialog.\n%s", text.c_str());
    showErrorBoxW(text, System::toWideAnsi(kExceptionCaption));
}

// The log gets the raw what() text, while the box shows what describeError makes of the exception,
// so the two can differ.
void showExceptionBox(const std::exception& error)
{
    System::Log::error("Dialog::showException", "show exception dialog.\n%s", error.what());
    showErrorBoxW(System::describeError(error), System::toWideAnsi(kExceptionCaption));
}

// Formats once, so that the log and the box get the same text. Unlike the wide form, it shows the
// text untranslated and returns the box's result.
int showError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = System::vformatNarrow(format, args);
    va_end(args);
    System::Log::error("Dialog::showError", "show error dialog.\n%s", text.c_str());
    return showErrorBox(text, kApplicationCaption);
}

void showError(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = System::vformatWide(format, args);
    va_end(args);
    showFormattedError(text);
}

// Only text is queued, because the exception may be gone by the time the interface thread gets to
// it.
bool postException(const std::exception& error)
{
    // The queue owns the copy from here and frees it also when the post fails.
    // A file error goes as the text its box shows; the type does not cross the queue.
    return Event::postEventCommand(Event::EventCommandType::ShowException, 0,
                                   std::make_unique<Event::Payload<std::string>>(
                                       System::toNarrowAnsi(System::describeError(error))));
}

// The formatting is done here, before returning, because the variable arguments and the strings
// they point to are only good during this call.
bool postError(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    auto text = std::make_unique<Event::Payload<std::wstring>>(System::vformatWide(format, args));
    va_end(args);
    return Event::postEventCommand(Event::EventCommandType::ShowError, 0, std::move(text));
}

}  // namespace Dialog
