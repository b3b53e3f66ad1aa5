#include "project/undo/UndoItem.h"

namespace Undo {

UndoItem::~UndoItem() = default;

}  // namespace Undo
