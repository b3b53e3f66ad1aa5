/*
 * Defines two process-wide flags, both false until other code sets them.
 */
#include "core/ApplicationState.h"

namespace System {

bool applicationExceptionOccurred = false;
bool applicationRestartRequested = false;

}  // namespace System
