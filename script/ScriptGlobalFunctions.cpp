/*
 * Gives Lua scripts bit operations, colour conversion, point rotation and spline interpolation.
 * Each function reads its arguments from the Lua stack, leaves the arithmetic to the math helpers,
 * pushes the results and returns how many there are. The colour and interpolation functions choose
 * their mode by the number of arguments alone.
 */
#include "script/ScriptGlobalFunctions.h"

#include <array>

#include "core/MathCurve.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/ScriptGlobalMath.h"
#include "script/ScriptRunContext.h"

namespace Script::GlobalFunctions {

namespace Math = Plugin::ScriptGlobalMath;

namespace {

int pushUnsigned(Lua::lua_State* state, std::uint32_t value)
{
    // Above 2^31 a 32-bit lua_Integer would wrap; a number holds every value.
    lua().lua_pushnumber(state, static_cast<double>(value));
    return 1;
}

// Braces evaluate left to right, so the three arguments are checked in the script's order.
Math::Channels readChannels(Lua::lua_State* state, int first)
{
    return Math::Channels{checkInteger(state, first), checkInteger(state, first + 1), checkInteger(state, first + 2)};
}

Math::Hsv readHsv(Lua::lua_State* state, int first)
{
    return Math::Hsv{checkNumber(state, first), checkNumber(state, first + 1), checkNumber(state, first + 2)};
}

}  // namespace

int bitOr(Lua::lua_State* state)
{
    return pushUnsigned(state, Math::bitOr(checkInteger(state, 1), checkInteger(state, 2)));
}

int bitAnd(Lua::lua_State* state)
{
    return pushUnsigned(state, Math::bitAnd(checkInteger(state, 1), checkInteger(state, 2)));
}

int bitXor(Lua::lua_State* state)
{
    return pushUnsigned(state, Math::bitXor(checkInteger(state, 1), checkInteger(state, 2)));
}

int shift(Lua::lua_State* state)
{
    lua().lua_pushinteger(state, Math::shift(checkInteger(state, 1), checkInteger(state, 2)));
    return 1;
}

int rgb(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const int count = l.lua_gettop(state);
    // Fewer than three arguments means one packed colour to split; a second argument is ignored.
    if (count < 3) {
        const Math::Channels channels = Math::splitColor(checkInteger(state, 1));
        l.lua_pushinteger(state, static_cast<lua_Integer>(channels.r));
        l.lua_pushinteger(state, static_cast<lua_Integer>(channels.g));
        l.lua_pushinteger(state, static_cast<lua_Integer>(channels.b));
        return 3;
    }
    // Three to five arguments pack a single colour from the first three. Six are needed for a
    // blend, which takes its position between the two colours from objectProgress.
    if (count < 6) {
        l.lua_pushinteger(state, Math::packColor(readChannels(state, 1)));
        return 1;
    }
    const Math::Channels from = readChannels(state, 1);
    const Math::Channels to = readChannels(state, 4);
    l.lua_pushinteger(state, Math::blendColor(from, to, objectProgress()));
    return 1;
}

int hsv(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const int count = l.lua_gettop(state);
    if (count < 3) {
        const Math::Hsv value = Math::hsvOfColor(checkInteger(state, 1));
        l.lua_pushnumber(state, value.h);
        l.lua_pushnumber(state, value.s);
        l.lua_pushnumber(state, value.v);
        return 3;
    }
    // Same argument counts as rgb, but the components are read as numbers, so fractions are kept.
    if (count < 6) {
        l.lua_pushinteger(state, Math::colorOfHsv(readHsv(state, 1)));
        return 1;
    }
    const Math::Hsv from = readHsv(state, 1);
    const Math::Hsv to = readHsv(state, 4);
    l.lua_pushinteger(state, Math::blendHsv(from, to, objectProgress()));
    return 1;
}

int rotation(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    // Exactly ten arguments are needed: eight coordinates, the scale and the angle. Any other
    // count returns no values and raises no error.
    if (l.lua_gettop(state) != 10) {
        return 0;
    }
    std::array<double, 8> points{};
    for (int i = 0; i < 8; ++i) {
        points[static_cast<std::size_t>(i)] = checkNumber(state, i + 1);
    }
    const double scale = checkNumber(state, 9);
    const double angle = checkNumber(state, 10);
    for (const double value : Math::rotatePoints(points, scale, angle)) {
        l.lua_pushnumber(state, value);
    }
    return 8;
}

int interpolation(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const int count = l.lua_gettop(state);
    // One t plus four points makes 5, 9 or 13 arguments for one, two or three dimensions. A count
    // in between falls to the lower one: 11 arguments are read as two dimensions and the last two
    // are ignored.
    const int dimensions = count < 9 ? 1 : count < 13 ? 2 : 3;
    const double t = checkNumber(state, 1);
    double points[4][3] = {};
    for (int p = 0; p < 4; ++p) {
        for (int d = 0; d < dimensions; ++d) {
            // Points lie one after another behind t. In two dimensions, p = 2 and d = 1 read
            // argument 2 + 4 + 1 = 7. Axes not read stay 0 in all four points.
            points[p][d] = checkNumber(state, 2 + p * dimensions + d);
        }
    }
    double result[3] = {};
    System::Math::interpolateSpline(t, points[0], points[1], points[2], points[3], result);
    for (int d = 0; d < dimensions; ++d) {
        l.lua_pushnumber(state, result[d]);
    }
    return dimensions;
}

}  // namespace Script::GlobalFunctions
