/*
 * Adds point handles and guide lines for a running script's coordinates to the render target's
 * anchor list and returns the point count to Lua. The coordinates come from track items, a track
 * group, a named list or a Lua table. setAnchor settles the source, options and count first and
 * returns early unless the object has the focus and is unlocked. It then gathers the numbers, pads
 * them to points times axes, and adds the points before the lines.
 */
#include "script/ScriptAnchorFunctions.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/script/ScriptEffect.h"
#include "media/resource/StyleBrush.h"
#include "platform/draw/DrawTypes.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorItemParam.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/ScriptRunContext.h"

namespace Script::AnchorFunctions {

namespace {

// How the points of a group are joined: Line links neighbours, Loop also links the last to the
// first, Arm links the last to the origin instead, Star links each point to the origin, and Mesh
// links grid neighbours.
enum class LineKind { None, Line, Loop, Star, Arm, Mesh };

struct Options {
    std::int32_t axes = 2;
    bool small = false;
    std::int32_t groups = 1;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    LineKind lines = LineKind::None;
    std::int64_t columns = 0;
    // Stack index of a table among the options, 0 for none.
    int table = 0;
};

// Reads the arguments from the third on, left to right, skipping words it does not know. Order
// matters for mesh, which multiplies by the groups known so far, so inout has to come before it.
Options readOptions(Lua::lua_State* state, std::int64_t n)
{
    const Plugin::LuaModule& l = lua();
    const int top = l.lua_gettop(state);
    Options options;
    for (int i = 3; i <= top; ++i) {
        if (l.lua_type(state, i) == LUA_TTABLE) {
            options.table = i;
            continue;
        }
        const std::string option = checkString(state, i);
        if (option == "xyz") {
            options.axes = 3;
        } else if (option == "small") {
            options.small = true;
        } else if (option == "inout") {
            options.groups = 2;
        } else if (option == "color" || option == "rgba") {
            if (++i > top) {
                continue;
            }
            const auto c = static_cast<std::uint32_t>(checkInteger(state, i));
            const bool alpha = option == "rgba";
            // With rgba the alpha sits in the low byte: 0xff800040 shifts to 0xff8000, giving red
            // 1.0, green 0.502 and blue 0, with alpha 0x40 / 255 = 0.251.
            const std::uint32_t rgb = alpha ? c >> 8 : c;
            options.colour[0] = static_cast<float>((rgb >> 16) & 0xff) / 255.0f;
            options.colour[1] = static_cast<float>((rgb >> 8) & 0xff) / 255.0f;
            options.colour[2] = static_cast<float>(rgb & 0xff) / 255.0f;
            options.colour[3] = alpha ? static_cast<float>(c & 0xff) / 255.0f : 1.0f;
        } else if (option == "line") {
            options.lines = LineKind::Line;
        } else if (option == "loop") {
            options.lines = LineKind::Loop;
        } else if (option == "star") {
            options.lines = LineKind::Star;
        } else if (option == "arm") {
            options.lines = LineKind::Arm;
        } else if (option == "mesh") {
            const std::int64_t columns = i + 1 <= top ? std::max<std::int64_t>(checkInteger(state, i + 1), 2) : 2;
            const std::int64_t rows = i + 2 <= top ? std::max<std::int64_t>(checkInteger(state, i + 2), 2) : 2;
            i += 2;
            // A 3 by 2 mesh in one group needs n = 6; on a mismatch the line kind set before
            // stays. Mesh thus implies at least 2 columns, so the later division by columns cannot
            // hit zero.
            if (columns * rows * options.groups == n) {
                options.lines = LineKind::Mesh;
                options.columns = columns;
            }
        }
    }
    return options;
}

std::vector<float> tableNumbers(Lua::lua_State* state, int index)
{
    const Plugin::LuaModule& l = lua();
    std::vector<float> values(l.lua_objlen(state, index));
    for (std::size_t i = 0; i < values.size(); ++i) {
        l.lua_rawgeti(state, index, static_cast<int>(i + 1));
        // An entry that is no number and no numeric string reads as 0.
        values[i] = static_cast<float>(l.lua_tonumber(state, -1));
        l.pop(state);
    }
    return values;
}

// The longest of the first axes tracks decides: two tracks with 3 and 5 points give 5. Too few
// tracks give 0, which setAnchor takes as nothing to place.
std::int64_t largestPointCount(const std::vector<Effect::EffectItemNumber*>& tracks, std::int32_t axes)
{
    if (static_cast<std::int32_t>(tracks.size()) < axes) {
        return 0;
    }
    std::int64_t n = 0;
    for (std::int32_t i = 0; i < axes; ++i) {
        n = std::max<std::int64_t>(n, static_cast<std::int64_t>(tracks[static_cast<std::size_t>(i)]->points.size()));
    }
    return n;
}

// The padded list back into the script's global table of that name, so this run sees it.
void writeGlobal(Lua::lua_State* state, const std::string& name, const std::vector<float>& values)
{
    const Plugin::LuaModule& l = lua();
    // Nothing is written when the global is no table. In the loop, key and value lie above the
    // table, hence index -3.
    l.lua_getfield(state, LUA_GLOBALSINDEX, name.c_str());
    if (l.lua_type(state, -1) == LUA_TTABLE) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            l.lua_pushnumber(state, static_cast<double>(i + 1));
            l.lua_pushnumber(state, values[i]);
            l.lua_settable(state, -3);
        }
    }
    l.pop(state);
}

