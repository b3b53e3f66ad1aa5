/*
 * Moves single pixels between Lua arguments and GPU images, with one CPU copy standing in for
 * repeated reads. Reads look for that copy in the run's instance and remake it when its source or
 * size differs; the object image and the frame buffer share the one slot, so reading one displaces
 * the other. Writes pack their arguments into a 32-byte constant, bind the target at a compute
 * slot, dispatch once and unbind. The run's pixelSetting, changed by pixelOption, picks the
 * source, target, colour form and blend for the calls after it.
 */
#include "script/ScriptPixelFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/Types.h"
#include "plugin/RgbaExchange.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptRunContext.h"

namespace Script::PixelFunctions {

namespace {

// Value of both readSource and writeTarget for the frame buffer; 0 stands for the object image.
constexpr std::int32_t kFrameBuffer = 1;
// 4096 / 255 as the float the "yc" scale is figured with.
constexpr float kYcScale = 4096.0f / 255.0f;

// Uploaded byte for byte, so field order and size must match what the shader reads: color fills
// the first 16 bytes, pos, blend and padding the next 16.
struct PutConstant {
    float color[4];
    std::int32_t pos[2];
    std::int32_t blend;
    std::int32_t padding;
};
static_assert(sizeof(PutConstant) == 32);

// The two positions fill the first 16 bytes; blend starts the second 16, and padding brings the
// size to the 32 bytes setConstants uploads.
struct CopyConstant {
    std::int32_t dstPos[2];
    std::int32_t srcPos[2];
    std::int32_t blend;
    std::int32_t padding[3];
};
static_assert(sizeof(CopyConstant) == 32);

// True for an argument that is neither missing nor nil: LUA_TNONE is -1 and LUA_TNIL is 0, so one
// comparison rules out both.
bool present(Lua::lua_State* state, int index)
{
    return lua().lua_type(state, index) > LUA_TNIL;
}

// Any other text gives 0, the packed form: one 0xRRGGBB integer and an alpha from 0 to 1.
std::int32_t typeOf(const std::string& text)
{
    return text == "rgb" ? 1 : text == "yc" ? 2 : 0;
}

bool namesFrameBuffer(const std::string& text)
{
    return text == "framebuffer" || text == "frm";
}

// Keeps the low 32 bits instead of clamping: 4294967297 becomes 1.
std::int32_t toInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(value);
}

// Halves away from zero.
std::int64_t roundAway(double value)
{
    return static_cast<std::int64_t>(std::lround(value));
}

// May be null; callers test the result, mostly through hasArea.
Media::RenderBuffer* frameBuffer()
{
    return renderTarget().view.target;
}

bool hasArea(const Media::RenderBuffer* buffer)
{
    return buffer != nullptr && buffer->texture && buffer->width != 0 && buffer->height != 0;
}

bool hasArea(const Media::ResourceBuffer* buffer)
{
    return buffer != nullptr && buffer->texture && buffer->width != 0 && buffer->height != 0;
}

// Compares the source's address and size, never its pixels. A copy whose source has been drawn on
// therefore still counts as valid until dropPixelReadBack forgets it.
bool copyValidFor(const void* source, std::uint32_t width, std::uint32_t height)
{
    const Plugin::LuaInstance& instance = currentInstance();
    return instance.readBackCopy && instance.readBackSource == source && instance.readBackCopy->width == width &&
           instance.readBackCopy->height == height;
}

// Null without a frame buffer or area. The conversion runs just when the held copy is of something
// else, which it then replaces.
std::shared_ptr<Media::ImageBuffer> readFrameBuffer()
{
    Media::RenderBuffer* frame = frameBuffer();
    if (!hasArea(frame)) {
        return nullptr;
    }
    Plugin::LuaInstance& instance = currentInstance();
    if (!copyValidFor(frame, frame->width, frame->height)) {
        instance.readBackCopy = frame->convertToImageBuffer(Platform::Gpu::kFormatBgra8Unorm, false);
        instance.readBackSource = frame;
    }
    return instance.readBackCopy;
}

// Reads exactly 32 bytes from the pointer, which is why both constant structs are held to that
// size by their static_asserts. The buffer goes to constant slot 0.
void setConstants(const void* bytes)
{
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    std::shared_ptr<Platform::Gpu::Buffer> constant;
    Media::ConstantBufferCommon::create(constant, bytes, 32);
    d3d.context->csSetConstantBuffer(0, constant);
}

// Binds the image at the compute slot; false when it is missing or without area.
bool bindTarget(std::uint32_t slot, std::int32_t kind)
{
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    if (kind == kFrameBuffer) {
        Media::RenderBuffer* frame = frameBuffer();
        if (!hasArea(frame)) {
            return false;
        }
        d3d.context->csSetUnorderedAccessView(slot, frame->createUnorderedAccessView());
        return true;
    }
    Media::ResourceBuffer* image = runImage().get();
    if (!hasArea(image)) {
        return false;
    }
    d3d.setComputeUnorderedAccessView(slot, *image);
    return true;
}

// Follows each successful bindTarget, so that the image is no longer held for writing when later
// work uses it.
void unbind(std::uint32_t slot)
{
    Media::Direct3DService::Get().context->csSetUnorderedAccessView(slot, nullptr);
}

Resource::ShaderSet& shaders()
{
    return *Resource::ShaderResources::get().set;
}

}  // namespace

