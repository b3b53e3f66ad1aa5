#pragma once

namespace Undo {

class UndoService;

// Gives panels and controls the undo service; null while it does not exist.
class UndoInstance {
public:
    UndoInstance();

    UndoService* getUndoService() const { return undoService_; }

private:
    UndoService* undoService_;
};

}  // namespace Undo
