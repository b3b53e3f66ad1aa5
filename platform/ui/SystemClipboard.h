#pragma once

#include <cstdint>
#include <string>

namespace Platform::Ui {

// The desktop clipboard; each call fails (false) while no application object exists.
bool clipboardAvailable();
// False, leaving `text` alone, when the clipboard holds no text.
bool getClipboardText(std::wstring& text);
bool setClipboardText(const std::wstring& text);
// Rows of a device-independent bitmap, bottom row first, `rowBytes` apart:
// 32-bit B, G, R, A (straight alpha) or 24-bit B, G, R. Offered as a picture.
bool setClipboardImage(std::int32_t width, std::int32_t height, std::int32_t bitCount, const void* rows,
                       std::uint32_t rowBytes);

}  // namespace Platform::Ui
