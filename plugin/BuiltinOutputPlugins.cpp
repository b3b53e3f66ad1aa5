#include "plugin/OutputService.h"

namespace Plugin {

// One line per built-in writer, in menu order; their indexes are 0, 1, 2, 3.
void registerBuiltinOutputPlugins(OutputService&) {}

}  // namespace Plugin
