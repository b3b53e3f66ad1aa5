#pragma once

// Helpers the command files share; not for callers of the commands.

namespace Undo {
class UndoService;
}

namespace Edit {

class EditService;

namespace CommandSupport {

// Raises, naming the place, when there is no edit service or no current scene.
EditService& editService(const char* place);
// Null when the program runs without undo.
Undo::UndoService* undoService();

}  // namespace CommandSupport

}  // namespace Edit
