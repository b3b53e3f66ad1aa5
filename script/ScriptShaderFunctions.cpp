/*
 * Runs a script's own pixel and compute shaders over named buffers, called from Lua. Both entry
 * points take the same path: find the shader, read the target list and the resource list, read the
 * constants from argument 4, then bind, draw or dispatch, and unbind. The arguments are read
 * before anything is bound to the context here, so a bad one raises its error with no binding to
 * undo. A buffer's place in its list becomes its slot number.
 */
#include "script/ScriptShaderFunctions.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectService.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptShaderTable.h"
#include "media/ComputeShader.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/resource/ResourceService.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/ScriptBufferFunctions.h"
#include "script/ScriptPixelFunctions.h"
#include "script/ScriptRunContext.h"

namespace Script::ShaderFunctions {

namespace {

using ConstantPtr = std::shared_ptr<Platform::Gpu::Buffer>;

Media::Direct3DService& d3d()
{
    return Media::Direct3DService::Get();
}

// Splits the name at the first '@' and hands the shader part to the given lookup function. "blur"
// is sought in the running effect's own script, "blur@glow" in an instance of "glow" created for
// the lookup. Callers get a plain pointer that they do not own.
template <class Shader>
Shader* findScriptShader(const char* name, Shader* (*find)(Effect::ScriptResource&, const std::string&))
{
    if (name == nullptr) {
        return nullptr;
    }
    const std::string text = name;
    const std::size_t at = text.find('@');
    if (at == std::string::npos) {
        auto* script = dynamic_cast<Effect::ScriptEffect*>(&runningEffect());
        if (script == nullptr) {
            // Only a name without '@' needs the running effect to be a script effect;
            // "name@script" never asks for it.
            throw std::runtime_error("not effect script.");
        }
        return find(*script->getScriptResource(), text);
    }
    const std::string shaderName = text.substr(0, at);
    const std::string scriptName = text.substr(at + 1);
    // "@glow" and "blur@" have an empty half and count as not found, so they come out as null like
    // an unknown name.
    if (shaderName.empty() || scriptName.empty()) {
        return nullptr;
    }
    auto* service = System::Singleton<Effect::EffectService>::getInstance();
    std::shared_ptr<Effect::EffectBase> effect
        = service != nullptr ? service->createEffect(System::utf8ToWide(scriptName)) : nullptr;
    // The cast of a null pointer is null, so a missing service, an effect that was not created and
    // an effect that is no script effect all end in the same null result.
    auto* script = dynamic_cast<Effect::ScriptEffect*>(effect.get());
    // The table lives in the record the instance shares, so the shader outlasts the instance.
    return script != nullptr ? find(*script->getScriptResource(), shaderName) : nullptr;
}

// The numbers of argument 4, padded with zeros to whole 16-byte rows; none for nil or an empty table.
ConstantPtr readConstants(Lua::lua_State* state, int count)
{
    // The count is taken before any helper pushes a value, so it tells how many arguments the
    // script really passed.
    if (count < 4) {
        return nullptr;
    }
    const Plugin::LuaModule& l = lua();
    const int type = l.lua_type(state, 4);
    if (type == LUA_TNIL) {
        return nullptr;
    }
    if (type != LUA_TTABLE) {
        throw std::runtime_error(std::string("bad argument #4 (table expected, got ") + typeName(state, 4) + ")");
    }
    std::vector<float> values;
    l.lua_pushnil(state);
    // Index 4 counts from the bottom, so it still names the table while a key and a value lie on
    // top. The keys are ignored, and the values are taken in the order lua_next gives them.
    while (l.lua_next(state, 4) != 0) {
        values.push_back(static_cast<float>(checkNumber(state, -1)));
        // Drops the value but leaves the key, which the next lua_next needs to go on.
        l.pop(state);
    }
    if (values.empty()) {
        return nullptr;
    }
    // Direct3D wants constant buffers in multiples of 16 bytes, which is four floats. Five values
    // give (5 + 3) / 4 * 4 = 8 floats, or 32 bytes, the last three zero.
    values.resize((values.size() + 3) / 4 * 4, 0.0f);
    ConstantPtr buffer;
    Platform::Gpu::ContextScope scope(*d3d().device);
    Media::ConstantBufferCommon::create(buffer, values.data(), static_cast<std::uint32_t>(values.size() * 4));
    return buffer;
}

// Compares the underlying buffers and not the wrappers, because two list entries can be separate
// objects over one buffer.
bool isTargetBuffer(const Media::ShaderBufferList& targets, const Media::ShaderBufferInstance& buffer)
{
    for (const auto& target : targets) {
        if (target->getBuffer() == buffer.getBuffer()) {
            return true;
        }
    }
    return false;
}

// Binds each resource to its texture slot: a copy when a target is the same buffer.
template <class Bind>
void bindResources(Media::ShaderBufferList& resources, const Media::ShaderBufferList& targets, Bind bind)
{
    // The slot is the place in the finished list, not in the script's table: a name that
    // addShaderBuffer left out moves the later ones down by one. Direct3D does not let a shader
    // read a resource that is bound for writing in the same call, hence the copy.
    for (std::size_t i = 0; i < resources.size(); ++i) {
        Media::ShaderBufferInstance& resource = *resources[i];
        bind(static_cast<std::uint32_t>(i), isTargetBuffer(targets, resource) ? resource.getCopyShaderResourceView()
                                                                              : resource.getShaderResourceView());
    }
}

}  // namespace

Media::PixelShader* findScriptPixelShader(const char* name)
{
    return findScriptShader<Media::PixelShader>(name, &Effect::findPixelShader);
}

Media::ComputeShader* findScriptComputeShader(const char* name)
{
    return findScriptShader<Media::ComputeShader>(name, &Effect::findComputeShader);
}

// Adds at most one entry. "random" is a built-in texture and is tested first, so it wins over a
// buffer of that name; without the resource service it is looked up like any other name.
void addShaderBuffer(Media::ShaderBufferList& list, const char* name)
{
    if (name != nullptr && std::strcmp(name, "random") == 0) {
        if (auto* service = System::Singleton<Resource::ResourceService>::getInstance()) {
            // The service keeps the texture, so the wrapper may point at it.
            Platform::Gpu::ContextScope scope(*d3d().device);
            list.push_back(std::make_unique<Media::ShaderResourceBuffer>(*service->shuffledRampTexture.get()));
            return;
        }
    }
    if (std::unique_ptr<Media::ShaderBufferInstance> buffer = BufferFunctions::findReadBuffer(name)) {
        list.push_back(std::move(buffer));
    }
}

Media::ShaderBufferList readShaderBufferList(Lua::lua_State* state, int index)
{
    Media::ShaderBufferList list;
    const Plugin::LuaModule& l = lua();
    const int type = l.lua_type(state, index);
    if (type == LUA_TNIL || type == LUA_TNONE) {
        // An explicit nil means no buffers, but leaving the argument out altogether is an error.
        if (type == LUA_TNONE) {
            throw std::runtime_error("bad argument #" + std::to_string(index) + " (string expected, got no value)");
        }
        return list;
    }
    if (type == LUA_TTABLE) {
        l.lua_pushnil(state);
        // The index must be positive: the key and value pushed here would shift what a negative
        // one points at.
        while (l.lua_next(state, index) != 0) {
            const std::string name = checkString(state, -1);
            l.pop(state);
            addShaderBuffer(list, name.c_str());
        }
        return list;
    }
    addShaderBuffer(list, checkString(state, index).c_str());
    return list;
}

std::shared_ptr<Platform::Gpu::SamplerState> findSamplerState(const char* name)
{
    const std::size_t index = Shader::SamplerStateList::indexOfScriptName(name != nullptr ? name : "");
    Platform::Gpu::ContextScope scope(*d3d().device);
    return Resource::ShaderResources::get().samplerStates.state(index);
}

int pixelShader(Lua::lua_State* state)
{
    const int count = lua().lua_gettop(state);
    Media::PixelShader* shader = findScriptPixelShader(checkString(state, 1).c_str());
    if (shader == nullptr) {
        throw std::runtime_error("invalid shader name");
    }
    Media::ShaderBufferList targets = readShaderBufferList(state, 2);
    // An unknown name is left out of the list, so a misspelt target arrives here as zero entries
    // and fails just like nil or a table of two.
    if (targets.size() != 1) {
        throw std::runtime_error("invalid shader output parameter");
    }
    PixelFunctions::dropPixelReadBackIfWritten(targets);
    Media::ShaderBufferList resources = readShaderBufferList(state, 3);
    const ConstantPtr constants = readConstants(state, count);
    std::shared_ptr<Platform::Gpu::BlendState> blend;
    std::shared_ptr<Platform::Gpu::SamplerState> sampler;
    {
        Resource::ShaderResources& shared = Resource::ShaderResources::get();
        // Without argument 5 the blend is "copy"; without argument 6 the sampler stays null and is
        // not bound below.
        const std::string blendName = count > 4 ? checkString(state, 5) : "copy";
        const std::size_t blendIndex = Shader::BlendStateList::indexOfScriptName(blendName);
        const std::string samplerName = count > 5 ? checkString(state, 6) : "";
        if (count > 5) {
            sampler = findSamplerState(samplerName.c_str());
        }
        // Opened after findSamplerState has closed its own scope, and closed with this block
        // before the drawing scope opens.
        Platform::Gpu::ContextScope scope(*d3d().device);
        blend = shared.blendStates.state(blendIndex);
    }

    Media::Direct3DService& device = d3d();
    Platform::Gpu::ContextScope scope(*device.device);
    auto& context = *device.context;
    if (sampler) {
        device.bindPixelSampler0(sampler);
    }
    if (constants) {
        context.psSetConstantBuffer(0, constants);
    }
    // Runs after success and failure alike. A buffer left in a shader slot would clash with a
    // later call that writes to it, so each slot that may have been filled is emptied and the
    // target released.
    const auto unbind = [&] {
        for (std::size_t i = 0; i < resources.size(); ++i) {
            context.psSetShaderResource(static_cast<std::uint32_t>(i), nullptr);
        }
        context.setRenderTarget(nullptr);
    };
    try {
        // Inside the try, so that a failure halfway through binding is also cleaned up.
        targets[0]->setRenderTarget();
        bindResources(resources, targets, [&](std::uint32_t slot, const auto& view) {
            context.psSetShaderResource(slot, view);
        });
        shader->drawRoutine(*shader, blend, nullptr);
    } catch (...) {
        unbind();
        throw;
    }
    unbind();
    return 0;
}

int computeShader(Lua::lua_State* state)
{
    const int count = lua().lua_gettop(state);
    Media::ComputeShader* shader = findScriptComputeShader(checkString(state, 1).c_str());
    if (shader == nullptr) {
        throw std::runtime_error("invalid shader name");
    }
    Media::ShaderBufferList targets = readShaderBufferList(state, 2);
    // Unlike the pixel shader, this takes several targets, but needs at least one.
    if (targets.empty()) {
        throw std::runtime_error("invalid shader output parameter");
    }
    PixelFunctions::dropPixelReadBackIfWritten(targets);
    Media::ShaderBufferList resources = readShaderBufferList(state, 3);
    const ConstantPtr constants = readConstants(state, count);
    // A missing group count is 1 and a negative one becomes 0: with only argument 5 given as 8 the
    // dispatch is 8, 1, 1, and -3 gives 0.
    const auto groups = [&](int index) {
        const std::int64_t value = count >= index ? checkInteger(state, index) : 1;
        return static_cast<std::uint32_t>(value < 0 ? 0 : value);
    };
    const std::uint32_t x = groups(5);
    const std::uint32_t y = groups(6);
    const std::uint32_t z = groups(7);
    std::shared_ptr<Platform::Gpu::SamplerState> sampler;
    if (count > 7) {
        sampler = findSamplerState(checkString(state, 8).c_str());
    }

    Media::Direct3DService& device = d3d();
    Platform::Gpu::ContextScope scope(*device.device);
    auto& context = *device.context;
    if (sampler) {
        context.csSetSampler(0, sampler);
    }
    if (constants) {
        context.csSetConstantBuffer(0, constants);
    }
    // The write views must go too: while a buffer is still bound for writing, a later shader
    // cannot read it.
    const auto unbind = [&] {
        for (std::size_t i = 0; i < resources.size(); ++i) {
            context.csSetShaderResource(static_cast<std::uint32_t>(i), nullptr);
        }
        for (std::size_t i = 0; i < targets.size(); ++i) {
            context.csSetUnorderedAccessView(static_cast<std::uint32_t>(i), nullptr);
        }
    };
    try {
        // Targets take the write slots in list order, the first name slot 0. The resources have a
        // numbering of their own, also from 0.
        for (std::size_t i = 0; i < targets.size(); ++i) {
            context.csSetUnorderedAccessView(static_cast<std::uint32_t>(i), targets[i]->getUnorderedAccessView());
        }
        bindResources(resources, targets, [&](std::uint32_t slot, const auto& view) {
            context.csSetShaderResource(slot, view);
        });
        shader->dispatch(x, y, z);
    } catch (...) {
        unbind();
        throw;
    }
    unbind();
    return 0;
}

}  // namespace Script::ShaderFunctions
