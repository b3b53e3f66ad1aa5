/*
 * Translates Qt's mouse, wheel, key, input-method, menu, focus and activation events into window
 * messages, appended in the order they are to be delivered. translateEvent picks the case and
 * passes mouse and key events to helpers, which also keep the shared key state current before a
 * message is appended. TranslationState holds what one window remembers between events, whereas
 * the request to discard characters is a single flag for all windows. noteKeyHandled has to be
 * told after a key-down was handled, since translateKey relies on its deadlines to drop stale
 * repeats.
 */
#include "platform/ui/EventTranslation.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include "platform/ui/VirtualKey.h"

namespace Platform::Ui {

namespace {

// Set by discardCharMessages and cleared by the read in takeDiscardCharMessages.
bool discardRequested = false;

// Rounds down, not towards zero, so that positions left of or above the window stay outside it:
// -0.5 at ratio 1 gives -1 where a plain cast would give 0.
int toDevice(double logical, double ratio)
{
    return static_cast<int>(std::floor(logical * ratio));
}

std::uint32_t keyStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    std::uint32_t state = 0;
    if (buttons & Qt::LeftButton) {
        state |= KeyStateLButton;
    }
    if (buttons & Qt::RightButton) {
        state |= KeyStateRButton;
    }
    if (buttons & Qt::MiddleButton) {
        state |= KeyStateMButton;
    }
    if (modifiers & Qt::ShiftModifier) {
        state |= KeyStateShift;
    }
    if (modifiers & Qt::ControlModifier) {
        state |= KeyStateControl;
    }
    if (modifiers & Qt::AltModifier) {
        state |= KeyStateAlt;
    }
    return state;
}

void noteModifiers(Qt::KeyboardModifiers modifiers)
{
    noteKeyModifiers((modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0,
                     (modifiers & Qt::AltModifier) != 0);
}

void translateMouse(const QMouseEvent& event, double ratio, std::vector<Message>& out)
{
    Message message;
    // True for moves too, but read only in the button cases, where a double click thereby counts
    // as a second press.
    const bool press = event.type() != QEvent::MouseButtonRelease;
    switch (event.type()) {
    case QEvent::MouseMove:
        message.type = MessageType::MouseMove;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // the dispatcher times double clicks itself
    case QEvent::MouseButtonRelease:
        switch (event.button()) {
        case Qt::LeftButton:
            message.type = press ? MessageType::LButtonDown : MessageType::LButtonUp;
            break;
        case Qt::RightButton:
            message.type = press ? MessageType::RButtonDown : MessageType::RButtonUp;
            break;
        case Qt::MiddleButton:
            message.type = press ? MessageType::MButtonDown : MessageType::MButtonUp;
            break;
        default:
            // Other buttons have no message; leaving here also skips noting the modifiers.
            return;
        }
        break;
    default:
        return;
    }
    noteModifiers(event.modifiers());
    const QPointF position = event.position();
    message.x = toDevice(position.x(), ratio);
    message.y = toDevice(position.y(), ratio);
    // Qt's buttons() is the state after the event: a press includes its own button, a release no
    // longer does.
    message.keyState = keyStateOf(event.modifiers(), event.buttons());
    message.timestamp = event.timestamp();
    out.push_back(std::move(message));
}

void translateKey(const QKeyEvent& event, TranslationState& state, std::vector<Message>& out)
{
    const bool press = event.type() == QEvent::KeyPress;
    const int key = virtualKeyOf(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
    if (key == 0) {
        // A key the virtual-key table lacks (an accented letter of the layout, or one a
        // typing tool mapped for the moment) still types its characters.
        if (event.type() == QEvent::KeyPress && (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
            for (const char32_t c : event.text().toUcs4()) {
                // Unlike the characters of listed keys below, control characters are dropped here,
                // so only printable text gets through without a key-down.
                if (c < 0x20 || c == 0x7F) {
                    continue;
                }
                Message character;
                character.type = MessageType::Char;
                character.character = c;
                character.timestamp = event.timestamp();
                out.push_back(character);
            }
        }
        return;
    }
    // A modifier's own event may or may not count itself; the key says it.
    Qt::KeyboardModifiers modifiers = event.modifiers();
    const Qt::KeyboardModifier own = key == 16   ? Qt::ShiftModifier
                                     : key == 17 ? Qt::ControlModifier
                                     : key == 18 ? Qt::AltModifier
                                                 : Qt::NoModifier;
    // Pressing Shift may arrive with no Shift flag and releasing it with the flag still set;
    // forcing the flag to the key's new state gives both cases the same result.
    if (own != Qt::NoModifier) {
        modifiers.setFlag(own, press);
    }
    noteModifiers(modifiers);
    if (press) {
        if (event.isAutoRepeat()) {
            // Repeats that piled up behind a slow handler are dropped, or the key would seem to
            // run on after its release. A key-down stamped 1000 whose handler took 80 ms sets
            // 1080: a repeat stamped 1050 is dropped, one stamped 1080 passes.
            const auto handled = state.keyHandledUntil.find(key);
            if (handled != state.keyHandledUntil.end() && event.timestamp() < handled->second) {
                return;
            }
        }
        noteKeyDown(key);
    } else {
        if (event.isAutoRepeat()) {
            // Qt pairs every repeated press with a release; the key stays down.
            return;
        }
        noteKeyUp(key);
    }
    // Alt's own release needs the last clause: its flag was just cleared above, yet its press went
    // out as a system key. Key 121 counts as a system key with or without Alt.
    const bool system = (modifiers & Qt::AltModifier) != 0 || key == 121 || (key == 18 && !press);
    Message message;
    message.type = press ? (system ? MessageType::SysKeyDown : MessageType::KeyDown)
                         : (system ? MessageType::SysKeyUp : MessageType::KeyUp);
    message.key = key;
    message.repeat = event.isAutoRepeat();
    message.timestamp = event.timestamp();
    // Key events carry no mouse buttons, so the state holds modifiers only.
    message.keyState = keyStateOf(modifiers, Qt::NoButton);
    out.push_back(message);
    if (!press) {
        return;
    }
    const QString text = event.text();
    // Going through UCS-4 joins surrogate pairs, so a character beyond the basic plane gives one
    // message instead of two halves. Each character follows its key-down and shares its key and
    // timestamp.
    for (const char32_t c : text.toUcs4()) {
        // The delete key's character is no character on the designed-for desktop.
        if (c == 0x7F) {
            continue;
        }
        Message character;
        character.type = system ? MessageType::SysChar : MessageType::Char;
        character.character = c;
        character.key = key;
        character.timestamp = message.timestamp;
        out.push_back(character);
    }
}

}  // namespace

void translateEvent(const QEvent& event, double pixelRatio, TranslationState& state, std::vector<Message>& out)
{
    switch (event.type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        translateMouse(static_cast<const QMouseEvent&>(event), pixelRatio, out);
        return;
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        const int delta = wheel.angleDelta().y();
        // A purely horizontal scroll has no vertical part and means no message.
        if (delta == 0) {
            return;
        }
        noteModifiers(wheel.modifiers());
        Message message;
        message.type = MessageType::MouseWheel;
        message.x = toDevice(wheel.position().x(), pixelRatio);
        message.y = toDevice(wheel.position().y(), pixelRatio);
        message.delta = delta;
        message.keyState = keyStateOf(wheel.modifiers(), wheel.buttons());
        message.timestamp = wheel.timestamp();
        out.push_back(message);
        return;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        translateKey(static_cast<const QKeyEvent&>(event), state, out);
        return;
    case QEvent::InputMethod: {
        const auto& method = static_cast<const QInputMethodEvent&>(event);
        // The start goes out once, on the first non-empty preedit; later preedit changes send
        // nothing.
        if (!state.composing && !method.preeditString().isEmpty()) {
            state.composing = true;
            Message start;
            start.type = MessageType::ImeStartComposition;
            out.push_back(start);
        }
        // An empty preedit ends the composition whether it was committed or cancelled, so the next
        // non-empty one starts anew. Text committed without any preedit arrives with no start
        // message before it.
        if (method.preeditString().isEmpty()) {
            state.composing = false;
        }
        if (!method.commitString().isEmpty()) {
            Message message;
            message.type = MessageType::ImeComposition;
            message.text = method.commitString().toStdWString();
            out.push_back(std::move(message));
        }
        return;
    }
    case QEvent::ContextMenu: {
        // A mouse's context menu follows the right release the dispatcher left alone.
        const auto& menu = static_cast<const QContextMenuEvent&>(event);
        if (menu.reason() == QContextMenuEvent::Mouse) {
            return;
        }
        Message message;
        message.type = MessageType::ContextMenu;
        message.x = toDevice(menu.pos().x(), pixelRatio);
        message.y = toDevice(menu.pos().y(), pixelRatio);
        out.push_back(message);
        return;
    }
    case QEvent::Leave: {
        Message message;
        message.type = MessageType::MouseLeave;
        out.push_back(message);
        return;
    }
    case QEvent::FocusOut: {
        Message message;
        message.type = MessageType::KillFocus;
        out.push_back(message);
        return;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        // Once the window is inactive, the releases of held keys may go elsewhere, and those keys
        // would otherwise count as down for good.
        if (event.type() == QEvent::WindowDeactivate) {
            forgetKeysDown();
        }
        Message message;
        message.type = MessageType::Activate;
        message.flag = event.type() == QEvent::WindowActivate;
        out.push_back(message);
        return;
    }
    default:
        return;
    }
}

void noteKeyHandled(TranslationState& state, const Message& keyDown, std::uint64_t handlerMilliseconds)
{
    // Only a handler that outlasted the clock's resolution can have kept a repeat waiting.
    if (handlerMilliseconds == 0 || keyDown.timestamp == 0) {
        // Without a measurable wait there is nothing to compare repeats with, so an older deadline
        // for the key goes too.
        state.keyHandledUntil.erase(keyDown.key);
        return;
    }
    // Qt stamps events in milliseconds, so the sum lies on the same clock as the timestamps of
    // later repeats.
    state.keyHandledUntil[keyDown.key] = keyDown.timestamp + handlerMilliseconds;
}

void discardCharMessages()
{
    discardRequested = true;
}

// Reading clears the flag, so one request covers one read; the next call answers false unless a
// handler asked again.
bool takeDiscardCharMessages()
{
    const bool requested = discardRequested;
    discardRequested = false;
    return requested;
}

}  // namespace Platform::Ui
