/*
 * Carries out the script calls that set text style and drawing state and that answer questions
 * about the running object, its tracks and its effect list. Each entry function reads its
 * arguments from the Lua stack and returns the number of results it pushed. setOption and
 * getOption choose a branch by the name in argument 1 and reach the state behind it through the
 * accessors for the render target, the running effect and the current instance. Both handle
 * "camera_param" through one field list, so a table read by one can be handed to the other.
 */
#include "script/ScriptOptionFunctions.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/Log.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementBase.h"
#include "effect/object/CameraControl.h"
#include "effect/script/ScriptEffect.h"
#include "project/Object.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"
#include "render/RenderVideoTargetObject.h"
#include "render/ResourceCache.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptRunContext.h"

namespace Script::OptionFunctions {

namespace {

// Upper limit for a blend given as a number. It equals the highest value in blendTypeTable, so a
// higher entry there needs this raised too.
constexpr std::int64_t kBlendMax = 30;

// False for both an absent argument and an explicit nil: lua_type gives -1 past the top of the
// stack and 0 for nil, and neither is above LUA_TNIL.
bool present(Lua::lua_State* state, int index)
{
    return lua().lua_type(state, index) > LUA_TNIL;
}

// The numbers have gaps (12 is followed by 20, 23 by 30), so a value is not a position in the list
// and must be stored as written here.
const std::unordered_map<std::string, std::int32_t>& blendTypeTable()
{
    static const std::unordered_map<std::string, std::int32_t> table = {
        {"none", 0},       {"add", 1},         {"sub", 2},         {"mul", 3},         {"screen", 4},
        {"overlay", 5},    {"light", 6},       {"dark", 7},        {"brightness", 8},  {"chroma", 9},
        {"shadow", 10},    {"light_dark", 11}, {"diff", 12},       {"alpha_add", 20},  {"alpha_add2", 21},
        {"alpha_max", 22}, {"alpha_sub", 23},  {"rgba_add", 30},
    };
    return table;
}

// The camera control above the running object, whose record the script reads and writes.
Effect::CameraState& cameraRecord()
{
    const Render::RenderVideoTargetObject& target = renderTarget();
    Effect::CameraControl* control = Effect::CameraControl::of(target);
    // Reading and writing both pass through here, so without a control the call ends before any
    // field is touched.
    if (control == nullptr) {
        throw std::runtime_error("no camera control");
    }
    return control->recordFor(target);
}

// The fields of "camera_param" in their order. The up vector is given as 0 − v, so that
// a zero stays positive.
float* cameraValue(Effect::CameraState& record, std::size_t field)
{
    // The order must match kCameraFields entry by entry: field 4 is "tx" and gives target[0],
    // field 7 is "rz" and gives tilt. The pointers lead into the caller's record, so a write
    // through one changes the camera itself. Callers keep field below 11.
    float* const places[] = {&record.eye[0],    &record.eye[1],    &record.eye[2], &record.focalLength,
                             &record.target[0], &record.target[1], &record.target[2], &record.tilt,
                             &record.up[0],     &record.up[1],     &record.up[2]};
    return places[field];
}

// A new key needs its place at the same position in cameraValue, and kCameraUp must move with the
// up vector if the key goes in before it.
constexpr const char* kCameraFields[] = {"x", "y", "z", "d", "tx", "ty", "tz", "rz", "ux", "uy", "uz"};
// The up vector's fields are the last three.
constexpr std::size_t kCameraUp = 8;

// Splits a 0xRRGGBB number into floats from 0 to 1 and always sets alpha to 1. Bits above the
// lowest 24 are ignored: 0xFF8000 gives 1.0, about 0.502 and 0.0.
void setColor(float (&color)[4], std::int64_t value)
{
    const auto c = static_cast<std::uint32_t>(value);
    color[0] = static_cast<float>((c >> 16) & 255) / 255.0f;
    color[1] = static_cast<float>((c >> 8) & 255) / 255.0f;
    color[2] = static_cast<float>(c & 255) / 255.0f;
    color[3] = 1.0f;
}

// Chooses where the script's later drawing goes by setting the instance's drawTarget. A null
// drawTarget stands for the frame itself, which is also the outcome when there is no resource
// cache.
void setDrawTarget(Lua::lua_State* state)
{
    const std::string kind = checkString(state, 2);
    Plugin::LuaInstance& instance = currentInstance();
    if (kind == "framebuffer" || kind == "frm") {
        instance.drawTarget.reset();
        return;
    }
    if (kind != "tempbuffer" && kind != "tmp") {
        throw std::runtime_error("invalid drawtarget type");
    }
    Render::RenderVideoTargetObject& target = renderTarget();
    Render::ResourceCache* cache = target.resourceCache;
    // Without a size the buffer is only looked up, so what was drawn into it earlier is kept.
    // Giving a size is what creates and clears it.
    if (lua().lua_gettop(state) < 3) {
        instance.drawTarget = cache != nullptr ? cache->find("tempbuffer") : nullptr;
        return;
    }
    const std::int64_t width = checkInteger(state, 3);
    const std::int64_t height = checkInteger(state, 4);
    if (cache == nullptr) {
        instance.drawTarget.reset();
        return;
    }
    // Clamps the 64-bit value before narrowing it. A width of -5 becomes 0, while a plain cast
    // would turn it into 4294967291.
    const auto side = [](std::int64_t value) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, Media::ResourceBuffer::kMaxSize));
    };
    instance.drawTarget = cache->getOrCreate("tempbuffer", side(width), side(height));
    // Zero in all four channels makes the buffer start out transparent, even when the cache hands
    // back one that was already drawn to.
    if (instance.drawTarget && instance.drawTarget->texture) {
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        instance.drawTarget->clear(clear);
    }
}

