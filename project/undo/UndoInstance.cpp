/*
 * Looks the service up once, at construction; the pointer is not refreshed later.
 */
#include "project/undo/UndoInstance.h"

#include "core/Singleton.h"
#include "project/undo/UndoService.h"

namespace Undo {

UndoInstance::UndoInstance() : undoService_(System::Singleton<UndoService>::getInstance())
{
}

}  // namespace Undo
