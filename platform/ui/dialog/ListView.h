#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog/DialogControl.h"

class QWidget;

namespace Platform::Ui {

// A report list of a dialog: one line per row value of the owner, in display
// order. Texts and check marks are asked of the owner whenever a line is
// painted and never kept, so the list cannot change a check by itself. It
// takes no keyboard focus; its mouse input goes to the owner alone.
class ListView {
public:
    struct Listener {
        std::function<std::wstring(std::uintptr_t row, int column)> text;
        std::function<bool(std::uintptr_t row)> checked;
        // Button and move messages (kWmMouseMove, kWmLButtonDown, ...) at a point of the rows' area.
        std::function<void(std::uint32_t message, int x, int y)> mouse;
        std::function<void(int column)> headerClicked;
        // The user scrolls the list (wheel or scroll bar).
        std::function<void()> scrolled;
        // The list went with its dialog: the rows of its lines as it left them.
        std::function<void(const std::vector<std::uintptr_t>& lines)> destroyed;
    };

    struct Hit {
        int line = -1;
        int column = -1;
        bool onCheckBox = false;
    };

    enum class Pointer { Arrow, Hand, Drag };

    // Grid lines and whole-line selection; per-pixel scrolling.
    ListView(QWidget* parent, bool showHeader, bool checkBoxes, Listener listener);
    ~ListView();
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;

    // The list control; null once its dialog destroyed it.
    QWidget* widget() const;
    // Where editors of cells are made.
    QWidget* rowsArea() const;
    void setGeometry(int x, int y, int width, int height);

    void addColumn(const std::wstring& title, int width);
    void insertRow(int line, std::uintptr_t row);
    void removeAllRows();
    int rowCount() const;
    std::uintptr_t row(int line) const;
    void setRow(int line, std::uintptr_t row);
    // -1 when no line shows it.
    int findRow(std::uintptr_t row) const;
    // Reorders the lines by the owner's comparison (negative, zero, positive).
    void sort(const std::function<int(std::uintptr_t a, std::uintptr_t b)>& compare);
    // Asks for the texts and marks of the lines again.
    void updateLine(int line);
    void updateAll();

    Hit hitTest(int x, int y) const;
    int selectedLine() const;
    void selectLine(int line);
    void clearSelection();
    void setDropHighlight(int line, bool highlighted);
    bool isDropHighlighted(int line) const;

    // The first line at the top of the rows' area; -1 without lines.
    int topLine() const;
    // A line's rectangle in the rows' area (the first column for the column -1).
    ControlRect lineRect(int line, int column = -1) const;
    // The height of the rows' area.
    int rowsHeight() const;
    // Scrolls by pixels, positive down, as far as the list can scroll.
    void scrollBy(int pixels);
    void setPointer(Pointer pointer);

    // Puts an editor (a child of the rows' area) onto a cell, shows it and gives it the focus.
    void placeEditor(QWidget* editor, int line, int column);
    static void hideEditor(QWidget* editor);
    // Calls back when the keyboard focus leaves the editor for good (not for its own drop-down).
    static void watchEditorFocus(QWidget* editor, std::function<void()> lost);

    // A search field with a cue text and the buttons ▲ and ▼ (disabled at first), each a square of
    // the given size at the right end; Return in the field comes as `step(shift held)`.
    struct SearchBar {
        QWidget* edit = nullptr;
        QWidget* previous = nullptr;
        QWidget* next = nullptr;
    };
    struct SearchCallbacks {
        std::function<void()> changed;
        std::function<void()> previous;
        std::function<void()> next;
        std::function<void(bool shift)> step;
    };
    static SearchBar createSearchBar(QWidget* parent, int x, int y, int width, int size, const std::wstring& cue,
                                     const DialogFontSpec& font, SearchCallbacks callbacks);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Ui
