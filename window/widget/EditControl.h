#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "media/resource/ResourceService.h"
#include "media/resource/StyleBrushSet.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/InputMethodClient.h"
#include "window/WindowControlRenderTarget.h"
#include "window/widget/EditFocusGroup.h"

namespace Resource {
class TextFormat;
}

namespace Window {
class PopupMenu;
}

namespace Control {

class EditScrollBarControl;

// The program's own text box, drawn and laid out by the program: caret, selection, mouse and
// keyboard editing, clipboard, context menu, input method, a per-character filter and its own
// scrolling. It is multi-line; single-line owners give it a filter that refuses line breaks.
// Positions count the program's characters (one per wchar_t), so a character outside the
// basic plane is one position and the caret can never split it.
//
// Owners react to Enter and Escape through the key hook (virtual keys 13 and 27) and to the
// loss of the focus by overriding onKillFocus.
class EditControl : public Window::WindowControlRenderTarget,
                    public EditFocusGroup,
                    public Resource::FontResource {
public:
    using Brush = Resource::StyleBrushSet::Solid;

    // Zero layout: the owner places it later.
    explicit EditControl(Window::WindowControlList* list);
    EditControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height);
    // Top 0 and the parent's full height.
    EditControl(Window::WindowControl* parent, std::int32_t x, std::int32_t width);
    ~EditControl() override;

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    bool onKeyDown(std::int32_t key) override;
    bool onChar(char32_t character) override;
    // Replaces the selection by the string.
    void onImeString(const std::wstring& text) override;
    void onKillFocus(Window::WindowMouse* cause) override;
    bool procFocusIme(Window::InputMethodState& state) override;
    void onMouseHover() override;
    void procPaint() override;
    // Fills the context menu; derived boxes may offer other items.
    virtual void createContextMenu(Window::PopupMenu& menu);

    void setFocus(bool on) override;
    bool canTakeFocus() override;

    // The text as the box keeps it: CR LF and a lone CR become one line feed.
    static std::wstring toLineFeeds(const std::wstring& source);
    // Assigns the text, lays it out and scrolls the caret into view.
    void setText(const std::wstring& newText);
    // The same, with the caret, the anchor and the selection kept as far as the text reaches.
    void setTextKeepingSelection(const std::wstring& newText);
    const std::wstring& getText() const { return text; }
    // Ordered; the caret goes to the end and the anchor to the begin.
    void setSelection(std::int32_t begin, std::int32_t end);
    bool hasSelection() const { return selectBegin < selectEnd; }
    // Takes the focus with the input method attached, as a press does.
    void takeFocus();

    void updateTextLayout();
    void updateScroll();
    void updateImePosition();
    // A point in text coordinates to a text position.
    std::int32_t getTextPosition(float x, float y);
    void editCursorUp(std::int32_t lines);
    void editCursorDown(std::int32_t lines);
    void deleteText(std::int32_t begin, std::int32_t end);
    void insertText(const std::wstring& inserted);
    void drawCursor(bool shown);
    void drawSelectRange();

    // The scrolling margins and the view inside the 4-pixel border.
    std::int32_t getViewWidth() const;
    std::int32_t getViewHeight() const;
    std::int32_t getHorizontalMargin();
    std::int32_t getVerticalMargin();
    float getLineHeight();
    Resource::TextFormat& getTextFormat();

    // The composition shown at the caret until the input method commits or drops it; the text
    // and the selection do not change meanwhile.
    void setPreedit(const std::wstring& preedit, std::int32_t cursor);
    const std::wstring& getPreedit() const { return preeditText; }

