#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "project/undo/UndoItem.h"

namespace Undo {

// The records of one undoable edit, in push order. The undo service only
// builds a step from at least one changed record, so a step is never empty.
class UndoStep {
public:
    explicit UndoStep(std::unique_ptr<UndoItem> first);
    // Raises for an empty list or a missing record.
    explicit UndoStep(std::vector<std::unique_ptr<UndoItem>> records);
    UndoStep(UndoStep&&) noexcept = default;
    UndoStep& operator=(UndoStep&&) noexcept = default;

    void push(std::unique_ptr<UndoItem> item);
    std::size_t size() const;
    UndoItem& at(std::size_t index) const;

    std::vector<std::unique_ptr<UndoItem>> items;
};

}  // namespace Undo