// Reads argument 2 as a number or a name; leaving it out selects 0, the same as "none".
std::int32_t blendOf(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    if (l.lua_gettop(state) < 2) {
        return 0;
    }
    // lua_isnumber also accepts text that reads as a number, so "3" is taken as 3 and not looked
    // up as a name. Numbers are clamped, so 99 becomes 30 and -1 becomes 0, while an unknown name
    // throws.
    if (l.lua_isnumber(state, 2) != 0) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(checkInteger(state, 2), 0, kBlendMax));
    }
    const auto found = blendTypeTable().find(checkString(state, 2));
    if (found == blendTypeTable().end()) {
        throw std::runtime_error("invalid blend type");
    }
    return found->second;
}

// The name of the script filter `offset` places from the running effect, or
// empty; with skip, disabled effects are passed over without counting.
std::string scriptNameAt(std::int64_t offset, bool skip)
{
    Effect::EffectBase& running = runningEffect();
    const Render::RenderVideoTargetObject& context = renderContext();
    if (!context.object) {
        return {};
    }
    const auto& list = context.object->effects.list;
    std::int64_t index = -1;
    // Compares addresses, not names, so two filters with the same name on one object are told
    // apart.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &running) {
            index = static_cast<std::int64_t>(i);
            break;
        }
    }
    if (index < 0) {
        return {};
    }
    const std::int64_t step = offset < 0 ? -1 : 1;
    // Walks one place at a time and counts down only on places that qualify. With offset 2, skip
    // set and a disabled effect directly after the running one, it passes that effect, counts the
    // next two and stops at index + 3. Leaving the list at either end gives an empty name.
    for (std::int64_t remaining = offset < 0 ? -offset : offset; remaining > 0;) {
        index += step;
        if (index < 0 || index >= static_cast<std::int64_t>(list.size())) {
            return {};
        }
        if (skip && list[static_cast<std::size_t>(index)]->disable) {
            continue;
        }
        --remaining;
    }
    // An offset of 0 never enters the loop, so the running effect itself is tested here. Effects
    // of other kinds were counted as places on the way, but landing on one gives an empty name.
    const auto* script = dynamic_cast<const Effect::ScriptEffect*>(list[static_cast<std::size_t>(index)].get());
    if (script == nullptr || script->kind != Effect::EffectKind::Filter) {
        return {};
    }
    return System::wideToUtf8(script->name);
}

}  // namespace

// Each branch pushes exactly one result and returns 1. An unknown name throws, because the script
// is waiting for a value; setOption only logs in that case.
int getOption(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const std::string name = checkString(state, 1);
    if (name == "track_mode") {
        runningEffect();
        const std::string track = checkString(state, 2);
        const Effect::EffectItemNumber* item = currentInstance().findNumberItem(track);
        if (item == nullptr) {
            throw std::runtime_error("invalid track name");
        }
        const Effect::MovementBase* movement = item->movement;
        // The result has two types: the integer 0 for a track without movement, whether the
        // pointer is null or the movement is the entry named here, and otherwise the movement's
        // name as UTF-8 text.
        if (movement == nullptr || std::wstring(movement->name) == L"移動無し") {
            l.lua_pushinteger(state, 0);
        } else {
            l.lua_pushstring(state, System::wideToUtf8(movement->name).c_str());
        }
        return 1;
    }
    if (name == "section_num") {
        const Render::RenderVideoTargetObject& context = renderContext();
        // Without an object the answer is 1, so a script can still loop over or divide by the
        // section count.
        l.lua_pushinteger(state, context.object ? context.object->frame.getSectionCount() : 1);
        return 1;
    }
    if (name == "multi_object") {
        l.lua_pushboolean(state, renderTarget().instanceCount != 1 ? 1 : 0);
        return 1;
    }
    if (name == "camera_mode") {
        l.lua_pushboolean(state, renderTarget().view.camera ? 1 : 0);
        return 1;
    }
    if (name == "camera_param") {
        Effect::CameraState& record = cameraRecord();
        l.lua_createtable(state, 0, static_cast<int>(std::size(kCameraFields)));
        for (std::size_t i = 0; i < std::size(kCameraFields); ++i) {
            const float value = *cameraValue(record, i);
            // The up vector is negated here and again in setOption, so reading the table and
            // writing it back unchanged leaves the record as it was.
            l.lua_pushnumber(state, i >= kCameraUp ? 0.0f - value : value);
            l.lua_setfield(state, -2, kCameraFields[i]);
        }
        return 1;
    }
    if (name == "gui") {
        const Render::RenderVideoTargetObject& target = renderTarget();
        const Effect::EffectBase& running = runningEffect();
        // With several instances only the one at index 0 answers true, and a locked effect or a
        // target without anchors never does.
        l.lua_pushboolean(state, target.anchors != nullptr && target.instanceIndex == 0 && !running.lock ? 1 : 0);
        return 1;
    }
    if (name == "script_name") {
        const std::int64_t offset = present(state, 2) ? checkInteger(state, 2) : 0;
        const bool skip = l.lua_toboolean(state, 3) != 0;
        l.lua_pushstring(state, scriptNameAt(offset, skip).c_str());
        return 1;
    }
    throw std::runtime_error("invalid get option name");
}

