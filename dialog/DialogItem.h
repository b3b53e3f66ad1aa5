#pragma once

#include <cstdint>
#include <functional>

#include "dialog/Subclass.h"
#include "platform/ui/dialog/DialogControl.h"

class QWidget;

namespace Dialog {

// A message hook of an item: true consumes the message.
using MessageHook = std::function<bool(QWidget* window, const Platform::Ui::DialogMessage& message)>;

// One row of a dialog built from items: it makes its controls inside the
// rectangle the builder gives it, checks and stores its value on OK, and
// refuses with a tooltip under its control.
class DialogItem {
public:
    DialogItem() = default;
    virtual ~DialogItem();
    DialogItem(const DialogItem&) = delete;
    DialogItem& operator=(const DialogItem&) = delete;

    // Not owned; null or empty for none.
    const wchar_t* label = nullptr;
    // Minimum width of the input area, from measure.
    std::int32_t width = 0;
    // 0: one row, filled in by the layout.
    std::int32_t height = 0;
    // The main control while the dialog runs.
    QWidget* hwnd = nullptr;
    ::Window::Subclass subclass;
    bool enabled = true;
    MessageHook messageHook;

    virtual void create(QWidget* parent, int x, int y, int w, int h);
    // False refuses; the item has shown why.
    virtual bool submit();
    virtual void update();
    virtual bool notify(const Platform::Ui::DialogMessage& message);
    // The font stands for the dialog's device context.
    virtual void measure(const Platform::Ui::DialogFontSpec& font);

    // Makes a control with the text translated through the "Dialog" table and the dialogs' normal font.
    static QWidget* createControl(QWidget* parent, const wchar_t* className, std::uint32_t style, const wchar_t* text,
                                  int id, int x, int y, int w, int h);

protected:
    // Puts the message hook in front of the control when one is set.
    void hook(QWidget* control);
};

// The dialogs' fonts, from the style font "Control".
Platform::Ui::DialogFontSpec dialogFont(bool bold = false);
// A text through the "Dialog" table while a language is active.
std::wstring translateDialogText(const wchar_t* text);
// Refusal tooltips: one pixel below the control, for three seconds.
void showRequiredToolTip(QWidget* control);
// A typed text into an item's value: empty is accepted as "" unless required,
// which shows the refusal below the control.
bool acceptTypedText(const std::wstring& typed, std::wstring& text, bool required, QWidget* control);
void showInvalidToolTip(QWidget* control);
// One text, translated through the "Message" table.
void showMessageBelow(QWidget* control, const wchar_t* text);
// A caption through the "Message" table, a space and a text.
void showToolTipBelow(QWidget* control, const std::wstring& caption, const std::wstring& text);

// The range readers of the numeric items. The parsed number is stored also
// when it is out of range; a failure shows the range below the control.
bool readIntegerInRange(QWidget* control, std::int32_t& out, std::int32_t min, std::int32_t max);
bool readNumberInRange(QWidget* control, double& out, double min, double max);
// The parsing alone: leading digits of a decimal integer, or the longest number prefix.
bool parseIntegerPrefix(const std::wstring& text, std::int32_t& out);
bool parseNumberPrefix(const std::wstring& text, double& out);

}  // namespace Dialog
