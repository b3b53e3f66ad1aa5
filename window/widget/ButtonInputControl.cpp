/*
 * Swaps a button that shows the value with a text box for typing it; both live in parts and one is
 * visible at a time. Typed text goes from the box's changeCallback to onTyped, which checks it
 * with match and stores it through setText. The first typed change opens a gesture with
 * beginCallback, and the next switch of mode closes it with endCallback. Losing the focus switches
 * back to the button.
 */
#include "window/widget/ButtonInputControl.h"

#include <cmath>
#include <regex>

#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"
#include "window/MouseCursor.h"

namespace Control {

// The header merely declares this type, which keeps the regex header away from its users. The
// destructor of the control has to stay in this file, where the type is complete.
struct ButtonInputControl::CompiledPattern {
    std::wregex regex;
};

ButtonInputControl::Button::Button(ButtonInputControl& owner) : ButtonControl(&owner.parts, 0, 0, 0, 0), owner(owner)
{
}

// Replaces the base handler without calling it, so neither holdPress nor clickCallback takes part
// in a press here.
void ButtonInputControl::Button::onLButtonDown(std::int32_t, std::int32_t)
{
    owner.setEditMode(true);
}

void ButtonInputControl::Button::procPaint()
{
    if (owner.list->host != nullptr) {
        placeOn(*owner.list->host);
    }
    if (!canPaint()) {
        return;
    }
    const PaintScope scope(*this);
    if (!enabled) {
        fillBody(brushes->grouping);
        return;
    }
    fillBody(dragging ? brushes->borderFocus : hovered ? brushes->buttonBodyHover : brushes->buttonBody);
    if (owner.Font == nullptr) {
        return;
    }
    const std::wstring& shown = owner.valueText.empty() ? owner.placeholderText : owner.valueText;
    Resource::TextFormat& format = (*owner.Font)[0];
    Resource::TextLayout layout([&format, &shown](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, shown.c_str(), 0);
    });
    const Resource::TextLayout::Size size = layout.getSize();
    const auto tw = static_cast<std::int32_t>(std::ceil(size.width));
    const auto th = static_cast<std::int32_t>(std::ceil(size.height));
    // Sizes are rounded up and the offset is in whole pixels: a text 40.2 wide in a width of 100
    // counts as 41 and starts at 29. A text of 130 starts at -15 and is cut on both sides.
    drawTextLayout(*layout.createResource(), static_cast<float>((fullRect.width - tw) / 2),
                   static_cast<float>((fullRect.height - th) / 2), brushes->text.createResource());
}

ButtonInputControl::Edit::Edit(ButtonInputControl& owner) : EditControl(&owner.parts, 0, 0, 0, 0), owner(owner)
{
    visible = 0;
    centerHorizontally = true;
    centerVertically = true;
    // The owner depends on this callback; setting another one on the box would cut typing off from
    // the value.
    changeCallback = [this](EditControl&) { this->owner.onTyped(); };
    // What was typed stays applied.
    endOnEnterOrEscape();
}

// The base runs first and clears focused, so setEditMode does not kill the focus a second time.
// When setEditMode itself caused the loss, visible is already 0 and the test stops a second
// switch.
void ButtonInputControl::Edit::onKillFocus(Window::WindowMouse* cause)
{
    EditControl::onKillFocus(cause);
    if (visible) {
        owner.setEditMode(false);
    }
    if (mouseCursor != nullptr) {
        mouseCursor->setCursor(Window::CursorShape::Arrow);
    }
}

// Focusing the hidden box goes through setEditMode, which makes it visible and calls back here,
// this time reaching the last branch.
void ButtonInputControl::Edit::setFocus(bool on)
{
    if (!on) {
        onKillFocus(nullptr);
    } else if (!visible) {
        owner.setEditMode(true);
    } else {
        EditControl::setFocus(true);
    }
}

// The owner is asked because the box itself is hidden while the button shows, yet must still be
// able to receive the focus.
bool ButtonInputControl::Edit::canTakeFocus()
{
    return owner.visible && owner.enabled;
}

// The list gets pointers to this control's rectangles. Both parts must exist before updateRect,
// which procMove calls again after a move.
ButtonInputControl::ButtonInputControl(Window::WindowControl* parent, std::int32_t x, std::int32_t width)
    : WindowControlRenderTarget(parent, x, 0, width, 0), parts(list->host, &fullRect, &clippedRect, depth)
{
    button = std::make_unique<Button>(*this);
    edit = std::make_unique<Edit>(*this);
    parts.updateRect();
}

// The parts before their list.
ButtonInputControl::~ButtonInputControl()
{
    edit.reset();
    button.reset();
}

bool ButtonInputControl::match(const std::wstring& text, std::wstring* group)
{
    if (pattern == nullptr) {
        return false;
    }
    // The pointer is compared, not the characters behind it, so a new pattern needs a new address
    // to be compiled. An invalid one throws std::regex_error from here.
    if (!compiled_ || compiledFrom_ != pattern) {
        compiled_ = std::make_unique<CompiledPattern>(CompiledPattern{std::wregex(pattern, std::regex::ECMAScript)});
        compiledFrom_ = pattern;
    }
    std::wsmatch found;
    if (!std::regex_match(text, found, compiled_->regex)) {
        return false;
    }
    if (group != nullptr) {
        *group = found.size() > 1 && found[1].matched ? found[1].str() : std::wstring();
    }
    return true;
}

bool ButtonInputControl::setText(const std::wstring& text, bool updateEdit, bool notify)
{
    std::wstring value;
    // With the pattern "([0-9]+)px", "12px" stores "12" and "abc" stores defaultText. A pattern
    // without a group stores an empty value on a match.
    valueText = match(text, &value) ? value : defaultText;
    if (updateEdit) {
        edit->setText(valueText);
    }
    if (notify && changeCallback) {
        changeCallback(*this);
    }
    return true;
}

void ButtonInputControl::onTyped()
{
    if (!inGesture) {
        inGesture = true;
        if (beginCallback) {
            beginCallback(*this);
        }
    }
    const std::wstring typed = edit->getText();
    if (typed.empty() && !defaultText.empty()) {
        setText(defaultText, false, true);
    }
    // Half-typed text that does not match keeps the last value and ends here, because setText
    // would put the default in its place.
    if (!match(typed, nullptr)) {
        return;
    }
    // The box is not updated, as that would overwrite what the user is typing with the extracted
    // value.
    setText(typed, false, true);
}

void ButtonInputControl::endGesture()
{
    if (!inGesture) {
        return;
    }
    // Cleared before the callback, so a callback that switches the mode again does not end the
    // same gesture twice.
    inGesture = false;
    if (endCallback) {
        endCallback(*this);
    }
}

void ButtonInputControl::setEditMode(bool on)
{
    endGesture();
    // The flags change before the focus does: Edit::setFocus on a box still hidden would call back
    // here without end.
    button->visible = on ? 0 : 1;
    edit->visible = on ? 1 : 0;
    if (on) {
        edit->setText(valueText);
        edit->setSelection(0, static_cast<std::int32_t>(edit->getText().size()));
        edit->setFocus(true);
    } else if (edit->focused && mouseCursor != nullptr) {
        mouseCursor->killFocus(nullptr);
    }
    edit->procPaint();
    button->procPaint();
}

void ButtonInputControl::procMove()
{
    parts.updateRect();
}

void ButtonInputControl::procPaint()
{
    for (Window::WindowControl* part : parts.controls) {
        part->procPaint();
    }
}

}  // namespace Control