void styleColour(const char* key, float (&colour)[4])
{
    const Platform::Draw::Color c = Resource::ColorBrush::createFromStyle(key)->getColor();
    colour[0] = c.r;
    colour[1] = c.g;
    colour[2] = c.b;
    colour[3] = c.a;
}

}  // namespace

int setAnchor(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    Render::RenderVideoTargetObject& target = renderTarget();
    Effect::EffectBase& running = runningEffect();
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&running);
    std::shared_ptr<Effect::EffectBase> effect;
    // The anchor calls are passed a shared_ptr, while runningEffect gives a reference, so the
    // owner is found in the object's own list.
    if (target.object) {
        for (const auto& member : target.object->effects.list) {
            if (member.get() == &running) {
                effect = member;
            }
        }
    }
    if (!effect || script == nullptr) {
        return 0;
    }

    const bool sourceIsTable = l.lua_type(state, 1) == LUA_TTABLE;
    const std::string source = sourceIsTable ? std::string() : checkString(state, 1);
    const std::int64_t given = checkInteger(state, 2);
    const Options options = readOptions(state, given);
    const std::int32_t d = options.axes;
    const bool tracks = !sourceIsTable && source == "track";
    const bool list = !sourceIsTable && !tracks && source.find(',') != std::string::npos;
    std::int64_t n = given;
    if (tracks) {
        std::vector<Effect::EffectItemNumber*> items;
        for (std::int32_t i = 0; i < d; ++i) {
            if (Effect::EffectItemNumber* item = script->findTrackItem(i)) {
                items.push_back(item);
            }
        }
        n = largestPointCount(items, d);
    } else if (list) {
        n = largestPointCount(script->findTrackGroupMembers(source), d);
    }
    if (!sourceIsTable && n == 0) {
        l.lua_pushinteger(state, 0);
        return 1;
    }

    Edit::Scene* scene = target.scene;
    const bool layerLocked = scene != nullptr && scene->layers.getEntry(target.object->layer).layer &&
                             scene->layers.getEntry(target.object->layer).layer->lock;
    // Without an anchor list, with a locked effect or layer, or without the focus, nothing is
    // added, but the script still gets the same count.
    if (target.anchors == nullptr || effect->lock || layerLocked || scene == nullptr ||
        scene->view.focusObject != target.object) {
        l.lua_pushinteger(state, n);
        return 1;
    }
    // Only a count passed by the script can be negative. It has to stop here, since the cast to
    // size_t below would turn it into a huge size.
    if (n < 0) {
        throw std::runtime_error("invalid anchor num");
    }

    const std::size_t wanted = static_cast<std::size_t>(n) * static_cast<std::size_t>(d);
    std::vector<float> values;
    if (tracks) {
        values = script->getTrackPointValues(target, d, static_cast<std::int32_t>(n));
    } else if (list) {
        values = script->getGroupPointValues(target, source, d, static_cast<std::int32_t>(n));
    } else if (sourceIsTable) {
        values = tableNumbers(state, 1);
    } else {
        values = script->readValueList(source);
    }
    // The option table is the fallback when the source holds the wrong number of values, and
    // replaces them as a whole: 3 points on two axes want 6, so a source of 4 gives way to it.
    // Zeros fill whatever is still short.
    if (values.size() != wanted && options.table != 0) {
        values = tableNumbers(state, options.table);
    }
    if (values.size() < wanted) {
        values.resize(wanted, 0.0f);
        if (!sourceIsTable && !tracks && !list) {
            writeGlobal(state, source, values);
        }
    }

    std::vector<Platform::Math::Vector4> points(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float* p = values.data() + i * static_cast<std::size_t>(d);
        points[i] = {p[0], p[1], d == 3 ? p[2] : 0.0f, 1.0f};
    }

    Render::RenderVideoTargetObject& placed = target.parent != nullptr ? *target.parent : target;
    const Render::RenderVideoTargetObjectView view = placed.getOutputView();
    const Platform::Math::Matrix matrix =
        Platform::Math::multiply(placed.getWorldMatrix(view), placed.getViewMatrix(view));

    // A table passed as the source has no name to record, so it gets guide lines but no handles.
    // The items of other sources share one value list.
    if (!sourceIsTable) {
        auto shared = std::make_shared<Anchor::SharedAnchor>();
        shared->values = values;
        shared->name = source;
        const std::uint32_t base = d == 2 ? Anchor::AnchorItemParam::twoAxis : Anchor::AnchorItemParam::threeAxis;
        for (std::size_t i = 0; i < points.size(); ++i) {
            std::uint32_t flags = base;
            if (options.groups == 2) {
                // The first half adds 1 and the second adds 2: of 6 points, 0 to 2 get 1 and 3 to
                // 5 get 2.
                flags += 2 * i < static_cast<std::size_t>(n) ? 1 : 2;
            }
            const auto index = static_cast<std::int32_t>(i);
            Anchor::AnchorItem& item =
                options.small ? target.anchors->addPointType8(target.object, effect, index, points[i], matrix, flags)
                              : target.anchors->addPointType7(target.object, effect, index, points[i], matrix, flags);
            item.matrix = matrix;
            item.current = points[i];
            item.start = points[i];
            item.shared = shared;
        }
    }

    // Rounded down, so the groups together never pass n: 6 points in two groups give 3 each,
    // starting at 0 and 3.
    const std::int64_t per = n / options.groups;
    const Platform::Math::Vector4 origin{0.0f, 0.0f, 0.0f, 1.0f};
    for (std::int32_t g = 0; g < options.groups && options.lines != LineKind::None; ++g) {
        float colour[4] = {options.colour[0], options.colour[1], options.colour[2], options.colour[3]};
        // With two groups the style colours replace the script's colour, alpha included.
        if (options.groups == 2) {
            styleColour(g == 0 ? "AnchorIn" : "AnchorOut", colour);
        }
        // Polyline ends are transformed here, whereas the point items above get raw points
        // together with the matrix.
        const auto segment = [&](const Platform::Math::Vector4& a, const Platform::Math::Vector4& b) {
            Anchor::AnchorItem& line = target.anchors->addPolyline(
                effect, {Platform::Math::transform(a, matrix), Platform::Math::transform(b, matrix)}, true);
            std::copy(colour, colour + 4, line.colour);
        };
        const std::int64_t first = g * per;
        for (std::int64_t j = 0; j < per; ++j) {
            const auto p = static_cast<std::size_t>(first + j);
            const bool last = j == per - 1;
            switch (options.lines) {
            case LineKind::Line:
            case LineKind::Loop:
            case LineKind::Arm:
                if (!last) {
                    segment(points[p], points[p + 1]);
                } else if (options.lines == LineKind::Loop) {
                    segment(points[p], points[static_cast<std::size_t>(first)]);
                } else if (options.lines == LineKind::Arm) {
                    segment(points[p], origin);
                }
                break;
            case LineKind::Star:
                segment(points[p], origin);
                break;
            case LineKind::Mesh:
                // Linking only back to the left and upper neighbour draws each edge once: with 3
                // columns, j = 4 links to 3 and 1. Testing j rather than p keeps the links inside
                // the group.
                if (j % options.columns > 0) {
                    segment(points[p], points[p - 1]);
                }
                if (j / options.columns > 0) {
                    segment(points[p], points[p - static_cast<std::size_t>(options.columns)]);
                }
                break;
            case LineKind::None:
                break;
            }
        }
    }
    l.lua_pushinteger(state, n);
    return 1;
}

}  // namespace Script::AnchorFunctions
