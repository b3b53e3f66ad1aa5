#pragma once

#include <string>

namespace Media {
class ImageBuffer;
}

namespace System {

// Text and images between the editor and the desktop clipboard. Interface thread only.
class Clipboard {
public:
    // False, leaving `text` alone, when the clipboard holds no text.
    static bool getText(std::wstring& text);
    static bool setText(const std::wstring& text);
    // Images of format 87 (32-bit) and 88 (24-bit) only, as a device-independent bitmap.
    static bool setImage(const Media::ImageBuffer& image);

private:
    // Opening fails while there is no desktop session to hold the clipboard.
    Clipboard();
};

}  // namespace System
