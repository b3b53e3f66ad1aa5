/*
 * Answers a movement script's questions about the number item it moves, pushing results on the Lua
 * stack and returning their count. getPoint splits on its first argument: a number reads the value
 * of a point, optionally across several partners of the item's group, while a word picks a
 * property such as time, position or link. Word queries combine the object's frame range and the
 * scene's rate, gathered in Place, with a SectionTime that tells between which points a moment
 * falls. No state is kept here: item, section and context are read from the current instance on
 * each call.
 */
#include "script/ScriptPointFunctions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/Exception.h"
#include "core/Text.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementLookup.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "render/SectionTime.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptRunContext.h"

namespace Script::PointFunctions {

namespace {

// Raises when the run has no parameter item, so getPoint fails here before it looks at its
// arguments.
const Effect::EffectItemNumber& movedItem()
{
    const Effect::EffectItemNumber* item = currentInstance().parameterItem;
    if (item == nullptr) {
        throw System::makeException("Plugin::ScriptPluginInstance::getEffectItem", "not movement script.");
    }
    return *item;
}

double pointValue(const Effect::EffectItemNumber& item, std::int64_t index)
{
    // Clamps in 64 bits first, since narrowing a huge script index directly could wrap it to an
    // unrelated point; the item then limits it to its own points.
    const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, INT32_MAX));
    return item.getPointValueDouble(item.clampValueIndex(clamped));
}

struct Place {
    const Render::RenderVideoTargetObject& context;
    std::int32_t start = 0;
    std::int32_t end = 0;
    double rate = 30.0;
    double scale = 1.0;

    // Seconds from the object's start: with start 30, rate 30 and scale 1, frame 75 gives 45 * 1 /
    // 30 = 1.5.
    double seconds(double frame) const { return (frame - start) * scale / rate; }
};

// Without an object the range stays 0 to 0, and without a scene the rate stays 30 / 1, so later
// divisions still have usable defaults.
Place placeOf(const Render::RenderVideoTargetObject& context)
{
    Place place{context};
    if (context.object) {
        place.start = context.object->frame.start;
        place.end = context.object->frame.end;
    }
    if (context.scene != nullptr) {
        place.rate = context.scene->videoRate;
        place.scale = context.scene->videoScale;
    }
    return place;
}

Render::SectionTime sectionTimeAt(const Effect::EffectItemNumber& item, const Render::RenderVideoTargetObject& context,
                                  std::int32_t frame, double time)
{
    Render::SectionTime record;
    if (!context.object) {
        return record;
    }
    // With middle points ignored the whole object counts as one section: start 10, end 40 and time
    // 25 give time 15, length 30, progress 0.5. The length is at least 1 to keep the division
    // valid for a one-frame object.
    if ((item.moveFlags & Effect::EffectItemNumber::ignoreMiddlePoints) != 0) {
        const Edit::ObjectFrameSection& section = context.object->frame;
        record.time = time - section.start;
        record.length = std::max(section.end - section.start, 1);
        record.progress = record.time / record.length;
        return record;
    }
    Render::SectionTime::update(record, *context.object, frame, time);
    return record;
}

// Joins section index and fraction in one number: index 2, 5 frames into a section of 20, gives
// 2.25.
double sectionPosition(const Render::SectionTime& time)
{
    return time.index + time.time / std::max(time.length, 1);
}

std::int32_t truncatedFrame(double time)
{
    // The clamp comes before the cast because converting a double outside the 32-bit range is
    // undefined.
    return static_cast<std::int32_t>(std::clamp(std::trunc(time), double(INT32_MIN), double(INT32_MAX)));
}

int linkOf(Lua::lua_State* state, const Effect::EffectItemNumber& item)
{
    std::int64_t place = 0;
    std::int64_t size = 1;
    // The group is only dereferenced once the item is known to be linked; otherwise the script
    // gets place 0 in a group of size 1.
    if (item.isLinkedGroupOf(0)) {
        const auto& members = item.group->members;
        const auto found = std::find(members.begin(), members.end(), &item);
        if (found != members.end()) {
            place = found - members.begin();
            size = static_cast<std::int64_t>(members.size());
        }
    }
    lua().lua_pushinteger(state, place);
    lua().lua_pushinteger(state, size);
    return 2;
}

// Uses the movement named in the second argument if it can stand in for the current one, else
// interpolates linearly between the two points around the current time.
double defaultValue(Lua::lua_State* state, const Effect::EffectItemNumber& item,
                    const Render::RenderVideoTargetObject& context)
{
    const Render::SectionTime time = sectionTimeAt(item, context, context.frame, context.time);
    if (lua().lua_gettop(state) >= 2) {
        Effect::MovementBase* named = nullptr;
        try {
            named = Effect::MovementLookup::find(System::utf8ToWide(checkString(state, 2)));
        } catch (const std::runtime_error&) {
            named = nullptr;
        }
        // A named movement must need fewer than two points, find at least as many parameters as it
        // has defaults, and not require a time curve that the item's own movement lacks. Failing
        // one of these falls through to the linear value without an error.
        if (named != nullptr && named->pointCount < 2 &&
            item.readMovementParams().size() >= named->defaultParams.size() &&
            (named->usesTimeCurve == 0 || item.movement->usesTimeCurve != 0)) {
            return named->getValue(item, time, context);
        }
    }
    const std::int64_t s = time.index;
    const double a = pointValue(item, s);
    // Before the first section both ends are point 0, so the value stays flat. Otherwise points
    // 100 and 200, 5 frames into a section of 20, give 125.
    const double b = pointValue(item, s < 0 ? 0 : s + 1);
    return a + (b - a) * time.time / std::max(time.length, 1);
}