    std::int32_t selectBegin = 0;
    std::int32_t selectEnd = 0;
    std::int32_t scrollX = 0;
    std::int32_t scrollY = 0;
    // Null: the font resource's default format.
    Resource::TextFormat* textFormat = nullptr;
    // Line breaks are single line feeds.
    std::wstring text;
    std::int32_t caret = 0;
    std::int32_t anchor = 0;
    std::int32_t length = 0;
    // The laid-out text's width and height, rounded up (the control's own layout fields are
    // its placement).
    std::int32_t textWidth = 0;
    std::int32_t textHeight = 0;
    std::int32_t hitTestCapacity = 0;
    bool centerHorizontally = false;
    bool centerVertically = false;
    System::Timer caretTimer;
    bool caretShown = false;
    // On: the box takes right presses while focused and opens its context menu.
    bool contextMenuEnabled = false;
    EditScrollBarControl* scrollBar = nullptr;
    Resource::TextLayout textLayout;
    Brush* backgroundBrush = nullptr;
    // After every edit made by the user.
    std::function<void(EditControl&)> changeCallback;
    // Whenever the scroll position is recomputed.
    std::function<void(EditControl&)> scrollCallback;
    // Offered every virtual key first; true consumes it and its characters.
    std::function<bool(std::int32_t)> keyHook;
    // Sets keyHook so that Enter and Escape end the editing as a focus loss does.
    void endOnEnterOrEscape();
    std::function<void()> hoverCallback;
    // ECMAScript pattern a typed character must match somewhere; null: no filter. The owner
    // keeps the pattern alive.
    const wchar_t* filter = nullptr;
    // The most characters typing, pasting or the input method may leave; 0: no bound.
    std::int32_t maxLength = 0;
    // The composition of the input method and its cursor, in characters of the composition.
    std::wstring preeditText;
    std::int32_t preeditCursor = 0;

private:
    class ImeClient final : public Platform::Ui::InputMethodClient {
    public:
        explicit ImeClient(EditControl& edit) : edit_(edit) {}
        Answer inputMethodQuery() override;
        void inputMethodPreedit(const std::wstring& preedit, int cursor) override;

    private:
        EditControl& edit_;
    };

    void initialize();
    void placeCaret(std::int32_t position);
    void selectWord();
    std::int32_t lineStart(std::int32_t position) const;
    std::int32_t lineEnd(std::int32_t position) const;
    void afterCaretMove(bool shift);
    // Repaints only the rows the edit changed when the box shows what the last paint left.
    void afterEdit();
    // Hidden while typing, until the pointer moves.
    void hidePointer();
    void restartCaretTimer();
    void setAcceptFlags();
    bool filterAccepts(const std::wstring& candidate);
    std::wstring filterText(const std::wstring& candidate);
    void clampScroll(std::int32_t& x, std::int32_t& y);
    // The caret's leading edge in text coordinates and its line height.
    void caretBox(float& left, float& top, float& height);
    // The composition point in the host window's client pixels.
    void compositionPoint(std::int32_t& x, std::int32_t& y, std::int32_t& height);
    void attachInputMethodClient(bool on);
    // The rows, in text coordinates, where the box now differs from what its last paint showed;
    // false when more than rows differ and all must be painted.
    bool changedRows(float& top, float& bottom);

    ImeClient imeClient_{*this};
    // What the last paint showed. The layout is kept for finding where the text changed.
    struct Shown {
        std::shared_ptr<Platform::Text::QtTextLayout> layout;
        const Platform::Text::QtTextFormat* format = nullptr;
        Window::WindowRect full;
        Window::WindowRect clipped;
        std::int32_t scrollX = 0;
        std::int32_t scrollY = 0;
        std::int32_t caret = 0;
        std::int32_t selectBegin = 0;
        std::int32_t selectEnd = 0;
        bool focused = false;
        bool preedit = false;
    };
    Shown shown_;
    // Set while procPaint paints only these rows (text coordinates).
    bool rowsOnly_ = false;
    float rowsTop_ = 0.0f;
    float rowsBottom_ = 0.0f;
    // The compiled filter and the pattern it was compiled from.
    struct CompiledFilter;
    std::unique_ptr<CompiledFilter> compiled_;
    const wchar_t* compiledFrom_ = nullptr;
};

}  // namespace Control
