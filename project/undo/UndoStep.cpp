#include "project/undo/UndoStep.h"

#include "core/Exception.h"

namespace Undo {

UndoStep::UndoStep(std::unique_ptr<UndoItem> first)
{
    push(std::move(first));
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
    return *items.at(index);
}

}  // namespace Undo