// Arguments are positional and may stop early: setfont(name, size) changes two settings and leaves
// the others as they were. Arguments after the ninth are ignored.
int setFont(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    TextSetting& setting = textSetting();
    const int count = l.lua_gettop(state);
    // Each value is kept as it is read, so a bad later argument leaves the earlier ones set.
    for (int index = 1; index <= count && index <= 9; ++index) {
        switch (index) {
        case 1: setting.font = System::utf8ToWide(checkString(state, 1)); break;
        case 2: setting.size = checkNumber(state, 2); break;
        case 3: setting.type = static_cast<int>(checkInteger(state, 3)); break;
        case 4: setColor(setting.color1, checkInteger(state, 4)); break;
        case 5: setColor(setting.color2, checkInteger(state, 5)); break;
        // Lua truth applies to this flag and the next: only false and nil turn it off, so the
        // number 0 turns it on.
        case 6: setting.bold = l.lua_toboolean(state, 6) != 0; break;
        case 7: setting.italic = l.lua_toboolean(state, 7) != 0; break;
        case 8: setting.spacingX = checkNumber(state, 8); break;
        default: setting.spacingY = checkNumber(state, 9); break;
        }
    }
    return 0;
}

// Pushes no results. The branches change the render target, the current instance or the camera
// record, and those changes stay in place after the call returns.
int setOption(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const std::string name = checkString(state, 1);
    if (name == "focus_mode") {
        Render::RenderVideoTargetObject& target = renderTarget();
        const std::string mode = checkString(state, 2);
        // These flags are only ever switched on here; another mode name changes neither of them.
        if (mode == "fixed_size") {
            target.fixedSize = true;
        } else if (mode == "no_resize") {
            target.noResize = true;
        }
    } else if (name == "drawtarget" || name == "dst") {
        setDrawTarget(state);
    } else if (name == "sampler") {
        Render::RenderVideoTargetObject& target = renderTarget();
        const std::string sampler = present(state, 2) ? checkString(state, 2) : std::string();
        // A missing, nil or empty name drops the script's choice of sampler instead of being
        // looked up.
        if (sampler.empty()) {
            target.view.sampler.reset();
        } else {
            const std::size_t index = Shader::SamplerStateList::indexOfScriptName(sampler);
            target.view.sampler = Resource::ShaderResources::get().samplerStates.state(index);
        }
    } else if (name == "blend") {
        Render::RenderVideoTargetObject& target = renderTarget();
        target.view.blend = blendOf(state);
    } else if (name == "culling") {
        Render::RenderVideoTargetObject& target = renderTarget();
        target.view.hideBackFaces = checkInteger(state, 2) != 0;
    } else if (name == "billboard") {
        Render::RenderVideoTargetObject& target = renderTarget();
        target.view.billboard = static_cast<std::int32_t>(checkInteger(state, 2));
    } else if (name == "draw_state") {
        currentInstance().drawn = l.lua_toboolean(state, 2) != 0;
    } else if (name == "camera_param") {
        Effect::CameraState& record = cameraRecord();
        // Checked before the loop, so an argument that is not a table raises an error while the
        // record is still unchanged.
        l.luaL_checktype(state, 2, LUA_TTABLE);
        // A missing or non-numeric field writes 0.
        for (std::size_t i = 0; i < std::size(kCameraFields); ++i) {
            l.lua_getfield(state, 2, kCameraFields[i]);
            const float value = l.lua_isnumber(state, -1) != 0 ? static_cast<float>(l.lua_tonumber(state, -1)) : 0.0f;
            // Pops the field just read. Without it the stack would grow by one value for each key.
            l.lua_settop(state, -2);
            *cameraValue(record, i) = i >= kCameraUp ? 0.0f - value : value;
        }
    } else if (name == "antialias" || name == "shadow") {
        // Accepted for older scripts; nothing to change.
    } else {
        System::Log::script(scriptName().c_str(), "invalid set option name=%s", name.c_str());
    }
    return 0;
}

}  // namespace Script::OptionFunctions
