/*
 * Gives a row a value button that picks from a select list, by click or by wheel. A click fills
 * the shared list box with this row as its owner, and choosing an entry calls select. The wheel
 * moves the selection while this row's list is open, and with Ctrl held steps the value directly.
 * Ownership of the list box is what keeps rows from acting on each other's list.
 */
#include "panel/property/EffectItemSelectBase.h"

#include <iterator>

#include "core/SelectList.h"
#include "platform/ui/VirtualKey.h"
#include "window/ListBox.h"
#include "window/widget/TextButtonWheelControl.h"

namespace Component {

namespace {

constexpr int kControlKey = 17;

}  // namespace

// Steps through the list's keys, not by adding to the value. With keys 0, 2 and 5 and current 2, a
// negative delta gives 5 and a positive one 0. At either end there is no result rather than a
// wrap, and a current value missing from the list gives the first key.
std::optional<std::int32_t> wheelStepValue(const System::SelectList& list, std::int32_t current, std::int32_t delta)
{
    const auto& names = list.getNames();
    if (names.empty()) {
        return std::nullopt;
    }
    std::int32_t next;
    const auto found = names.find(current);
    if (found == names.end()) {
        next = names.begin()->first;
    } else if (delta < 0) {
        const auto after = std::next(found);
        if (after == names.end()) {
            return std::nullopt;
        }
        next = after->first;
    } else if (delta > 0) {
        if (found == names.begin()) {
            return std::nullopt;
        }
        next = std::prev(found)->first;
    } else {
        return std::nullopt;
    }
    if (next == current) {
        return std::nullopt;
    }
    return next;
}

EffectItemSelectBase::~EffectItemSelectBase()
{
    // The entries capture this row, so its list must not outlive it; a list owned by another row
    // stays open.
    if (ownsOpenList()) {
        Window::ListBox::hide();
    }
}

void EffectItemSelectBase::attachValueButton(Control::TextButtonWheelControl& button)
{
    valueButton = &button;
    button.clickCallback = [this](Control::ButtonControl&) { openList(); };
    button.wheelAction = [this](Control::TextButtonWheelControl&, std::int32_t delta) { wheel(delta); };
    button.acceptWheelAction = [this](Control::TextButtonWheelControl&) { return takesWheel(); };
}

void EffectItemSelectBase::fillList()
{
    const System::SelectList& list = getSelectList();
    const std::int32_t current = getSelectValue();
    for (const auto& entry : list.getNames()) {
        const std::int32_t value = entry.first;
        Window::ListBox::addItem(list.getName(value), [this, value] { select(value); }, value == current);
    }
}

void EffectItemSelectBase::openList()
{
    if (valueButton == nullptr) {
        return;
    }
    Window::ListBox::initialize(this);
    fillList();
    const Window::WindowRect& rect = valueButton->fullRect;
    // The list opens below the button (the anchor's height past its top).
    Window::ListBox::show(valueButton->list != nullptr ? valueButton->list->getHostWindow() : nullptr, rect.x, rect.y,
                          rect.width, rect.height, this);
}

bool EffectItemSelectBase::ownsOpenList() const
{
    return Window::ListBox::isShown() && Window::ListBox::getOwner() == this;
}

bool EffectItemSelectBase::takesWheel() const
{
    // Holds the same two conditions as wheel, so the button accepts just the turns that wheel acts
    // on.
    return ownsOpenList() || Platform::Ui::isKeyDown(kControlKey);
}

void EffectItemSelectBase::wheel(std::int32_t delta)
{
    if (ownsOpenList()) {
        // Towards the user moves down the list.
        Window::ListBox::moveSelection(delta < 0 ? 1 : -1);
        return;
    }
    if (!Platform::Ui::isKeyDown(kControlKey)) {
        return;
    }
    // No step means no select call, so turning past an end makes no edit.
    if (const auto next = wheelStepValue(getSelectList(), getSelectValue(), delta)) {
        select(*next);
    }
}

}  // namespace Component
