#pragma once

#include <cstddef>
#include <deque>

#include "project/undo/UndoStep.h"

namespace Undo {

// A scene's own undo steps, newest at the front. Steps 0 … position−1 have
// been undone (redo steps); steps position … end can be undone.
class UndoHistory {
public:
    UndoHistory() = default;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    bool canUndo() const;
    bool canRedo() const;

    std::deque<UndoStep> steps;
    std::size_t position = 0;
};

}  // namespace Undo
