#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/os/ErrorCode.h"
#include "platform/ui/Screen.h"

class QListWidget;

namespace Platform::Ui {

class ListPopupWidget;

// The program's one drop-down list: a list of text rows in a popup window. A press outside
// it closes it and goes nowhere else (the toolkit does not replay it), so while it is open a
// click on the program's windows only closes it.
class ListPopup {
public:
    // Refused with kFail where no widget can be made: without the toolkit's application
    // object or off its thread.
    static Os::HResult create(std::unique_ptr<ListPopup>& popup);
    ~ListPopup();
    ListPopup(const ListPopup&) = delete;
    ListPopup& operator=(const ListPopup&) = delete;

    // The rows' font: a family, a character height in pixels and a weight (400 normal).
    void setFont(const std::wstring& family, int pixelHeight, int weight);
    // Appends a row; returns its index.
    int addString(const std::wstring& text);
    void clear();
    int count() const;
    // Pixel height of one row.
    int itemHeight() const;
    // -1: none.
    int currentRow() const;
    void setCurrentRow(int row);
    int topIndex() const;
    void setTopIndex(int row);
    // The row at a desktop point; -1 when none.
    int rowAt(int screenX, int screenY) const;
    std::wstring text(int row) const;

    void setGeometry(const ScreenRect& rect);
    ScreenRect rect() const;
    // Shows it with the keyboard focus.
    void show();
    void hide();
    bool isVisible() const;
    // The toolkit's list, for tests that send it input.
    QListWidget* listWidget() const;

    // Escape and the arrow keys come here first (virtual-key codes); the list then handles
    // the key itself.
    std::function<void(int key)> onKeyDown;
    // A left press on a row: true keeps the press going to the list, false eats it.
    std::function<bool(bool control)> onLeftPress;
    // The popup closed by itself (a press outside it, the focus gone).
    std::function<void()> onClosed;

private:
    ListPopup();
    ListPopupWidget* list_;
};

}  // namespace Platform::Ui
