#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Ui {

class Window;

// The messages the interface's window procedures take. The numbers are those
// of the desktop the program was designed for, so that ranges (all keyboard
// messages, all mouse messages) read the same everywhere.
enum class MessageType : std::uint32_t {
    None = 0,
    Destroy = 0x0002,
    Size = 0x0005,
    Activate = 0x0006,
    KillFocus = 0x0008,
    Paint = 0x000F,
    Close = 0x0010,
    WindowPosChanged = 0x0047,
    ContextMenu = 0x007B,
    NcMouseMove = 0x00A0,
    KeyDown = 0x0100,
    KeyUp = 0x0101,
    Char = 0x0102,
    SysKeyDown = 0x0104,
    SysKeyUp = 0x0105,
    SysChar = 0x0106,
    ImeStartComposition = 0x010D,
    ImeComposition = 0x010F,
    Command = 0x0111,
    InitMenuPopup = 0x0117,
    MouseMove = 0x0200,
    LButtonDown = 0x0201,
    LButtonUp = 0x0202,
    RButtonDown = 0x0204,
    RButtonUp = 0x0205,
    MButtonDown = 0x0207,
    MButtonUp = 0x0208,
    MouseWheel = 0x020A,
    CaptureChanged = 0x0215,
    MouseHover = 0x02A1,
    MouseLeave = 0x02A3,
    DragOver = 0x0401,
    Drop = 0x0402,
    DragLeave = 0x0403,
};

// Files dragged over or dropped on a window. The drop handler of the window
// that receives them owns it and lends it to the handlers by reference.
struct DropData {
    std::vector<std::wstring> files;
    int screenX = 0;
    int screenY = 0;
    bool accepted = false;
};

// Held keys and buttons at the time of a message.
enum KeyStateFlag : std::uint32_t {
    KeyStateLButton = 0x0001,
    KeyStateRButton = 0x0002,
    KeyStateShift = 0x0004,
    KeyStateControl = 0x0008,
    KeyStateMButton = 0x0010,
    KeyStateAlt = 0x0020,
};

// One translated message. Positions are device pixels in the window's client
// area (the wheel's and a drop's too), except where a field says screen.
struct Message {
    MessageType type = MessageType::None;
    int x = 0;
    int y = 0;
    // Virtual-key code of key messages; menu command id of Command.
    int key = 0;
    // A key-down of a held key (auto-repeat).
    bool repeat = false;
    // Milliseconds of the event's own clock; 0 when the event carries none.
    std::uint64_t timestamp = 0;
    // Wheel delta; positive away from the user.
    int delta = 0;
    std::uint32_t keyState = 0;
    // Char: one code point; ImeComposition: the finished string.
    char32_t character = 0;
    std::wstring text;
    // Activate: true when activated, false when deactivated. Size: minimised.
    bool flag = false;
    // WindowPosChanged: maximised; the new position or size changed.
    bool maximized = false;
    bool moved = false;
    bool sized = false;
    int width = 0;
    int height = 0;
    // Drag over and drop only: the receiving window's own drop record.
    DropData* drop = nullptr;
};

inline bool isKeyboardMessage(MessageType type)
{
    const auto value = static_cast<std::uint32_t>(type);
    return value >= 0x0100 && value <= 0x0109;
}

inline bool isMouseMessage(MessageType type)
{
    const auto value = static_cast<std::uint32_t>(type);
    return value >= 0x0200 && value <= 0x020E;
}

inline bool isDropMessage(MessageType type)
{
    const auto value = static_cast<std::uint32_t>(type);
    return value >= 0x0401 && value <= 0x0403;
}

}  // namespace Platform::Ui
