#pragma once

#include <vector>

#include "platform/ui/WindowMessage.h"

class QEvent;

namespace Platform::Ui {

// A window's drop target: turns the toolkit's drag events into the drop
// messages, and tells the drag source copy when a handler took the files.
// Only local files are taken; a drag without one is refused on entry and the
// window never hears of it. The list read on entry is the one dropped.
class DropTarget {
public:
    // Appends the messages the drag event means, in order; none for a refused
    // drag. Positions become device pixels with the window's pixel ratio.
    void translate(const QEvent& event, double pixelRatio, std::vector<Message>& out);
    // After the messages were handled: the answer to the drag source.
    void answer(QEvent& event);

    // The record the drag-over and drop messages lend to their handlers.
    const DropData& data() const { return data_; }

private:
    DropData data_;
};

}  // namespace Platform::Ui
