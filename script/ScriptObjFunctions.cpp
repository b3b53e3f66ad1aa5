/*
 * Implements functions that scripts call to read data blocks and run information, add message
 * text, draw random numbers, apply effects to the run's image and draw it in several pieces. Those
 * called from Lua read their arguments from the stack and return the number of values they pushed.
 * The ones that filter store the object variables first, move the run's image through the filter,
 * put the result back in its place and load the variables again. multiObject repeats this for each
 * piece around a call back into the script, and drawPiece puts the result on the frame.
 */
#include "script/ScriptObjFunctions.h"

#include <stdexcept>

#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/Version.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemData.h"
#include "effect/object/FilterObject.h"
#include "effect/script/SceneChangeScript.h"
#include "media/ResourceBuffer.h"
#include "platform/os/Machine.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/FrameBufferFlagScope.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/ScriptBudget.h"
#include "script/ScriptHooks.h"
#include "script/ScriptRandom.h"
#include "script/ScriptRunContext.h"

namespace Script::ObjFunctions {

namespace {

constexpr std::int32_t kImageMax = 16384;

// An index past the last argument has type -1 and nil has type 0, so a missing argument and an
// explicit nil both count as absent.
bool present(Lua::lua_State* state, int index)
{
    return lua().lua_type(state, index) > LUA_TNIL;
}

// The number's own text in the run time's formatting, read from a copy.
std::string numberText(Lua::lua_State* state, int index)
{
    const Plugin::LuaModule& l = lua();
    // lua_tolstring turns a number into a string in its own slot; the copy keeps the argument
    // itself a number.
    l.lua_pushvalue(state, index);
    std::size_t length = 0;
    const char* text = l.lua_tolstring(state, -1, &length);
    std::string result(text != nullptr ? text : "", text != nullptr ? length : 0);
    l.pop(state);
    return result;
}

// Takes an optional seed at seedIndex and an optional frame right after it. Each falls back on its
// own: rand(1, 6, nil, 10) keeps the base seed and fixes the frame at 10.
std::uint64_t drawRandom(Lua::lua_State* state, int seedIndex)
{
    RandomSourceStorage storage;
    const Plugin::ScriptRandom::Source source = randomSource(storage);
    std::int32_t seed = Plugin::ScriptRandom::baseSeed(source);
    std::int32_t frame = source.frame;
    if (present(state, seedIndex)) {
        seed = Plugin::ScriptRandom::applySeed(seed, checkInteger(state, seedIndex));
    }
    if (present(state, seedIndex + 1)) {
        // Keeps the low 32 bits, so 4294967297 becomes frame 1.
        frame = static_cast<std::int32_t>(static_cast<std::uint64_t>(checkInteger(state, seedIndex + 1)));
    }
    return Plugin::ScriptRandom::generate(seed, frame);
}

// An image without width or height counts as none, and the effect functions then return without
// doing anything.
bool hasImage()
{
    const std::unique_ptr<Media::ResourceBuffer>& image = runImage();
    return image && image->width != 0 && image->height != 0;
}

// Gives one value to the parameter of a temporary effect; false ends the list.
bool setEffectParameter(Lua::lua_State* state, Effect::EffectBase& effect, int nameIndex)
{
    const Plugin::LuaModule& l = lua();
    const int valueType = l.lua_type(state, nameIndex + 1);
    // Nil, a table or any other type in the value's place ends the list, and the pairs after it
    // are not looked at.
    if (valueType != LUA_TNUMBER && valueType != LUA_TSTRING) {
        return false;
    }
    const std::string parameter = checkString(state, nameIndex);
    const bool isNumber = valueType == LUA_TNUMBER;
    const std::string value = isNumber ? numberText(state, nameIndex + 1) : checkString(state, nameIndex + 1);
    const std::wstring parameterName = System::utf8ToWide(parameter);
    // Current names are tried before old ones, so an old name that equals another item's current
    // name reaches that other item.
    for (Effect::EffectItem* item : effect.items) {
        if (item->name == parameterName) {
            if (isNumber) {
                item->fromStringAlt(value);
            } else {
                item->fromString(value);
            }
            return true;
        }
    }
    if (Effect::EffectItem* item = effect.findItemByOldName(parameter)) {
        item->loadVnjValue(value, parameterName, effect.name, isNumber);
        return true;
    }
    System::Log::scriptW(scriptName().c_str(), L"invalid filter effect param. effect=%ls param=%ls", effect.name,
                         parameterName.c_str());
    // A name the effect does not know is logged and passed over; true lets the pairs after it
    // still be applied.
    return true;
}

// Handles effect() without arguments: sends the run's image through the target's filterVideo,
// giving it the running effect. Does nothing while the context has a frame buffer or when there is
// no image.
int effectOnRest()
{
    Render::RenderVideoTargetObject& context = renderContext();
    if (context.frameBuffer) {
        return 0;
    }
    Render::RenderVideoTargetObject& target = renderTarget();
    if (!hasImage()) {
        return 0;
    }
    storeObjectVariables();
    {
        // The inner block makes this scope end before the variables are loaded again.
        Render::FrameBufferFlagScope cleared(target, false);
        std::unique_ptr<Media::ResourceBuffer>& image = runImage();
        // image refers to the run's own slot, so this assignment replaces the run's image; an
        // empty result leaves the run without one.
        image = target.filterVideo(std::move(image), &runningEffect());
    }
    loadObjectVariables();
    return 0;
}

// Multiplies as unsigned because signed overflow is undefined: 65536 times 65536 wraps to 0.
std::int32_t wrapProduct(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Puts the context's sub-object numbering back, also when the script's function fails.
class SubObjectScope {
public:
    // Nested calls multiply their numbering: inside piece 2 of 3, counted from 0, a count of 4
    // gives instanceCount 12 and instanceIndex 8, so the inner pieces run from 8 to 11.
    SubObjectScope(Render::RenderVideoTargetObject& context, std::int32_t count)
        : context_(context), index_(context.instanceIndex), count_(context.instanceCount)
    {
        context.instanceCount = wrapProduct(count_, count);
        context.instanceIndex = wrapProduct(index_, count);
    }
    ~SubObjectScope()
    {
        context_.instanceIndex = index_;
        context_.instanceCount = count_;
    }
    SubObjectScope(const SubObjectScope&) = delete;
    SubObjectScope& operator=(const SubObjectScope&) = delete;

private:
    Render::RenderVideoTargetObject& context_;
    std::int32_t index_;
    std::int32_t count_;
};

}  // namespace

int data(Lua::lua_State* state)
{
    runningEffect();
    const std::string name = checkString(state, 1);
    // The script leaves out the prefix: data("curve") looks for the item "data.curve".
    Effect::EffectItem* item = findScriptItem("data." + name);
    if (item != nullptr && item->typeCode == Effect::EffectItemType::Data) {
        auto* block = dynamic_cast<Effect::EffectItemData*>(item);
        // An empty block has no bytes to point at and ends in the same error as an unknown name.
        if (block != nullptr && !block->bytes.empty()) {
            // The script gets the address of the item's own bytes, without their length; it holds
            // only as long as the item keeps that buffer.
            lua().lua_pushlightuserdata(state, block->bytes.data());
            return 1;
        }
    }
    throw std::runtime_error("invalid data name");
}

// The name decides how many values come back, three for "bpm" and two for "image_max", so each
// branch must return exactly the count it pushed.
int getInfo(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const std::string name = checkString(state, 1);
    if (name == "filter") {
        l.lua_pushboolean(state, renderContext().frameBuffer ? 1 : 0);
        return 1;
    }
    if (name == "clock") {
        const auto* settings = System::Singleton<Setting::SettingService>::getInstance();
        double seconds = 0.0;
        // Without settings or a counter frequency the clock reads 0, which also avoids a division
        // by zero. With a frequency of 10000000, a difference of 25000000 counts gives 2.5
        // seconds.
        if (settings != nullptr && settings->system.counterFrequency > 0) {
            seconds = static_cast<double>(Platform::Os::performanceCounter() - settings->system.startCounter) /
                      static_cast<double>(settings->system.counterFrequency);
        }
        l.lua_pushnumber(state, seconds);
        return 1;
    }
    if (name == "script_time") {
        l.lua_pushnumber(state, scriptTime());
        return 1;
    }
    if (name == "script_path") {
        // Ends in a slash so that a script can append a file name directly.
        const std::string path = System::wideToUtf8(scriptFolder()) + "/";
        l.lua_pushstring(state, path.c_str());
        return 1;
    }
    if (name == "saving") {
        const ScriptHooks& hooks = scriptHooks();
        // An unset hook reads as not saving.
        l.lua_pushboolean(state, hooks.isOutputRunning && hooks.isOutputRunning() ? 1 : 0);
        return 1;
    }
    if (name == "bpm") {
        const Edit::Scene* scene = renderContext().scene;
        // Without a scene there is no tempo to give, and the script gets the same error as for an
        // unknown name.
        if (scene == nullptr) {
            throw std::runtime_error("invalid get info name");
        }
        l.lua_pushnumber(state, static_cast<double>(scene->view.tempoBpm));
        l.lua_pushinteger(state, scene->view.tempoBeat);
        l.lua_pushnumber(state, static_cast<double>(scene->view.tempoOffset));
        return 3;
    }
    if (name == "image_max") {
        l.lua_pushinteger(state, kImageMax);
        l.lua_pushinteger(state, kImageMax);
        return 2;
    }
    if (name == "version") {
        l.lua_pushinteger(state, System::Version::kBuild);
        return 1;
    }
    throw std::runtime_error("invalid get info name");
}

int mes(Lua::lua_State* state)
{
    appendMessage(System::utf8ToWide(checkString(state, 1)));
    return 0;
}

int rand(Lua::lua_State* state)
{
    const std::int64_t a = checkInteger(state, 1);
    const std::int64_t b = checkInteger(state, 2);
    // The range takes up arguments 1 and 2, so seed and frame are 3 and 4; rand1 has no range and
    // reads them from 1 and 2.
    const std::uint64_t value = drawRandom(state, 3);
    lua().lua_pushinteger(state, static_cast<lua_Integer>(Plugin::ScriptRandom::toRange(a, b, value)));
    return 1;
}

int rand1(Lua::lua_State* state)
{
    lua().lua_pushnumber(state, Plugin::ScriptRandom::toUnit(drawRandom(state, 1)));
    return 1;
}

int effect(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const int count = l.lua_gettop(state);
    if (count == 0) {
        return effectOnRest();
    }
    Render::RenderVideoTargetObject& target = renderTarget();
    if (!hasImage()) {
        return 0;
    }
    const std::wstring name = System::utf8ToWide(checkString(state, 1));
    auto* service = System::Singleton<Effect::EffectService>::getInstance();
    std::shared_ptr<Effect::EffectBase> filter = service != nullptr ? service->createEffect(name) : nullptr;
    // An unknown name, an effect of another kind or a filter that does not handle video is logged
    // and leaves the image as it was; the script runs on.
    if (!filter || filter->kind != Effect::EffectKind::Filter ||
        (filter->media != Effect::EffectMedia::Video && filter->media != Effect::EffectMedia::VideoAudio)) {
        System::Log::scriptW(scriptName().c_str(), L"invalid filter effect. effect=%ls", name.c_str());
        return 0;
    }
    // i stands on a value and i - 1 on its name. With effect("x", "a", 1, "b") count is 4, so "a"
    // is set and the last name, which has no value, is ignored.
    for (int i = 3; i <= count; i += 2) {
        if (!setEffectParameter(state, *filter, i - 1)) {
            break;
        }
    }
    storeObjectVariables();
    {
        Render::FrameBufferFlagScope cleared(target, false);
        std::unique_ptr<Media::ResourceBuffer>& image = runImage();
        image = filter->filterVideo(target, std::move(image));
    }
    loadObjectVariables();
    return 0;
}

int multiObject(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    // 2.9 gives 2. NaN fails both comparisons below and gives 0; a negative count passes them, but
    // the loop then runs no piece.
    const double wanted = checkNumber(state, 1);
    // Truncated; what no 32-bit count holds draws nothing.
    const std::int32_t count = wanted > -2147483648.0 && wanted < 2147483648.0 ? static_cast<std::int32_t>(wanted) : 0;
    // Checked before any variable is stored, and also for a count of 0.
    if (l.lua_type(state, 2) != LUA_TFUNCTION) {
        throw std::runtime_error(std::string("bad argument #2 (function expected, got ") + typeName(state, 2) + ")");
    }
    // Each round begins by loading the variables, so the script's current values have to be stored
    // before the first one.
    storeObjectVariables();
    Render::RenderVideoTargetObject& context = renderTarget();
    Effect::EffectBase& running = runningEffect();
    {
        SubObjectScope pieces(context, count);
        for (std::int32_t i = 0; i < count; ++i) {
            // A count of billions of pieces is one call: each piece is looked at.
            RunBudget::checkCall();
            loadObjectVariables();
            // The call uses up this copy; the function itself stays at index 2 for the next round.
            l.lua_pushvalue(state, 2);
            callBack(state, 0, 0);
            storeObjectVariables();
            // The copy carries this piece's instanceIndex. What filtering does to the copy's own
            // fields does not reach the next piece.
            Render::RenderVideoTargetObject piece = context;
            std::unique_ptr<Media::ResourceBuffer>& image = runImage();
            image = piece.applyFilterVideo(std::move(image), &running, &context);
            if (image) {
                drawPiece(piece, image);
            }
            // Advances also when the filter gave no image, so later pieces keep their numbers.
            ++context.instanceIndex;
        }
    }
    // Reached for a count of 0 or less too, but not when the script's function throws.
    setDrawn();
    loadObjectVariables();
    return 0;
}

// The first effect in the object's list decides who draws. The two special cases only borrow the
// image through a raw pointer, while outputVideo is handed the image itself.
void drawPiece(Render::RenderVideoTargetObject& piece, std::unique_ptr<Media::ResourceBuffer>& image)
{
    Media::RenderBuffer* frame = piece.view.target;
    // A piece without a target buffer, an object or effects is left undrawn without an error.
    if (frame == nullptr || !piece.object || piece.object->effects.list.empty()) {
        return;
    }
    Effect::EffectBase& first = *piece.object->effects.list.front();
    // The filter object and a scene-change script draw with their own drawing parts.
    if (auto* filterObject = dynamic_cast<Effect::FilterObject*>(&first)) {
        filterObject->drawObject(piece, *frame, image.get());
        return;
    }
    if (first.kind == Effect::EffectKind::Control) {
        if (auto* sceneChange = dynamic_cast<Effect::SceneChangeScript*>(&first)) {
            sceneChange->drawObject(piece, *frame, image.get());
            return;
        }
    }
    piece.outputVideo(*frame, std::move(image));
}

}  // namespace Script::ObjFunctions
