#pragma once

#include <memory>
#include <utility>

#include "project/undo/UndoItem.h"

namespace Undo {

// A record of one kind of change of one target. The change type snapshots the
// target (store), decides at commit whether the two snapshots differ and frees
// what the step need not keep (commit), and writes a snapshot back, setting the
// transaction's change flags (restore).
template <class Target, class Change>
class UndoItemTemplate final : public UndoItem {
public:
    explicit UndoItemTemplate(std::shared_ptr<Target> target) : target(std::move(target)) {}

    bool commit() override
    {
        storeAfter();
        return Change::commit(before, after);
    }
    void storeBefore() override { before.store(*target); }
    void storeAfter() override { after.store(*target); }
    void undo(Edit::UpdateSection& section) override { before.restore(target, section); }
    void redo(Edit::UpdateSection& section) override { after.restore(target, section); }

    // Keeps a deleted object or layer alive while the record exists.
    std::shared_ptr<Target> target;
    Change before;
    Change after;
};

}  // namespace Undo
