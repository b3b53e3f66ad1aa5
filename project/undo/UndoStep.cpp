/*
 * Owns the records of one step, and its constructors and push refuse null ones.
 */
#include "project/undo/UndoStep.h"

#include <algorithm>

#include "core/Exception.h"

namespace Undo {

UndoStep::UndoStep(std::unique_ptr<UndoItem> first)
{
    push(std::move(first));
}

UndoStep::UndoStep(std::vector<std::unique_ptr<UndoItem>> records) : items(std::move(records))
{
    // Tests items and not the parameter, which the move has already emptied.
    if (items.empty() || std::find(items.begin(), items.end(), nullptr) != items.end()) {
        throw System::makeException("Undo::UndoStep::UndoStep", "invalid undo item.");
    }
}

void UndoStep::push(std::unique_ptr<UndoItem> item)
{
    if (!item) {
        throw System::makeException("Undo::UndoStep::push", "invalid undo item.");
    }
    items.push_back(std::move(item));
}

std::size_t UndoStep::size() const
{
    return items.size();
}

UndoItem& UndoStep::at(std::size_t index) const
{
    // The vector's at raises std::out_of_range for an index past the end.
    return *items.at(index);
}

}  // namespace Undo
