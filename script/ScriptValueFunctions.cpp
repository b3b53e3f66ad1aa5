/*
 * Answers a script's request for one named value by pushing numbers, text or a boolean on the Lua
 * stack and returning how many were pushed. getValue sorts the request into scene change progress,
 * an effect item, a script track, or a value of the current or another layer's object. The last
 * three are evaluated on a local copy of the render target, so moving its time or object leaves
 * the target of the running render as it was. The object has to be settled before applyTime,
 * because times count from that object's frames. An unknown name throws, while an effect item or
 * layer object that isn't found gives no result.
 */
#include "script/ScriptValueFunctions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Log.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItem.h"
#include "effect/item/EffectItemNumber.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptRunContext.h"

namespace Script::ValueFunctions {

namespace {

// An omitted argument (LUA_TNONE, -1) and an explicit nil (0) both lie at or below LUA_TNIL, so a
// script can pass nil to skip a time.
bool present(Lua::lua_State* state, int index)
{
    return lua().lua_type(state, index) > LUA_TNIL;
}

// rfind limited to position 0 tests just the head and doesn't search the rest of the text.
bool startsWith(const std::string& text, const char* head)
{
    return text.rfind(head, 0) == 0;
}

// Standard string-to-integer reading: optional sign, digits, the rest ignored.
bool readInteger(const std::string& text, std::int32_t& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success, so an old ERANGE would reject
    // a good number. The INT bounds are needed as well because long can be 64 bits wide. "12abc"
    // gives 12; "abc" fails and leaves value untouched.
    errno = 0;
    const long read = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || read < INT_MIN || read > INT_MAX) {
        return false;
    }
    value = static_cast<std::int32_t>(read);
    return true;
}

// Moves the copy's evaluation to time seconds after the point chosen by section;
// an omitted time keeps the current one.
void applyTime(Lua::lua_State* state, Render::RenderVideoTargetObject& copy, int timeIndex)
{
    if (!present(state, timeIndex) || !copy.object || copy.scene == nullptr) {
        return;
    }
    const double seconds = checkNumber(state, timeIndex);
    // The section is the argument right after the time and is read only when a time is given. 0
    // means the object's start, a negative number its end, and n the point at index n - 1; an n
    // beyond the stored offsets falls back to the end.
    const std::int64_t section = present(state, timeIndex + 1) ? checkInteger(state, timeIndex + 1) : 0;
    const Edit::ObjectFrameSection& frame = copy.object->frame;
    double point = frame.start;
    if (section < 0) {
        point = frame.end;
    } else if (section > 0) {
        point = static_cast<std::size_t>(section) <= frame.sectionOffsets.size()
                    ? frame.getPointFrame(static_cast<std::size_t>(section - 1))
                    : frame.end;
    }
    // Seconds become frames through rate / scale: start 100, 2 seconds, rate 30 and scale 1 give
    // 160. The lower bound of 1 keeps a zero scale from dividing.
    const double position = point + seconds * copy.scene->videoRate / std::max(copy.scene->videoScale, 1);
    const double truncated = std::trunc(position);
    copy.time = position;
    // copy.time keeps the fraction while the frame drops it. Clamping comes before the cast
    // because converting a double outside the int range is undefined.
    copy.frame = static_cast<std::int32_t>(std::clamp(truncated, double(INT_MIN), double(INT_MAX)));
    copy.updateSectionTime();
}

// Time and frame stay as they are. The section time is recomputed last because it has to follow
// the new object.
void makeCurrent(Render::RenderVideoTargetObject& copy, const std::shared_ptr<Edit::Object>& object)
{
    copy.object = object;
    copy.layer = object->layer;
    copy.updateSectionTime();
}

// The first effect alone decides; an object without effects is not an input.
bool isInput(const Edit::Object& object)
{
    return !object.effects.list.empty() && object.effects.list.front()->kind == Effect::EffectKind::Input;
}

// The number track a target names, or null.
Effect::EffectItemNumber* findTrack(bool numeric, const std::string& target)
{
    std::string key;
    if (numeric) {
        // A numeric target 0 gives the key "track0", and so does "track.0". A name that doesn't
        // start with a digit, as in "track.size", is looked up as "@local size".
        key = "track" + target;
    } else if (startsWith(target, "track.")) {
        const std::string name = target.substr(6);
        key = !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) ? "track" + name : "@local " + name;
    } else {
        return nullptr;
    }
    runningEffect();
    Effect::EffectItem* item = findScriptItem(key);
    // The range test relies on Number and SpeedNumber enclosing the numeric types in the
    // enumeration, so a type added between them is treated as a number here and in
    // effectItemValue.
    if (item == nullptr || item->typeCode < Effect::EffectItemType::Number ||
        item->typeCode > Effect::EffectItemType::SpeedNumber) {
        return nullptr;
    }
    return dynamic_cast<Effect::EffectItemNumber*>(item);
}

