/*
 * Moves pictures between the buffers a script can name: the object's image, "tempbuffer" and
 * "cache:" entries, the frame buffer and, as a source for copies, image files. findReadBuffer and
 * findWriteBuffer turn a name into a wrapper around the picture, or log and return null;
 * getPixelData and putPixelData use them to exchange bytes with Lua. copyBuffer and clearBuffer
 * look the names up themselves and raise on one they cannot use. The object's image lives in the
 * slot that runImage gives, shared by these calls, and whoever puts another picture there has to
 * run objectReplaced afterwards.
 */
#include "script/ScriptBufferFunctions.h"

#include <stdexcept>

#include "core/CacheService.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/item/EffectItemData.h"
#include "effect/script/ScriptEffect.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/Types.h"
#include "platform/os/Machine.h"
#include "plugin/RgbaExchange.h"
#include "render/ImageCache.h"
#include "render/RenderVideoTargetObject.h"
#include "render/ResourceCache.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptPixelFunctions.h"
#include "script/ScriptRunContext.h"

namespace Script::BufferFunctions {

namespace {

using Platform::Gpu::ContextScope;

// A missing argument (-1) and nil (0) both count as not given, while false counts as given.
bool present(Lua::lua_State* state, int index)
{
    return lua().lua_type(state, index) > LUA_TNIL;
}

bool isCacheName(const std::string& name)
{
    // Searching backwards from position 0 can match only at the start, so "cache:a" passes and "my
    // cache:a" does not.
    return name == "tempbuffer" || name.rfind("cache:", 0) == 0;
}

Media::Direct3DService& d3d()
{
    return Media::Direct3DService::Get();
}

Media::PixelShader& copyShader()
{
    return Resource::ShaderResources::get().set->copyShader;
}

// May be null: the find functions test for it, the others go through requireCache.
Render::ResourceCache* resourceCache()
{
    return renderTarget().resourceCache;
}

// A target without a texture is treated like no target, so callers need only one null test.
Media::RenderBuffer* frameBuffer()
{
    Media::RenderBuffer* frame = renderTarget().view.target;
    return frame != nullptr && frame->texture ? frame : nullptr;
}

void logInvalidBuffer(const char* name)
{
    // Printing a null pointer with %s is undefined, hence the stand-by word.
    System::Log::script(scriptName().c_str(), "invalid buffer type. name=%s", name != nullptr ? name : "unknown");
}

// The object image changed: the obj variables follow it and the read-back is stale.
void objectReplaced()
{
    storeObjectVariables();
    loadObjectVariables();
    PixelFunctions::dropPixelReadBack();
}

// Replaces the target's pixels with the source's.
void drawInto(Media::ShaderBufferInstance& target, Media::ResourceBuffer& source)
{
    ContextScope scope(*d3d().device);
    if (auto* render = dynamic_cast<Media::ShaderRenderBuffer*>(&target)) {
        copyShader().draw(render->buffer(), source);
    } else {
        // Whatever is not a render buffer is taken for a resource buffer unchecked. A third kind
        // of wrapper would need its own branch here and in onPicture.
        copyShader().draw(static_cast<Media::ShaderResourceBuffer&>(target).buffer(), source, nullptr);
    }
}

// This overload and the next fill a cache entry that copyBuffer has asked for in the source's
// size, from the frame buffer or from another image.
void drawInto(Media::ResourceBuffer& target, Media::RenderBuffer& source)
{
    ContextScope scope(*d3d().device);
    copyShader().draw(target, source);
}

void drawInto(Media::ResourceBuffer& target, Media::ResourceBuffer& source)
{
    ContextScope scope(*d3d().device);
    copyShader().draw(target, source, nullptr);
}

// Raises where the find functions would log, because copyBuffer and clearBuffer treat a missing
// cache as an error.
Render::ResourceCache& requireCache()
{
    Render::ResourceCache* cache = resourceCache();
    if (cache == nullptr) {
        throw std::runtime_error("invalid buffer type");
    }
    return *cache;
}

void cacheImageBuffer(Render::ResourceCache& cache, const std::string& name, const Media::ImageBuffer& picture)
{
    auto image = std::make_shared<Media::ResourceBuffer>(picture, Media::YuvConvertOption{});
    // The width is widened first so that the pixel count is multiplied in 64 bits; 1920 by 1080
    // gives 2073600.
    cache.insert(name, image, std::uint64_t(image->width) * image->height);
}

// The bytes behind a userdata argument and how many there are; none when the
// value is no userdata. A light userdata counts only as the obj.data block of
// the running script, whose length is known.
struct DataBlock {
    void* bytes = nullptr;
    std::size_t size = 0;
};

// Anything but the two userdata types raises. A null light userdata gives an empty block, which
// putPixelData takes as nothing to write.
DataBlock dataBlock(Lua::lua_State* state, int index)
{
    const Plugin::LuaModule& l = lua();
    const int type = l.lua_type(state, index);
    if (type == LUA_TUSERDATA) {
        // Lua knows the length of a full userdata, such as the one getPixelData returns, so the
        // block can be used as it stands.
        return {l.lua_touserdata(state, index), l.lua_objlen(state, index)};
    }
    if (type != LUA_TLIGHTUSERDATA) {
        throw std::runtime_error("invalid userdata");
    }
    void* pointer = l.lua_touserdata(state, index);
    if (pointer == nullptr) {
        return {};
    }
    // A light userdata is a bare address with no length. It is compared with the start of each
    // data block of the running effect, and the matching block supplies the size; an address
    // inside a block matches nothing and raises.
    if (auto* script = dynamic_cast<Effect::ScriptEffect*>(&runningEffect())) {
        for (auto& [key, item] : script->scriptItems) {
            auto* block = dynamic_cast<Effect::EffectItemData*>(item.get());
            if (block != nullptr && block->bytes.data() == pointer) {
                return {pointer, block->bytes.size()};
            }
        }
    }
    throw std::runtime_error("invalid userdata");
}

// The frame or the image behind a wrapper.
template <class Action>
void onPicture(Media::ShaderBufferInstance& buffer, Action&& action)
{
    if (auto* frame = dynamic_cast<Media::ShaderRenderBuffer*>(&buffer)) {
        action(frame->buffer());
    } else {
        action(static_cast<Media::ShaderResourceBuffer&>(buffer).buffer());
    }
}

Plugin::RgbaExchange::Order orderOf(std::uint32_t format)
{
    // Everything other than BGRA is read as RGBA, which suffices while getPixelDataFormat yields
    // only those two.
    return format == Platform::Gpu::kFormatBgra8Unorm ? Plugin::RgbaExchange::Order::Bgra
                                                      : Plugin::RgbaExchange::Order::Rgba;
}

// Clamps instead of wrapping: -5 becomes 0 and 5000000000 becomes 4294967295, where a plain cast
// would turn 4294967297 into 1.
std::uint32_t toSize(std::int64_t value)
{
    return value < 0 ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(value, 0xFFFFFFFF));
}

}  // namespace

