#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/ui/WindowMessage.h"

class QEvent;

namespace Platform::Ui {

// What translation remembers of one window between events.
struct TranslationState {
    // Per virtual key: the event time until which its last key-down was being
    // handled; a repeat stamped before it waited in the queue meanwhile.
    std::map<int, std::uint64_t> keyHandledUntil;
    // Whether a composition is under way (its start is a message of its own).
    bool composing = false;
};

// Translates one Qt event of a window into the messages it means, in order
// (a key press gives its key-down followed by its characters). Positions
// become device pixels with the window's pixel ratio. Appends nothing for an
// event that means no message.
void translateEvent(const QEvent& event, double pixelRatio, TranslationState& state, std::vector<Message>& out);

// Told after a key-down was handled: how long its handler ran.
void noteKeyHandled(TranslationState& state, const Message& keyDown, std::uint64_t handlerMilliseconds);

// A key handler that took the key whole calls this: the characters of the
// key-down being handled are not delivered.
void discardCharMessages();
// Reads and clears the request.
bool takeDiscardCharMessages();

}  // namespace Platform::Ui