// Reports the stored sizes without asking for a texture, so it can give a size for an image that
// hasArea would refuse.
int getImageSize(Lua::lua_State* state, bool frame)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (frame) {
        if (const Media::RenderBuffer* buffer = frameBuffer(); buffer != nullptr) {
            width = buffer->width;
            height = buffer->height;
        }
    } else if (const Media::ResourceBuffer* image = runImage().get(); image != nullptr) {
        width = image->width;
        height = image->height;
    }
    lua().lua_pushinteger(state, width);
    lua().lua_pushinteger(state, height);
    return 2;
}

std::shared_ptr<Media::ImageBuffer> readPixelImage()
{
    Media::ResourceBuffer* image = runImage().get();
    if (!hasArea(image)) {
        return nullptr;
    }
    Plugin::LuaInstance& instance = currentInstance();
    if (copyValidFor(image, image->width, image->height)) {
        return instance.readBackCopy;
    }
    // Rows are packed at four bytes a pixel without padding: an image 100 wide has a pitch of 400.
    auto copy = Media::ImageBuffer::makeShared(Platform::Gpu::kFormatBgra8Unorm, image->width, image->height,
                                               image->width * 4);
    Plugin::RgbaExchange::read(*image, copy->pixels.data, Plugin::RgbaExchange::Order::Bgra);
    // The slot is changed only after the read has finished; if the read throws, the earlier copy
    // and its source still belong together.
    instance.readBackCopy = std::move(copy);
    instance.readBackSource = image;
    return instance.readBackCopy;
}

// Clears copy and source together, since the source is a bare address that means nothing without
// its copy.
void dropPixelReadBack()
{
    Plugin::LuaInstance& instance = currentInstance();
    instance.readBackCopy.reset();
    instance.readBackSource = nullptr;
}

void dropPixelReadBackIfWritten(const Media::ShaderBufferList& list)
{
    const void* source = currentInstance().readBackSource;
    // No source means no copy is held, so the list need not be walked.
    if (source == nullptr) {
        return;
    }
    for (const std::unique_ptr<Media::ShaderBufferInstance>& buffer : list) {
        if (buffer && buffer->getBuffer() == source) {
            dropPixelReadBack();
            // There is just one copy to forget, so the first match ends the search.
            return;
        }
    }
}

// Changes one setting per call, for the rest of the run or until it is set again. An unknown
// option name raises "unsupported".
int pixelOption(Lua::lua_State* state)
{
    Plugin::PixelSetting& setting = currentInstance().pixelSetting;
    const std::string name = checkString(state, 1);
    if (name == "type") {
        setting.type = typeOf(checkString(state, 2));
    } else if (name == "get") {
        setting.readSource = namesFrameBuffer(checkString(state, 2)) ? kFrameBuffer : 0;
        // Dropped even when the same source is named again, so a "get" call also makes the next
        // read fetch fresh pixels.
        dropPixelReadBack();
    } else if (name == "put") {
        setting.writeTarget = namesFrameBuffer(checkString(state, 2)) ? kFrameBuffer : 0;
    } else if (name == "blend") {
        // Without a value, or with nil, blend returns to -1, the PixelSetting default.
        setting.blend = present(state, 2) ? toInt32(checkInteger(state, 2)) : -1;
    } else {
        throw std::runtime_error("unsupported");
    }
    return 0;
}