std::unique_ptr<Media::ShaderBufferInstance> findReadBuffer(const char* name)
{
    const std::string text = name != nullptr ? name : "";
    if (text == "object") {
        if (Media::ResourceBuffer* image = runImage().get(); image != nullptr) {
            return std::make_unique<Media::ShaderResourceBuffer>(*image);
        }
    } else if (isCacheName(text)) {
        if (Render::ResourceCache* cache = resourceCache(); cache != nullptr) {
            if (std::shared_ptr<Media::ResourceBuffer> entry = cache->find(text)) {
                return std::make_unique<Media::ShaderResourceBuffer>(*entry);
            }
        }
    } else if (text == "framebuffer") {
        if (Media::RenderBuffer* frame = frameBuffer(); frame != nullptr) {
            return std::make_unique<Media::ShaderRenderBuffer>(*frame);
        }
    }
    // Reached by an unknown name and also by a known one with no picture behind it, such as a
    // cache entry that does not exist.
    logInvalidBuffer(name);
    return nullptr;
}

// The object's image and cache entries are brought to the asked size, while the frame buffer must
// already have it. The object's variables are not touched here; the caller runs objectReplaced
// once the pixels are written.
std::unique_ptr<Media::ShaderBufferInstance> findWriteBuffer(const char* name, std::uint32_t width,
                                                             std::uint32_t height)
{
    const std::string text = name != nullptr ? name : "";
    if (text == "object") {
        std::unique_ptr<Media::ResourceBuffer>& image = runImage();
        if (!image || image->width != width || image->height != height) {
            // The old image goes before the new one is made, so the two are never held together.
            // If the allocation throws, the slot stays empty.
            image.reset();
            image = std::make_unique<Media::ResourceBuffer>(width, height);
        }
        return std::make_unique<Media::ShaderResourceBuffer>(*image);
    }
    if (isCacheName(text)) {
        if (Render::ResourceCache* cache = resourceCache(); cache != nullptr) {
            return std::make_unique<Media::ShaderResourceBuffer>(*cache->getOrCreate(text, width, height));
        }
    } else if (text == "framebuffer") {
        if (Media::RenderBuffer* frame = frameBuffer(); frame != nullptr) {
            // The frame buffer belongs to the render target, so a different size is refused rather
            // than adapted.
            if (frame->width == width && frame->height == height) {
                return std::make_unique<Media::ShaderRenderBuffer>(*frame);
            }
            System::Log::script(scriptName().c_str(), "different buffer size");
            return nullptr;
        }
    }
    logInvalidBuffer(name);
    return nullptr;
}