// The object of the layer (1-based) at the frame, as the layer target sees it.
std::shared_ptr<Edit::Object> layerObject(const Render::RenderVideoTargetObject& copy, std::int32_t layer)
{
    if (copy.scene == nullptr || layer < 1 || layer - 1 >= copy.scene->layers.getLayerCount()) {
        return nullptr;
    }
    std::shared_ptr<Edit::Object> object =
        copy.scene->getVisibleObjectAt(layer - 1, copy.frame, Effect::EffectMedia::Video);
    if (!object || !isInput(*object)) {
        return nullptr;
    }
    return object;
}

// The view comes from the second entry of the effect list, evaluated at the copy's time. Without
// an input object or a second effect, a default view is returned, so placement names still give
// values.
Render::RenderVideoTargetObjectView placement(Render::RenderVideoTargetObject& copy)
{
    if (copy.object && isInput(*copy.object) && copy.object->effects.list.size() > 1) {
        return copy.object->effects.list[1]->getOutputView(copy);
    }
    return {};
}

// Returns the count so that callers can hand it straight back to Lua as their number of results.
int pushNumbers(Lua::lua_State* state, const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        lua().lua_pushnumber(state, values[i]);
    }
    return count;
}

int pushView(Lua::lua_State* state, const std::string& target, const Render::RenderVideoTargetObjectView& view)
{
    static constexpr const char* triples[] = {"pos", "angle", "scale", "center"};
    // The row order must match both name tables: a single name at index i reads row i / 3, element
    // i % 3, so "ry" (4) is the second rotation value. The centre row has its own names further
    // down.
    const float* const rows[] = {view.position, view.rotation, view.scale, view.centre};
    for (int i = 0; i < 4; ++i) {
        if (target == triples[i]) {
            return pushNumbers(state, rows[i], 3);
        }
    }
    static constexpr const char* singles[] = {"x", "y", "z", "rx", "ry", "rz", "sx", "sy", "sz"};
    for (int i = 0; i < 9; ++i) {
        if (target == singles[i]) {
            return pushNumbers(state, rows[i / 3] + i % 3, 1);
        }
    }
    const float sx = view.scale[0];
    const float sy = view.scale[1];
    if (target == "alpha") {
        return pushNumbers(state, &view.alpha, 1);
    }
    if (target == "zoom") {
        // The largest of the three scales as a percentage: 0.5, 2 and 1 give 200.
        const float zoom = 100.0f * std::max({sx, sy, view.scale[2]});
        return pushNumbers(state, &zoom, 1);
    }
    if (target == "aspect") {
        float aspect = 0.0f;
        // Dividing by the larger scale, which this test ensures is positive, avoids a division by
        // zero. Scales 1 and 2 (x, y) give 0.5, 2 and 1 give -0.5, and equal ones give 0.
        if (sx > 0.0f || sy > 0.0f) {
            aspect = sy > sx ? 1.0f - sx / sy : sy / sx - 1.0f;
        }
        return pushNumbers(state, &aspect, 1);
    }
    static constexpr const char* centres[] = {"cx", "cy", "cz"};
    for (int i = 0; i < 3; ++i) {
        if (target == centres[i]) {
            return pushNumbers(state, view.centre + i, 1);
        }
    }
    throw std::runtime_error("invalid get value target");
}

int effectItemValue(Lua::lua_State* state)
{
    const std::string effectText = checkString(state, 1);
    const std::string itemText = checkString(state, 2);
    std::wstring effectName = System::utf8ToWide(effectText);
    std::int32_t occurrence = 0;
    const std::size_t colon = effectText.rfind(':');
    std::int32_t read = 0;
    // The text after the last colon counts as an occurrence only if it reads as an integer:
    // "Blur:2" looks for "Blur" with occurrence 2, while "Blur:x" stays a whole name. Negative
    // numbers become 0.
    if (colon != std::string::npos && readInteger(effectText.substr(colon + 1), read)) {
        effectName = System::utf8ToWide(effectText.substr(0, colon));
        occurrence = std::max(read, 0);
    }
    const Render::RenderVideoTargetObject& context = renderContext();
    if (!context.object) {
        return 0;
    }
    Effect::EffectItem* item =
        context.object->effects.findEffectItem(System::utf8ToWide(itemText), effectName, occurrence);
    if (item == nullptr) {
        return 0;
    }
    if (item->typeCode >= Effect::EffectItemType::Number && item->typeCode <= Effect::EffectItemType::SpeedNumber) {
        auto* number = dynamic_cast<Effect::EffectItemNumber*>(item);
        Render::RenderVideoTargetObject copy = renderTarget();
        // Time and section are arguments 3 and 4 here, one place later than in getValue, because
        // the item name takes the second.
        applyTime(state, copy, 3);
        if (number == nullptr) {
            return 0;
        }
        lua().lua_pushnumber(state, number->getValue(copy));
        return 1;
    }
    // Items outside the numeric range are returned as text, and any time arguments are ignored.
    const std::string text = item->toString();
    lua().lua_pushstring(state, text.c_str());
    return 1;
}

}  // namespace