// Without arguments returns the source's size; otherwise the pixel as four numbers for "rgb" and
// "yc", or as packed colour and alpha. Returns nothing when there is no image to read.
int getPixel(Lua::lua_State* state)
{
    // Scripts call this once per pixel: one lookup of the run and of each argument's type.
    const Plugin::LuaModule& l = lua();
    Plugin::LuaInstance& instance = currentInstance();
    const Plugin::PixelSetting& setting = instance.pixelSetting;
    // lua_tointeger gives 0 for anything but a number: only then is the type looked at.
    std::int64_t x = l.lua_tointeger(state, 1);
    // A real 0 passes through here untouched; a missing first argument asks for the size, and
    // other types go to checkInteger.
    if (x == 0 && l.lua_type(state, 1) != LUA_TNUMBER) {
        if (l.lua_type(state, 1) == LUA_TNONE) {
            return getImageSize(state, setting.readSource == kFrameBuffer);
        }
        x = checkInteger(state, 1);
    }
    std::int64_t y = l.lua_tointeger(state, 2);
    // A missing or nil y stays 0, so a call with x alone reads the top row.
    if (y == 0 && l.lua_type(state, 2) > LUA_TNIL && l.lua_type(state, 2) != LUA_TNUMBER) {
        y = checkInteger(state, 2);
    }
    // A third argument overrides the colour form for this call and leaves the setting as it is.
    const std::int32_t type = l.lua_type(state, 3) > LUA_TNIL ? typeOf(checkString(state, 3)) : setting.type;

    const Media::ImageBuffer* copy = nullptr;
    const Media::ResourceBuffer* image = instance.image.get();
    // The same test as copyValidFor, written out with the instance already at hand to spare
    // another lookup per pixel.
    if (setting.readSource != kFrameBuffer && image != nullptr && instance.readBackSource == image &&
        instance.readBackCopy && instance.readBackCopy->width == image->width &&
        instance.readBackCopy->height == image->height) {
        copy = instance.readBackCopy.get();
    } else {
        // The returned shared_ptr ends with this statement; the raw pointer stays valid because
        // the instance's readBackCopy still owns the image.
        copy = (setting.readSource == kFrameBuffer ? readFrameBuffer() : readPixelImage()).get();
    }
    if (copy == nullptr) {
        return 0;
    }
    // Positions outside the image read its nearest edge: in a width of 100, x = -3 becomes 0 and x
    // = 100 becomes 99. The upper bound needs a width of at least 1, which hasArea has ensured.
    x = std::clamp<std::int64_t>(x, 0, std::int64_t(copy->width) - 1);
    y = std::clamp<std::int64_t>(y, 0, std::int64_t(copy->height) - 1);
    const std::uint8_t* pixel = copy->pixels.data + std::size_t(y) * copy->pitch + std::size_t(x) * 4;
    // Both ways of making the copy ask for BGRA, so blue is the first byte.
    const std::uint32_t blue = pixel[0];
    const std::uint32_t green = pixel[1];
    const std::uint32_t red = pixel[2];
    const std::uint32_t alpha = pixel[3];
    if (type == 1) {
        l.lua_pushinteger(state, red);
        l.lua_pushinteger(state, green);
        l.lua_pushinteger(state, blue);
        l.lua_pushinteger(state, alpha);
        return 4;
    }
    if (type == 2) {
        // Scales 0..255 to 0..4096. Pure red gives r = 4096, and so luma 1225, then -692 and 2048
        // for the two colour differences, which can be negative.
        const float r = static_cast<float>(red) * kYcScale;
        const float g = static_cast<float>(green) * kYcScale;
        const float b = static_cast<float>(blue) * kYcScale;
        l.lua_pushinteger(state, roundAway(0.299 * r + 0.587 * g + 0.114 * b));
        l.lua_pushinteger(state, roundAway(-0.169 * r - 0.331 * g + 0.5 * b));
        l.lua_pushinteger(state, roundAway(0.5 * r - 0.419 * g - 0.081 * b));
        l.lua_pushinteger(state, roundAway(alpha * 4096.0 / 255.0));
        return 4;
    }
    // Red 255, green 128, blue 0 packs to 0xFF8000; alpha follows as a fraction, 128 giving about
    // 0.502.
    l.lua_pushinteger(state, red << 16 | green << 8 | blue);
    l.lua_pushnumber(state, alpha / 255.0);
    return 2;
}