// A null name means the argument was left out and gives RGBA. An unknown name is logged and gives
// no format, on which the pixel calls return without a value.
std::optional<std::uint32_t> getPixelDataFormat(const char* name)
{
    if (name == nullptr || std::string(name) == "rgba") {
        return Platform::Gpu::kFormatRgba8Unorm;
    }
    if (std::string(name) == "bgra") {
        return Platform::Gpu::kFormatBgra8Unorm;
    }
    System::Log::script(scriptName().c_str(), "invalid format type. name=%s", name);
    return std::nullopt;
}

void pushShaderResourceBuffer(Media::ShaderBufferList& list, Media::ResourceBuffer& image)
{
    list.push_back(std::make_unique<Media::ShaderResourceBuffer>(image));
}

// Returns the pixels as a userdata, then width and height; a missing or empty picture returns
// nothing.
int getPixelData(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const std::string name = checkString(state, 1);
    std::unique_ptr<Media::ShaderBufferInstance> source = findReadBuffer(name.c_str());
    if (!source || source->getWidth() == 0 || source->getHeight() == 0) {
        return 0;
    }
    // The text is kept in a local so that the pointer passed on stays valid during the call.
    const std::string formatName = present(state, 2) ? checkString(state, 2) : std::string();
    const std::optional<std::uint32_t> format = getPixelDataFormat(present(state, 2) ? formatName.c_str() : nullptr);
    if (!format) {
        return 0;
    }
    const std::uint32_t width = source->getWidth();
    const std::uint32_t height = source->getHeight();
    // Four bytes a pixel, multiplied as size_t: 1920 by 1080 needs 8294400 bytes.
    const std::size_t size = std::size_t(width) * height * 4;
    // The block belongs to Lua and stays on the stack as the first result, which keeps the
    // collector off it while it is filled.
    void* bytes = l.lua_newuserdata(state, size);
    // Lua maps a block this size afresh for every call; page by page, its faults cost more than the read.
    Platform::Os::adviseLargePages(bytes, size);
    onPicture(*source, [&](auto& picture) { Plugin::RgbaExchange::read(picture, bytes, orderOf(*format)); });
    l.lua_pushinteger(state, width);
    l.lua_pushinteger(state, height);
    return 3;
}