int getValue(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const int arguments = l.lua_gettop(state);
    // Reading the text turns a number argument into a string in place.
    const bool numeric = l.lua_type(state, 1) == LUA_TNUMBER;
    std::string target = checkString(state, 1);
    if (target == "scenechange") {
        l.lua_pushnumber(state, currentInstance().sceneChangeProgress);
        return 1;
    }
    // A second argument that isn't a number makes this an effect and item request. lua_isnumber
    // also accepts numeric strings, so "5" is taken as a time.
    if (arguments >= 2 && l.lua_isnumber(state, 2) == 0) {
        return effectItemValue(state);
    }
    Effect::EffectItemNumber* track = findTrack(numeric, target);
    Render::RenderVideoTargetObject copy = renderTarget();

    if (track == nullptr) {
        if (startsWith(target, "layer")) {
            std::size_t begin = 5;
            while (begin < target.size() && target[begin] == ' ') {
                ++begin;
            }
            std::size_t end = begin;
            // The number ends at a dot or a control character, and spaces around it are dropped:
            // "layer 2 .x" gives layer 2 and the inner name "x".
            while (end < target.size() && target[end] != '.' && static_cast<unsigned char>(target[end]) >= 0x20) {
                ++end;
            }
            std::size_t last = end;
            while (last > begin && target[last - 1] == ' ') {
                --last;
            }
            std::int32_t layer = 0;
            if (!readInteger(target.substr(begin, last - begin), layer)) {
                System::Log::scriptW(scriptName().c_str(), L"invalid layer parameter");
                return 0;
            }
            const std::string inner = end < target.size() && target[end] == '.' ? target.substr(end + 1) : "";
            // Runs before applyTime, so the layer is searched at the current frame, and a time
            // argument then counts from the start of the object found.
            const std::shared_ptr<Edit::Object> found = layerObject(copy, layer);
            // A bare "layer2" asks only whether there is such an object, so its absence is
            // answered with false instead of no result.
            if (inner.empty()) {
                l.lua_pushboolean(state, found ? 1 : 0);
                return 1;
            }
            if (!found) {
                return 0;
            }
            makeCurrent(copy, found);
            target = inner;
        }
        // An object that isn't an input has no placement of its own here, so the first object of
        // the chain stands in for it, also for the time and frame names.
        if (copy.object && !isInput(*copy.object) && copy.chain && !copy.chain->empty()) {
            makeCurrent(copy, copy.chain->front());
        }
    }
    applyTime(state, copy, 2);

    if (track != nullptr) {
        // The value is narrowed to float before it is pushed, unlike a number read through
        // effectItemValue.
        l.lua_pushnumber(state, static_cast<float>(track->getValue(copy)));
        return 1;
    }
    const std::int32_t start = copy.object ? copy.object->frame.start : 0;
    if (target == "time") {
        const double rate = copy.scene != nullptr ? copy.scene->videoRate : 30.0;
        const double scale = copy.scene != nullptr ? copy.scene->videoScale : 1.0;
        // Reverses applyTime's conversion: position 160 with start 100 at 30 / 1 gives 2 seconds.
        // Without a scene, 30 frames per second is assumed.
        l.lua_pushnumber(state, (copy.time - start) * scale / rate);
        return 1;
    }
    if (target == "frame_s") {
        l.lua_pushinteger(state, start);
        return 1;
    }
    if (target == "frame_e") {
        l.lua_pushinteger(state, copy.object ? copy.object->frame.end : 0);
        return 1;
    }
    // The names handled above are gone by now, so whatever is left must be a placement name or
    // pushView throws.
    return pushView(state, target, placement(copy));
}

int filter(Lua::lua_State*)
{
    throw std::runtime_error("unsupported");
}

}  // namespace Script::ValueFunctions