double timeControl(Lua::lua_State* state, const Effect::EffectItemNumber& item, const Place& place)
{
    const std::string option = checkString(state, 2);
    const Render::SectionTime* target = currentInstance().sectionTime;
    if (target == nullptr) {
        throw System::makeException("Plugin::ScriptPluginInstance::getTargetSection", "not movement script.");
    }
    double progress = target->progress;
    if (lua().lua_gettop(state) >= 3) {
        const double t = checkNumber(state, 3);
        const double whole = (place.end - place.start) * place.scale / place.rate;
        // An optional time in seconds replaces the section's own progress: over frames 0 to 90 at
        // 30 per second the whole is 3, so 1.5 gives 0.5. An empty range yields 0 instead of
        // dividing by zero.
        progress = whole <= 0.0 ? 0.0 : std::clamp(t / whole, 0.0, 1.0);
    }
    const double mapped = item.applyTimeCurve(progress);
    if (option == "index") {
        // The curve's output is turned back into a frame, then located among the sections, so the
        // returned index follows the eased time and not the linear one.
        const double position = place.start + (place.end - place.start) * mapped;
        return sectionPosition(sectionTimeAt(item, place.context, truncatedFrame(position), position));
    }
    if (option == "time") {
        return mapped * (place.end - place.start) * place.scale / place.rate;
    }
    if (option == "value") {
        return mapped;
    }
    throw std::runtime_error("invalid get point timecontrol option");
}

}  // namespace

int getPoint(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const Effect::EffectItemNumber& item = movedItem();
    const int arguments = l.lua_gettop(state);
    // lua_isnumber also accepts strings that convert to a number, so "2" is taken as a point
    // index, not as a property word.
    if (l.lua_isnumber(state, 1) != 0) {
        const std::int64_t index = checkInteger(state, 1);
        if (arguments < 2) {
            l.lua_pushnumber(state, pointValue(item, index));
            return 1;
        }
        const std::int64_t offset = checkInteger(state, 2);
        const std::int64_t count = arguments >= 3 ? checkInteger(state, 3) : 1;
        if (count < 1) {
            return 0;
        }
        // The count is limited to 8000 before it is narrowed to int, and stack room is reserved
        // before the pushes below, which do not grow the stack themselves.
        if (l.lua_checkstack(state, static_cast<int>(std::min<std::int64_t>(count, 8000))) == 0 || count > 8000) {
            throw std::runtime_error("too many results");
        }
        for (std::int64_t k = 0; k < count; ++k) {
            // The remainder keeps the step within 32 bits and keeps its sign: offset -1 with count
            // 3 asks for partners -1, 0 and 1.
            const auto step = static_cast<std::int32_t>((offset + k) % 0x40000000);
            l.lua_pushnumber(state, pointValue(item.getGroupPartner(step), index));
        }
        return static_cast<int>(count);
    }

    const std::string target = checkString(state, 1);
    Render::RenderVideoTargetObject& context = renderContext();
    const Place place = placeOf(context);
    if (target == "index") {
        l.lua_pushnumber(state, sectionPosition(sectionTimeAt(item, context, context.frame, context.time)));
        return 1;
    }
    if (target == "num") {
        l.lua_pushinteger(state, static_cast<std::int64_t>(item.points.size()));
        return 1;
    }
    if (target == "param") {
        const std::vector<double>& params = item.readMovementParams();
        if (params.empty()) {
            throw std::runtime_error("no set param");
        }
        l.lua_checkstack(state, static_cast<int>(params.size()));
        for (const double value : params) {
            l.lua_pushnumber(state, value);
        }
        return static_cast<int>(params.size());
    }
    if (target == "accelerate" || target == "decelerate") {
        const std::uint32_t bit = target == "accelerate" ? Effect::EffectItemNumber::accelerate
                                                         : Effect::EffectItemNumber::decelerate;
        l.lua_pushboolean(state, (item.moveFlags & bit) != 0 ? 1 : 0);
        return 1;
    }
    if (target == "time") {
        if (arguments < 2) {
            l.lua_pushnumber(state, place.seconds(context.time));
            return 1;
        }
        const std::int64_t i = checkInteger(state, 2);
        const std::int64_t last = static_cast<std::int64_t>(item.points.size()) - 1;
        double frame = place.start;
        // Index 0 or below means the object's start, the last point or beyond its end. Points
        // between use the offset one place earlier: start 10 and offsets 15, 40 put point 2 at
        // frame 50. A point without an offset lands one frame past the end.
        if (i > 0 && i < last) {
            const auto& offsets = context.object ? context.object->frame.sectionOffsets : std::vector<std::int32_t>();
            frame = static_cast<std::size_t>(i) <= offsets.size() ? place.start + offsets[static_cast<std::size_t>(i - 1)]
                                                                   : place.end + 1.0;
        } else if (i > 0) {
            frame = place.end;
        }
        l.lua_pushnumber(state, place.seconds(frame));
        return 1;
    }
    if (target == "timecontrol") {
        l.lua_pushnumber(state, timeControl(state, item, place));
        return 1;
    }
    if (target == "framerate") {
        l.lua_pushnumber(state, place.rate / place.scale);
        return 1;
    }
    if (target == "link") {
        return linkOf(state, item);
    }
    if (target == "default") {
        l.lua_pushnumber(state, defaultValue(state, item, context));
        return 1;
    }
    throw std::runtime_error("invalid get point target");
}

}  // namespace Script::PointFunctions
