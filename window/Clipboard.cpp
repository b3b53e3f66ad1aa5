#include "window/Clipboard.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/Version.h"
#include "media/ImageBuffer.h"
#include "platform/os/ErrorCode.h"
#include "platform/ui/SystemClipboard.h"
#include "platform/ui/MessageBox.h"
#include "window/ModalWindowScope.h"

namespace System {

namespace {

// What the desktop answers when no session can hold the clipboard.
constexpr std::uint32_t kErrorClipboardNotOpen = 1418;

// The error box of a failed put: logged as the exception box logs, shown over no owner.
bool reportFailure(const std::exception& error)
{
    Log::error("Dialog::showException", "show exception dialog.\n%s", error.what());
    Platform::Ui::MessageBoxRequest request;
    request.text = System::toWideAnsi(error.what());
    request.caption = System::toWideAnsi(Version::kExceptionCaption);
    request.icon = Platform::Ui::MessageBoxIcon::Error;
    const Window::ModalWindowScope modal;
    Platform::Ui::showMessageBox(request);
    return false;
}

std::runtime_error failure(const char* call, const char* place)
{
    Platform::Os::setLastError(kErrorClipboardNotOpen);
    return makeLastErrorException(call, place);
}

}  // namespace

Clipboard::Clipboard()
{
    if (!Platform::Ui::clipboardAvailable()) {
        throw failure("OpenClipboard", "System::Clipboard::Clipboard");
    }
}

bool Clipboard::getText(std::wstring& text)
{
    try {
        Clipboard open;
        return Platform::Ui::getClipboardText(text);
    } catch (const std::exception&) {
        // Logged when it was built; reading shows no box.
        return false;
    }
}

bool Clipboard::setText(const std::wstring& text)
{
    try {
        Clipboard open;
        if (!Platform::Ui::setClipboardText(text)) {
            throw failure("SetClipboardData", "System::Clipboard::setText");
        }
        return true;
    } catch (const std::exception& error) {
        return reportFailure(error);
    }
}

bool Clipboard::setImage(const Media::ImageBuffer& image)
{
    // convertTo writes rows under this header only for these two formats; anything
    // else would publish memory nobody wrote.
    if (image.format != 87 && image.format != 88) {
        Log::warn("System::Clipboard::setImage", "clipboard image format not supported. dxgi format = %d",
                  static_cast<int>(image.format));
        return false;
    }
    try {
        Clipboard open;
        Media::BitmapInfoHeader header;
        Media::ImageBuffer::getBitmapInfoHeader(header, image.format, image.width, image.height);
        std::vector<std::uint8_t> rows(header.biSizeImage);
        image.convertTo(header, rows.data());
        const std::uint32_t rowBytes = header.biHeight > 0 ? header.biSizeImage / header.biHeight : 0;
        if (!Platform::Ui::setClipboardImage(header.biWidth, header.biHeight, header.biBitCount, rows.data(),
                                             rowBytes)) {
            throw failure("SetClipboardData", "System::Clipboard::setImage");
        }
        return true;
    } catch (const std::exception& error) {
        return reportFailure(error);
    }
}

}  // namespace System