// Data, size and format are checked before findWriteBuffer, since that call may already discard
// the object's old image. An argument that fails these checks therefore leaves the picture as it
// was.
int putPixelData(Lua::lua_State* state)
{
    const std::string name = checkString(state, 1);
    const DataBlock block = dataBlock(state, 2);
    if (block.bytes == nullptr) {
        return 0;
    }
    const std::uint32_t width = toSize(checkInteger(state, 3));
    const std::uint32_t height = toSize(checkInteger(state, 4));
    // A block shorter than the picture it claims would be read past its end.
    if (block.size < std::uint64_t(width) * height * 4) {
        throw std::runtime_error("invalid userdata");
    }
    const std::string formatName = present(state, 5) ? checkString(state, 5) : std::string();
    const std::optional<std::uint32_t> format = getPixelDataFormat(present(state, 5) ? formatName.c_str() : nullptr);
    if (!format) {
        return 0;
    }
    std::unique_ptr<Media::ShaderBufferInstance> target = findWriteBuffer(name.c_str(), width, height);
    if (!target || target->getWidth() == 0 || target->getHeight() == 0) {
        return 0;
    }
    // Only a size beyond the largest picture comes back other than asked; its rows would not line up.
    if (target->getWidth() != width || target->getHeight() != height) {
        throw std::runtime_error("invalid buffer size");
    }
    onPicture(*target, [&](auto& picture) { Plugin::RgbaExchange::write(picture, block.bytes, orderOf(*format)); });
    // Only the object has script variables and a pixel read-back that depend on its image; cache
    // entries and the frame buffer need no such step.
    if (name == "object") {
        objectReplaced();
    }
    return 0;
}

// Pushes true after a copy and false when the source has no picture, and raises on a pair of names
// it cannot serve or a size that does not fit the frame buffer.
int copyBuffer(Lua::lua_State* state)
{
    std::string destination = checkString(state, 1);
    std::string source = checkString(state, 2);
    if (destination == "obj") {
        destination = "object";
    } else if (destination == "tmp") {
        destination = "tempbuffer";
    }
    if (source == "obj") {
        source = "object";
    } else if (source == "tmp") {
        source = "tempbuffer";
    } else if (source == "frm") {
        source = "framebuffer";
    }
    Render::RenderVideoTargetObject& target = renderTarget();
    // A reference to the run's own slot, so resetting or assigning it below replaces the object's
    // image itself.
    std::unique_ptr<Media::ResourceBuffer>& image = runImage();
    const bool toObject = destination == "object";
    const bool toCache = isCacheName(destination);
    const bool toFrame = destination == "framebuffer";

    // Draws the source into the frame buffer, which must have its size.
    const auto intoFrame = [&](Media::ResourceBuffer& from) {
        Media::RenderBuffer* frame = frameBuffer();
        if (frame == nullptr || frame->width != from.width || frame->height != from.height) {
            throw std::runtime_error("different buffer size");
        }
        // The wrapper selects the drawInto overload that can draw into a render buffer.
        Media::ShaderRenderBuffer wrapper(*frame);
        drawInto(wrapper, from);
    };

    if (source == "framebuffer") {
        Media::RenderBuffer* frame = frameBuffer();
        if (frame == nullptr) {
            // The comma pushes false and then returns 1 as the number of results, so the script
            // sees a plain false instead of an error.
            return lua().lua_pushboolean(state, 0), 1;
        }
        if (toObject) {
            image.reset();
            image = frame->copyToResourceBuffer(true);
        } else if (toCache) {
            drawInto(*requireCache().getOrCreate(destination, frame->width, frame->height), *frame);
        } else {
            // Copying the frame buffer onto itself also ends here.
            throw std::runtime_error("invalid buffer type");
        }
    } else if (source == "object") {
        if (!image || image->width == 0 || image->height == 0) {
            return lua().lua_pushboolean(state, 0), 1;
        }
        if (toCache) {
            drawInto(*requireCache().getOrCreate(destination, image->width, image->height), *image);
        } else if (toFrame) {
            intoFrame(*image);
        } else {
            // Copying the object onto itself raises, unlike a cache entry copied onto its own
            // name, which succeeds without drawing.
            throw std::runtime_error("invalid buffer type");
        }
    } else if (isCacheName(source)) {
        // Holding the shared pointer keeps the source alive even if the cache drops the entry
        // while the destination is being made.
        std::shared_ptr<Media::ResourceBuffer> entry = requireCache().find(source);
        if (!entry) {
            return lua().lua_pushboolean(state, 0), 1;
        }
        if (toObject) {
            // The slot is the sole owner of its image, so it gets a clone and the entry stays in
            // the cache.
            image.reset();
            image = entry->clone();
        } else if (toCache) {
            // With equal names source and target would be one texture, so nothing is drawn and the
            // copy counts as done.
            if (destination != source) {
                drawInto(*requireCache().getOrCreate(destination, entry->width, entry->height), *entry);
            }
        } else if (toFrame) {
            intoFrame(*entry);
        } else {
            throw std::runtime_error("invalid buffer type");
        }
    } else if (source.rfind("image:", 0) == 0) {
        // Tested before the path is resolved, so an unusable destination costs no file access.
        if (!toObject && !toCache) {
            throw std::runtime_error("invalid buffer type");
        }
        // The prefix has six characters: "image:a.png" leaves "a.png" to be resolved.
        const std::wstring path = System::utf8ToWide(currentInstance().resolvePath(source.substr(6)).string());
        auto* caches = System::Singleton<Cache::CacheService>::getInstance();
        Cache::ImageCache* cache = caches != nullptr ? caches->getImageCache() : nullptr;
        const std::shared_ptr<Media::ImageBuffer> picture = cache != nullptr ? cache->getImageFile(path) : nullptr;
        // A missing cache service and a file that gives no picture look the same to the script:
        // both return false.
        if (!picture) {
            return lua().lua_pushboolean(state, 0), 1;
        }
        if (toObject) {
            image.reset();
            image = std::make_unique<Media::ResourceBuffer>(*picture, Media::YuvConvertOption{});
        } else {
            cacheImageBuffer(requireCache(), destination, *picture);
        }
    } else {
        throw std::runtime_error("invalid buffer type");
    }

    if (toObject) {
        objectReplaced();
    }
    Plugin::LuaInstance& instance = currentInstance();
    // The copy may have put another picture behind the name "tempbuffer". An instance already
    // drawing to a target is pointed at the current entry, or its later drawing could go on into
    // the old one.
    if (destination == "tempbuffer" && instance.drawTarget && target.resourceCache != nullptr) {
        instance.drawTarget = target.resourceCache->find("tempbuffer");
    }
    lua().lua_pushboolean(state, 1);
    return 1;
}

