#include "script/LuaFunctions.h"

#include "script/ScriptGlobalFunctions.h"
#include "script/ScriptObjFunctions.h"
#include "script/ScriptPrint.h"

namespace Script {

void registerCoreFunctions(FunctionTable& global, FunctionTable& object)
{
    global.add("OR", &published<GlobalFunctions::bitOr>);
    global.add("AND", &published<GlobalFunctions::bitAnd>);
    global.add("XOR", &published<GlobalFunctions::bitXor>);
    global.add("SHIFT", &published<GlobalFunctions::shift>);
    global.add("RGB", &published<GlobalFunctions::rgb>);
    global.add("HSV", &published<GlobalFunctions::hsv>);
    global.add("mes", &published<ObjFunctions::mes>);
    global.add("rand", &published<ObjFunctions::rand>);
    global.add("rand1", &published<ObjFunctions::rand1>);
    global.add("rotation", &published<GlobalFunctions::rotation>);
    global.add("print", &published<Print::print>);
    global.add("debug_print", &published<Print::print>);

    object.add("mes", &published<ObjFunctions::mes>);
    object.add("rand", &published<ObjFunctions::rand>);
    object.add("rand1", &published<ObjFunctions::rand1>);
    object.add("interpolation", &published<GlobalFunctions::interpolation>);
    object.add("effect", &published<ObjFunctions::effect>);
    object.add("getinfo", &published<ObjFunctions::getInfo>);
    object.add("data", &published<ObjFunctions::data>);
    object.add("multiobject", &published<ObjFunctions::multiObject>);
}

}  // namespace Script
