#include "project/undo/UndoService.h"

namespace Undo {

UndoService::UndoService() = default;
UndoService::~UndoService() = default;

}  // namespace Undo
