#pragma once

namespace Undo {

// Stand-in: no undo step is kept yet. Start-up creates and releases it in its place.
class UndoService {
public:
    UndoService();
    ~UndoService();
    UndoService(const UndoService&) = delete;
    UndoService& operator=(const UndoService&) = delete;
};

}  // namespace Undo
