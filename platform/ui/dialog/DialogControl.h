#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/MessageBox.h"

class QDialog;
class QEvent;
class QObject;
class QPainter;
class QWidget;

namespace Platform::Ui {

// Style bits of the controls, with the numbers of the desktop the dialogs were
// designed for, so that item kinds read as their layouts were written.
inline constexpr std::uint32_t kWsBorder = 0x00800000;
inline constexpr std::uint32_t kWsTabStop = 0x00010000;
inline constexpr std::uint32_t kEsMultiLine = 0x0004;
inline constexpr std::uint32_t kEsAutoVScroll = 0x0040;
inline constexpr std::uint32_t kEsAutoHScroll = 0x0080;
inline constexpr std::uint32_t kEsReadOnly = 0x0800;
inline constexpr std::uint32_t kEsNumber = 0x2000;
inline constexpr std::uint32_t kCbsDropDown = 0x0002;
inline constexpr std::uint32_t kCbsDropDownList = 0x0003;
inline constexpr std::uint32_t kCbsAutoHScroll = 0x0040;
inline constexpr std::uint32_t kBsAutoCheckBox = 0x0003;
inline constexpr std::uint32_t kBsVCenter = 0x0C00;
inline constexpr std::uint32_t kSsIcon = 0x0003;
inline constexpr std::uint32_t kSsOwnerDraw = 0x000D;
inline constexpr std::uint32_t kSsEtchedHorz = 0x0010;
inline constexpr std::uint32_t kSsTypeMask = 0x001F;
inline constexpr std::uint32_t kSsRealSizeControl = 0x0040;
inline constexpr std::uint32_t kSsCenterImage = 0x0200;

// Messages of dialogs and their controls, by the same numbers.
enum DialogMessageId : std::uint32_t {
    kWmDestroy = 0x0002,
    kWmSetFocus = 0x0007,
    kWmKillFocus = 0x0008,
    kWmDrawItem = 0x002B,
    kWmNotify = 0x004E,
    kWmContextMenu = 0x007B,
    kWmKeyDown = 0x0100,
    kWmKeyUp = 0x0101,
    kWmChar = 0x0102,
    kWmSysKeyDown = 0x0104,
    kWmSysKeyUp = 0x0105,
    kWmInitDialog = 0x0110,
    kWmCommand = 0x0111,
    kWmMouseMove = 0x0200,
    kWmLButtonDown = 0x0201,
    kWmLButtonUp = 0x0202,
    kWmRButtonDown = 0x0204,
    kWmRButtonUp = 0x0205,
    kWmMouseWheel = 0x020A,
};

// Notification codes a control sends with the command message.
enum ControlNotification : int {
    kBnClicked = 0,
    kCbnSelChange = 1,
    kCbnDropDown = 7,
    kEnSetFocus = 0x0100,
    kEnKillFocus = 0x0200,
    kEnChange = 0x0300,
    kEnUpdate = 0x0400,
};

// One message to a dialog or a control.
struct DialogMessage {
    std::uint32_t message = 0;
    // Command: the control's or command's id and the notification code.
    int id = 0;
    int code = 0;
    // Command, draw item: the control that sends it.
    QWidget* control = nullptr;
    // Key messages: the virtual key. Wheel: the delta, positive away from the user.
    int key = 0;
    int delta = 0;
    // Draw item: where to paint the control, in its own pixels.
    QPainter* painter = nullptr;
    int width = 0;
    int height = 0;
};

// The font dialogs set on their controls: family, pixel height (0 keeps the
// toolkit's default) and weight.
struct DialogFontSpec {
    std::wstring family;
    int pixelHeight = 0;
    int weight = 400;
};

// Makes a control of a dialog class ("Edit", "ComboBox", "Button", "Static")
// with the given style bits, shows it at the rectangle and gives it the font.
// Its notifications come to the dialog's procedure as command messages with
// the id; an owner-drawn static asks it to paint with draw-item messages.
// Null for an unknown class.
QWidget* createDialogControl(QWidget* parent, const std::wstring& className, std::uint32_t style,
                             const std::wstring& text, int id, int x, int y, int width, int height,
                             const DialogFontSpec& font);
void setControlFont(QWidget* control, const DialogFontSpec& font);
// The id the control was made with; 0 for none.
int controlId(const QWidget* control);
void setControlId(QWidget* control, int id);

// The text of an edit, a combo box or a static; empty for other controls.
std::wstring controlText(const QWidget* control);
void setControlText(QWidget* control, const std::wstring& text);
// A cue banner that also shows while the control has the focus.
void setCueBanner(QWidget* control, const std::wstring& text);
// Switches the input method off for the control: typing is always direct.
void disableInputMethod(QWidget* control);
void enableControl(QWidget* control, bool enabled);

// Check boxes.
bool isChecked(const QWidget* control);
void setChecked(QWidget* control, bool checked);

// Combo boxes: the choices, the selection (-1 none).
void addChoice(QWidget* control, const std::wstring& text);
void clearChoices(QWidget* control);
int currentChoice(const QWidget* control);
void setCurrentChoice(QWidget* control, int index);

// Multi-line edits: empties the selection; scrolls by lines (positive down).
void clearSelection(QWidget* control);
void scrollLines(QWidget* control, int lines);
// A static showing one of the boxes' icons at a square size.
void setStaticIcon(QWidget* control, MessageBoxIcon icon, int size);

// The control's rectangle on the desktop.
struct ControlRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
ControlRect controlScreenRect(const QWidget* control);

// Takes the keyboard focus from whatever control of the dialog holds it.
void removeFocus(QWidget* control);
// Lets a control paint again, through its dialog's draw-item message for an owner-drawn one.
void repaintControl(QWidget* control);

// Watches one widget and passes its events, as messages, to a callable that
// says whether it consumed them. Destruction comes as the destroy message.
class ControlMessageFilter {
public:
    using Callback = std::function<bool(const DialogMessage& message)>;

    ControlMessageFilter(QWidget* widget, Callback callback);
    ~ControlMessageFilter();
    ControlMessageFilter(const ControlMessageFilter&) = delete;
    ControlMessageFilter& operator=(const ControlMessageFilter&) = delete;

    QWidget* widget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The message one toolkit event of a control stands for; 0 in `message` for
// an event that has none.
DialogMessage translateControlEvent(const QEvent& event);

}  // namespace Platform::Ui
