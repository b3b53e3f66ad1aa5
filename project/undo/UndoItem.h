#pragma once

namespace Edit {
class UpdateSection;
}

namespace Undo {

// One record of an undo step. It holds no data of its own; each kind keeps a
// shared reference to its target, so a deleted target lives while the record does.
class UndoItem {
public:
    UndoItem() = default;
    virtual ~UndoItem();
    UndoItem(const UndoItem&) = delete;
    UndoItem& operator=(const UndoItem&) = delete;

    // Takes the after snapshot and answers whether the target changed.
    virtual bool commit() = 0;
    virtual void storeBefore() = 0;
    virtual void storeAfter() = 0;
    // Writes the before part back and sets the transaction's change flags.
    virtual void undo(Edit::UpdateSection& section) = 0;
    // Writes the after part back and sets the same flags.
    virtual void redo(Edit::UpdateSection& section) = 0;
};

}  // namespace Undo
