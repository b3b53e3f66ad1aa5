/*
 * Derives undo and redo availability from the position within the step list.
 */
#include "project/undo/UndoHistory.h"

namespace Undo {

bool UndoHistory::canUndo() const
{
    return position < steps.size();
}

bool UndoHistory::canRedo() const
{
    return position > 0 && position <= steps.size();
}

}  // namespace Undo
