#include "script/ScriptTable.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/ScriptBudget.h"

namespace Script::Table {

namespace {

// Comparisons between two looks at the run's bounds.
constexpr std::uint64_t kChargeBatch = 1024;

// The run time's own quicksort, step for step, so that every table comes out in the same
// order and a bad order function fails alike; its comparisons are charged to the budget.
// Holds nothing with a destructor: a comparison may raise a Lua error through it.
struct Sorter {
    const Plugin::LuaModule& l;
    Lua::lua_State* state;
    bool function;
    std::uint64_t steps = 0;

    void look()
    {
        if (++steps >= kChargeBatch) {
            const std::uint64_t batch = steps;
            steps = 0;
            RunBudget::chargeOrRaise(batch);
        }
    }

    // Whether the value at a is below the one at b; both are negative stack indexes.
    bool less(int a, int b)
    {
        look();
        if (!function) {
            return l.lua_lessthan(state, a, b) != 0;
        }
        l.lua_pushvalue(state, 2);
        l.lua_pushvalue(state, a - 1);
        l.lua_pushvalue(state, b - 2);
        l.lua_call(state, 2, 1);
        const bool result = l.lua_toboolean(state, -1) != 0;
        l.pop(state);
        return result;
    }

    void set2(int i, int j)
    {
        l.lua_rawseti(state, 1, i);
        l.lua_rawseti(state, 1, j);
    }

    void popValues(int count) { l.lua_settop(state, -count - 1); }

    [[noreturn]] static void invalidOrder() { throw std::runtime_error("invalid order function for sorting"); }

    void sort(int lo, int up)
    {
        while (lo < up) {
            l.lua_rawgeti(state, 1, lo);
            l.lua_rawgeti(state, 1, up);
            if (less(-1, -2)) {
                set2(lo, up);
            } else {
                popValues(2);
            }
            if (up - lo == 1) {
                break;
            }
            int i = lo + (up - lo) / 2;
            l.lua_rawgeti(state, 1, i);
            l.lua_rawgeti(state, 1, lo);
            if (less(-2, -1)) {
                set2(i, lo);
            } else {
                popValues(1);
                l.lua_rawgeti(state, 1, up);
                if (less(-1, -2)) {
                    set2(i, up);
                } else {
                    popValues(2);
                }
            }
            if (up - lo == 2) {
                break;
            }
            // The pivot goes to up - 1; a[lo] <= P == a[up - 1] <= a[up].
            l.lua_rawgeti(state, 1, i);
            l.lua_pushvalue(state, -1);
            l.lua_rawgeti(state, 1, up - 1);
            set2(i, up - 1);
            i = lo;
            int j = up - 1;
            for (;;) {
                while (l.lua_rawgeti(state, 1, ++i), less(-1, -2)) {
                    if (i >= up) {
                        invalidOrder();
                    }
                    popValues(1);
                }
                while (l.lua_rawgeti(state, 1, --j), less(-3, -1)) {
                    if (j < lo) {
                        invalidOrder();
                    }
                    popValues(1);
                }
                if (j < i) {
                    popValues(3);
                    break;
                }
                set2(i, j);
            }
            l.lua_rawgeti(state, 1, up - 1);
            l.lua_rawgeti(state, 1, i);
            set2(up - 1, i);
            // The smaller part by recursion, the larger by the loop: the depth stays logarithmic.
            if (i - lo < up - i) {
                j = lo;
                i = i - 1;
                lo = i + 2;
            } else {
                j = i + 1;
                i = up;
                up = j - 2;
            }
            sort(j, i);
        }
    }
};

int sortBody(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    // The run time's own checks, which name the function as the script called it.
    l.luaL_checktype(state, 1, LUA_TTABLE);
    const bool function = l.lua_type(state, 2) > LUA_TNIL;
    if (function) {
        l.luaL_checktype(state, 2, LUA_TFUNCTION);
    }
    l.lua_settop(state, 2);
    if (!l.lua_checkstack(state, 40)) {
        throw std::runtime_error("stack overflow");
    }
    const auto length = static_cast<std::int64_t>(l.lua_objlen(state, 1));
    Sorter sorter{l, state, function};
    sorter.sort(1, static_cast<int>(std::min<std::int64_t>(length, INT32_MAX)));
    RunBudget::charge(sorter.steps);
    return 0;
}

// Charges the elements a call moves, before it moves them.
void chargeMoves(std::int64_t moved)
{
    if (moved > 0) {
        RunBudget::chargeOrRaise(static_cast<std::uint64_t>(moved));
    }
}

// The run times' own insert, whose checks and moves both share; an insert at the front
// moves every element.
int insertBody(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    l.luaL_checktype(state, 1, LUA_TTABLE);
    int last = static_cast<int>(l.lua_objlen(state, 1)) + 1;
    int position = last;
    switch (l.lua_gettop(state)) {
    case 2:
        break;
    case 3:
        position = static_cast<int>(l.luaL_checkinteger(state, 2));
        last = std::max(last, position);
        chargeMoves(std::int64_t(last) - position);
        for (int i = last; i > position; --i) {
            l.lua_rawgeti(state, 1, i - 1);
            l.lua_rawseti(state, 1, i);
        }
        break;
    default:
        return l.luaL_error(state, "wrong number of arguments to 'insert'");
    }
    l.lua_rawseti(state, 1, position);
    return 0;
}

// Lua 5.1's own remove, which is C there; LuaJIT's is Lua, whose moves the count hook sees.
int removeBody(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    l.luaL_checktype(state, 1, LUA_TTABLE);
    const int last = static_cast<int>(l.lua_objlen(state, 1));
    int position = l.lua_type(state, 2) <= LUA_TNIL ? last : static_cast<int>(l.luaL_checkinteger(state, 2));
    if (position < 1 || position > last) {
        return 0;
    }
    l.lua_rawgeti(state, 1, position);
    chargeMoves(std::int64_t(last) - position);
    for (; position < last; ++position) {
        l.lua_rawgeti(state, 1, position + 1);
        l.lua_rawseti(state, 1, position);
    }
    l.lua_pushnil(state);
    l.lua_rawseti(state, 1, last);
    return 1;
}

}  // namespace

void install(const Plugin::LuaModule& lua, Lua::lua_State* state)
{
    lua.lua_getfield(state, LUA_GLOBALSINDEX, "table");
    if (lua.lua_type(state, -1) == LUA_TTABLE) {
        lua.lua_pushcclosure(state, &published<sortBody>, 0);
        lua.lua_setfield(state, -2, "sort");
        lua.lua_pushcclosure(state, &published<insertBody>, 0);
        lua.lua_setfield(state, -2, "insert");
        if (lua.luaJIT_setmode == nullptr) {
            lua.lua_pushcclosure(state, &published<removeBody>, 0);
            lua.lua_setfield(state, -2, "remove");
        }
    }
    lua.pop(state);
}

}  // namespace Script::Table
