/*
 * Fills two function tables with the names scripts call and the handler behind each name. The
 * handlers live in classes grouped by subject, and each is wrapped by published before its address
 * goes into a table. A few names stand in both tables with the same handler, so a change to that
 * handler shows under both. The strings are what scripts spell, so renaming one breaks the scripts
 * that use it, while a handler can be renamed freely.
 */
#include "script/LuaFunctions.h"

#include "script/ScriptAnchorFunctions.h"
#include "script/ScriptAudioFunctions.h"
#include "script/ScriptBufferFunctions.h"
#include "script/ScriptDrawFunctions.h"
#include "script/ScriptGlobalFunctions.h"
#include "script/ScriptModuleService.h"
#include "script/ScriptLoadFunctions.h"
#include "script/ScriptObjFunctions.h"
#include "script/ScriptOptionFunctions.h"
#include "script/ScriptPixelFunctions.h"
#include "script/ScriptPointFunctions.h"
#include "script/ScriptPrint.h"
#include "script/ScriptShaderFunctions.h"
#include "script/ScriptValueFunctions.h"

namespace Script {

void registerCoreFunctions(FunctionTable& global, FunctionTable& object)
{
    // Upper case matters here: Lua is case-sensitive and reserves the words or and and, so a
    // function with either lower-case name could not be called by its plain name.
    global.add("OR", &published<GlobalFunctions::bitOr>);
    global.add("AND", &published<GlobalFunctions::bitAnd>);
    global.add("XOR", &published<GlobalFunctions::bitXor>);
    global.add("SHIFT", &published<GlobalFunctions::shift>);
    global.add("RGB", &published<GlobalFunctions::rgb>);
    global.add("HSV", &published<GlobalFunctions::hsv>);
    // mes, rand and rand1 are entered again in the object table below, as is setfont; a new
    // handler for one of them has to be set in both places to keep the two spellings alike.
    global.add("mes", &published<ObjFunctions::mes>);
    global.add("rand", &published<ObjFunctions::rand>);
    global.add("rand1", &published<ObjFunctions::rand1>);
    global.add("rotation", &published<GlobalFunctions::rotation>);
    // Both names lead to one handler, so print and debug_print behave the same.
    global.add("print", &published<Print::print>);
    global.add("debug_print", &published<Print::print>);
    global.add("setfont", &published<OptionFunctions::setFont>);

    object.add("mes", &published<ObjFunctions::mes>);
    object.add("rand", &published<ObjFunctions::rand>);
    object.add("rand1", &published<ObjFunctions::rand1>);
    object.add("interpolation", &published<GlobalFunctions::interpolation>);
    object.add("effect", &published<ObjFunctions::effect>);
    object.add("getinfo", &published<ObjFunctions::getInfo>);
    object.add("data", &published<ObjFunctions::data>);
    object.add("multiobject", &published<ObjFunctions::multiObject>);
    // Lua 5.1 has global functions called module and load; these two names go into the object
    // table only, so the global table gets no entry for either.
    object.add("module", &published<Plugin::ScriptModuleService::moduleFunction>);
    object.add("pixeloption", &published<PixelFunctions::pixelOption>);
    object.add("getpixel", &published<PixelFunctions::getPixel>);
    object.add("putpixel", &published<PixelFunctions::putPixel>);
    object.add("copypixel", &published<PixelFunctions::copyPixel>);
    object.add("copybuffer", &published<BufferFunctions::copyBuffer>);
    object.add("clearbuffer", &published<BufferFunctions::clearBuffer>);
    // The pixeldata pair belongs to BufferFunctions, unlike getpixel and putpixel above, which
    // belong to PixelFunctions: a change to one pair does not reach the other.
    object.add("getpixeldata", &published<BufferFunctions::getPixelData>);
    object.add("putpixeldata", &published<BufferFunctions::putPixelData>);
    object.add("setfont", &published<OptionFunctions::setFont>);
    object.add("draw", &published<DrawFunctions::draw>);
    object.add("drawpoly", &published<DrawFunctions::drawPoly>);
    object.add("load", &published<LoadFunctions::load>);
    object.add("setoption", &published<OptionFunctions::setOption>);
    object.add("getoption", &published<OptionFunctions::getOption>);

    object.add("pixelshader", &published<ShaderFunctions::pixelShader>);
    object.add("computeshader", &published<ShaderFunctions::computeShader>);
    object.add("getvalue", &published<ValueFunctions::getValue>);
    object.add("filter", &published<ValueFunctions::filter>);
    object.add("getaudio", &published<AudioFunctions::getAudio>);
    object.add("getpoint", &published<PointFunctions::getPoint>);
    object.add("setanchor", &published<AnchorFunctions::setAnchor>);
}

}  // namespace Script
