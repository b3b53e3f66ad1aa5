/*
 * Gives a script the sound that belongs to the frame being drawn. getAudio checks its arguments,
 * takes a buffer from sceneAudio or fileAudio, silences a channel if asked, turns the result into
 * one list of floats and hands that to Lua. Both sources answer null when there is nothing to
 * hear, and the script then gets no values back. Waiting for the scene's mix is the one step that
 * runs without the script lock, so no Lua call may be made inside it.
 */
#include "script/ScriptAudioFunctions.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Text.h"
#include "media/AudioBuffer.h"
#include "render/AudioCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoTargetObject.h"
#include "project/Scene.h"
#include "script/LuaBase.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptHooks.h"
#include "script/ScriptLock.h"
#include "script/ScriptRunContext.h"

namespace Script::AudioFunctions {

namespace {

// Used when the script passes no size. It caps raw samples; a spectrum is cut further, to 1024.
constexpr std::int64_t kDefaultSize = 65536;

// Gives up every level of the script lock while the audio worker renders: its
// chains run the script movements of audio tracks, which take the lock.
class ScriptLockReleased {
public:
    // The lock can be held several levels deep, so the count given up is kept and the destructor
    // takes back exactly that many, also when the wait throws.
    explicit ScriptLockReleased(Plugin::ScriptLock& lock) : lock_(lock), levels_(lock.releaseAll()) {}
    ~ScriptLockReleased() { lock_.reacquire(levels_); }
    ScriptLockReleased(const ScriptLockReleased&) = delete;
    ScriptLockReleased& operator=(const ScriptLockReleased&) = delete;

private:
    Plugin::ScriptLock& lock_;
    std::int32_t levels_;
};

// Null without a hook, without a scene or when the request yields no buffer.
std::shared_ptr<Media::AudioBuffer> sceneAudio(const Render::RenderVideoTargetObject& target)
{
    const auto& request = scriptHooks().requestSceneAudio;
    if (!request || target.scene == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer> buffer = request(*target.scene, target.frame);
    if (!buffer) {
        return nullptr;
    }
    {
        // The inner block ends before the buffer is handed on, so the lock is held again when
        // getAudio returns to Lua work.
        ScriptLockReleased released(currentInstance().getEngine().getLock());
        buffer->wait();
    }
    // Shares the worker's block for the rest of the call.
    return std::shared_ptr<Media::AudioBuffer>(buffer, &buffer->block);
}

// "C:\a.wav" and "/a.wav" count as absolute; "sub\a.wav" does not and is looked up from the
// script's folder.
bool isAbsolute(const std::string& name)
{
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || name.find(":\\") != std::string::npos;
}

std::shared_ptr<Media::AudioBuffer> fileAudio(const Render::RenderVideoTargetObject& target, const std::string& name)
{
    const auto& cacheOf = Cache::mediaCacheHooks().getAudioCache;
    Cache::AudioCache* cache = cacheOf ? cacheOf() : nullptr;
    if (cache == nullptr || target.scene == nullptr) {
        return nullptr;
    }
    std::wstring path = System::utf8ToWide(name);
    if (!isAbsolute(name)) {
        path = scriptFolder() + L"/" + path;
    }
    // The target's sample range for this frame sets start, rate and length, so the file runs along
    // with the object.
    const Render::RenderVideoTargetObject::FrameSampleRange range = target.getFrameSampleRange();
    std::unique_ptr<Media::AudioBuffer> audio =
        cache->getAudio(path, 0, {range.relative, range.rate}, range.count, 0.0, 1.0);
    // getAudio reads channel 0 without asking, so a buffer with no channels has to end here.
    if (!audio || audio->channels == 0) {
        return nullptr;
    }
    return std::shared_ptr<Media::AudioBuffer>(std::move(audio));
}

}  // namespace

// Returns count and rate when the caller passes a table to fill, and count, rate and a new table
// otherwise.
int getAudio(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const int arguments = l.lua_gettop(state);
    const std::string source = checkString(state, 2);
    std::string type = checkString(state, 3);
    std::int64_t size = kDefaultSize;
    if (arguments >= 4) {
        size = checkInteger(state, 4);
        if (size < 1) {
            return 0;
        }
    }
    const int bufferType = l.lua_type(state, 1);
    // A missing argument has type -1 and nil has 0, so both pass and ask for a new table. The
    // check stands before the audio request, so a wrong argument costs no rendering.
    if (bufferType != LUA_TTABLE && bufferType > LUA_TNIL) {
        throw std::runtime_error(std::string("attempt to index a ") + typeName(state, 1) + " value");
    }

    const Render::RenderVideoTargetObject& target = renderTarget();
    const std::shared_ptr<Media::AudioBuffer> audio =
        source == "audiobuffer" ? sceneAudio(target) : fileAudio(target, source);
    if (!audio) {
        return 0;
    }

    // A channel suffix silences the other channel, on a copy: the mix is shared.
    // A buffer without a second channel has only the one that is silenced.
    std::shared_ptr<Media::AudioBuffer> heard = audio;
    const std::size_t p = type.size() >= 2 ? type.size() - 2 : 0;
    // For "spectrum.l" p is 8: the dot and the 'l' match, channel 1 is silenced and type is cut
    // back to "spectrum" for the comparisons below.
    if (type.size() >= 2 && type[p] == '.' && (type[p + 1] == 'l' || type[p + 1] == 'r')) {
        heard = audio->clone();
        const int silenced = heard->channels < 2 || type[p + 1] == 'r' ? 0 : 1;
        std::fill_n(heard->getChannelData(silenced), heard->sampleCount, 0.0f);
        type.resize(p);
    }

    std::vector<float> values;
    if (type == "spectrum") {
        values = heard->getSpectrum(static_cast<std::int32_t>(std::min<std::int64_t>(size, 1024)));
    } else if (type == "fourier") {
        // The size argument has no effect on this form.
        values = heard->getFourier();
    } else {
        const float* left = heard->getChannelData(0);
        const float* right = heard->getChannelData(1);
        // The inner minimum never reads past the buffer; the floor of zero keeps a negative count
        // from becoming a huge unsigned size.
        values.resize(static_cast<std::size_t>(std::max<std::int64_t>(std::min<std::int64_t>(heard->sampleCount, size), 0)));
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The channels are added, not averaged: 0.25 on both sides gives 16384, and with one
            // side silenced 8192.
            values[i] = (left[i] + right[i]) * 32768.0f;
        }
    }
    const std::int32_t rate = target.scene != nullptr ? target.scene->audioRate : 0;

    const int n = static_cast<int>(values.size());
    if (bufferType == LUA_TTABLE) {
        // Lua counts from 1. Entries the table already had beyond n stay in it, so the script must
        // go by the returned count.
        for (int i = 0; i < n; ++i) {
            l.lua_pushinteger(state, i + 1);
            l.lua_pushnumber(state, values[static_cast<std::size_t>(i)]);
            l.lua_settable(state, 1);
        }
        l.lua_pushinteger(state, n);
        l.lua_pushinteger(state, rate);
        return 2;
    }
    l.lua_pushinteger(state, n);
    l.lua_pushinteger(state, rate);
    l.lua_createtable(state, n, 0);
    for (int i = 0; i < n; ++i) {
        l.lua_pushnumber(state, values[static_cast<std::size_t>(i)]);
        // With the number on top, the new table sits at -2.
        l.lua_rawseti(state, -2, i + 1);
    }
    return 3;
}

}  // namespace Script::AudioFunctions
