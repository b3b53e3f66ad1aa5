#include "script/LuaFunctions.h"

namespace Script {

void registerCoreFunctions(FunctionTable& global, FunctionTable& object)
{
}

}  // namespace Script