// Takes the colour in the form set by pixelOption, unlike getPixel, which also accepts a form per
// call. Without arguments it returns the target's size.
int putPixel(Lua::lua_State* state)
{
    const Plugin::PixelSetting setting = currentInstance().pixelSetting;
    if (lua().lua_gettop(state) == 0) {
        return getImageSize(state, setting.writeTarget == kFrameBuffer);
    }
    PutConstant constant{};
    constant.pos[0] = toInt32(checkInteger(state, 1));
    constant.pos[1] = toInt32(checkInteger(state, 2));
    float color[4] = {};
    if (setting.type == 1) {
        for (int k = 0; k < 4; ++k) {
            color[k] = static_cast<float>(checkInteger(state, 3 + k)) / 255.0f;
        }
    } else if (setting.type == 2) {
        const double luma = static_cast<double>(checkInteger(state, 3));
        const double cb = static_cast<double>(checkInteger(state, 4));
        const double cr = static_cast<double>(checkInteger(state, 5));
        const double a = static_cast<double>(checkInteger(state, 6));
        const auto channel = [](double value) {
            // Rounds to a whole 8-bit level before dividing: 2048 gives 127.5, then 128, then 128
            // / 255. Results are not clamped, so strong colour differences can leave 0..1.
            return static_cast<float>(roundAway(value * 255.0 / 4096.0)) / 255.0f;
        };
        color[0] = channel(luma + 1.402 * cr);
        color[1] = channel(luma - 0.344 * cb - 0.714 * cr);
        color[2] = channel(luma + 1.772 * cb);
        color[3] = channel(a);
    } else {
        // Only the low 24 bits count; the masks discard anything above them. Alpha is a separate
        // number, already a fraction.
        const std::uint32_t c = static_cast<std::uint32_t>(checkInteger(state, 3));
        color[0] = static_cast<float>((c >> 16) & 255) / 255.0f;
        color[1] = static_cast<float>((c >> 8) & 255) / 255.0f;
        color[2] = static_cast<float>(c & 255) / 255.0f;
        color[3] = static_cast<float>(checkNumber(state, 4));
    }
    // Colour is sent multiplied by alpha: red 1.0 at alpha 0.5 goes out as 0.5. The loop stops at
    // 3 so that alpha is not multiplied by itself.
    for (int k = 0; k < 3; ++k) {
        constant.color[k] = color[k] * color[3];
    }
    constant.color[3] = color[3];
    constant.blend = setting.blend;

    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    // Opened after the arguments are read, so a bad argument ends the call before anything is
    // bound.
    Platform::Gpu::ContextScope scope(*d3d.device);
    if (!bindTarget(0, setting.writeTarget)) {
        return 0;
    }
    setConstants(&constant);
    shaders().putPixelShader.dispatch(1, 1, 1);
    unbind(0);
    return 0;
}

// Copies one pixel on the GPU without touching the CPU copy. The destination comes first in the
// arguments, then the source.
int copyPixel(Lua::lua_State* state)
{
    const Plugin::PixelSetting setting = currentInstance().pixelSetting;
    CopyConstant constant{};
    constant.dstPos[0] = toInt32(checkInteger(state, 1));
    constant.dstPos[1] = toInt32(checkInteger(state, 2));
    constant.srcPos[0] = toInt32(checkInteger(state, 3));
    constant.srcPos[1] = toInt32(checkInteger(state, 4));
    constant.blend = setting.blend;

    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    if (!bindTarget(0, setting.writeTarget)) {
        return 0;
    }
    setConstants(&constant);
    // With one image as both source and target, a single view in slot 0 serves reading and
    // writing; otherwise the source needs its own view in slot 1.
    if (setting.readSource == setting.writeTarget) {
        shaders().copyPixelShader.dispatch(1, 1, 1);
    } else if (bindTarget(1, setting.readSource)) {
        shaders().copyPixelFromShader.dispatch(1, 1, 1);
        unbind(1);
    }
    // Reached even when the source could not be bound and nothing was dispatched, because slot 0
    // is bound by then.
    unbind(0);
    return 0;
}

}  // namespace Script::PixelFunctions