// Takes a name and an optional colour, or a name, width, height and an optional colour.
int clearBuffer(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const std::string name = checkString(state, 1);
    const int count = l.lua_gettop(state);
    bool sized = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int colorIndex = 2;
    // The argument count decides which form is meant. With two arguments the second is the colour;
    // with three, the second and third are the size and the colour, sought at 4, is missing.
    if (count >= 3) {
        width = checkInteger(state, 2);
        height = checkInteger(state, 3);
        if (width < 1 || height < 1) {
            throw std::runtime_error("invalid buffer size");
        }
        sized = true;
        colorIndex = 4;
    }
    // Without a colour the buffer is cleared to transparent black; a given colour is always
    // opaque.
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (present(state, colorIndex)) {
        const std::uint32_t c = static_cast<std::uint32_t>(checkInteger(state, colorIndex));
        // Red is in bits 16 to 23: 0xff8000 gives 1.0, about 0.502 and 0.0. Bits above those are
        // ignored.
        color[0] = static_cast<float>((c >> 16) & 255) / 255.0f;
        color[1] = static_cast<float>((c >> 8) & 255) / 255.0f;
        color[2] = static_cast<float>(c & 255) / 255.0f;
        color[3] = 1.0f;
    }
    if (name == "object") {
        std::unique_ptr<Media::ResourceBuffer>& image = runImage();
        if (sized) {
            // A given size makes a fresh image even when the old one had the same size.
            image.reset();
            image = std::make_unique<Media::ResourceBuffer>(toSize(width), toSize(height));
            objectReplaced();
        }
        // Without a size and without an image there is nothing to clear, and the call passes
        // silently.
        if (image && image->texture) {
            image->clear(color);
        }
    } else if (isCacheName(name)) {
        Render::ResourceCache& cache = requireCache();
        std::shared_ptr<Media::ResourceBuffer> entry =
            sized ? cache.getOrCreate(name, toSize(width), toSize(height)) : cache.find(name);
        if (entry && entry->texture) {
            entry->clear(color);
        }
    } else if (name == "framebuffer") {
        // Cleared in place at its own size; a width and height passed for it are checked above but
        // not used.
        if (Media::RenderBuffer* frame = frameBuffer(); frame != nullptr) {
            ContextScope scope(*d3d().device);
            d3d().context->clearRenderTargetView(frame->createRenderTargetView(), color);
        }
    } else {
        throw std::runtime_error("invalid buffer type");
    }
    return 0;
}

}  // namespace Script::BufferFunctions
