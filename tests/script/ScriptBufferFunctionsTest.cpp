/*
 * Runs short Lua scripts that copy, clear, read and write whole pictures through obj, and checks
 * results, error texts, log lines, pixel bytes and draw counts. A test first puts pictures into
 * the object image, the frame or the resource cache, which the script context reaches through raw
 * pointers, and then runs a script on them. Simple cases compare one result string per table row;
 * the pixel data tests plant and fetch Lua userdata directly and take the copy shader's output as
 * their reference. Where a test creates the script instance itself, the image is moved into it for
 * the run.
 */
#include "script/ScriptBufferFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScriptFunctionRun.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/item/EffectItemData.h"
#include "media/CpuAccessBuffer.h"
#include "media/ImageService.h"
#include "media/RenderBuffer.h"
#include "media/ShaderTestSupport.h"
#include "platform/gpu/ContextScope.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/ResourceCache.h"
#include "script/ScriptBudget.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// The bytes of a userdata as hex, through LuaJIT's ffi.
constexpr const char* kHex =
    "local function hex(data, n) local p = require('ffi').cast('uint8_t*', data) local t = {} "
    "for i = 0, n - 1 do t[#t + 1] = string.format('%02x', p[i]) end return table.concat(t) end ";

// Whole-buffer functions on llvmpipe over a 2 × 1 object image, a 3 × 2 frame and a resource cache.
class ScriptBufferFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        ShaderTest::shared();
        context.resourceCache = &cache;
        // The first argument is the texture format, as in drawnBytes(); stored() checks that 10
        // gives the half-float format. The size comes later, with createTexture2D().
        frameBuffer = std::make_unique<Media::RenderBuffer>(10, 1, 0);
        // A raw pointer: code that replaces frameBuffer has to point the view at the new buffer
        // too, as place() does.
        context.view.target = frameBuffer.get();
        auto uploaded = ShaderTest::upload(ShaderTest::blank(3, 2, {0, 0, 1, 1}));
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        frameBuffer->createTexture2D(3, 2);
        // The frame becomes opaque blue. Its 3 × 2 size differs from the 2 × 1 object image, which
        // the "different buffer size" case and the "true 3x2" result depend on.
        ShaderTest::set().copyShader.draw(*frameBuffer, *uploaded);
    }

    void resetImage()
    {
        // Opaque red, then opaque green. As rgba the bytes are ff0000ff 00ff00ff, as bgra 0000ffff
        // 00ff00ff, so the red pixel is the one that tells the two orders apart.
        image = ShaderTest::upload(ShaderTest::made(2, 1, [](int x, int) {
            return x == 0 ? Pixel{1, 0, 0, 1} : Pixel{0, 1, 0, 1};
        }));
    }

    Render::ResourceCache cache{1 << 24};
    std::unique_ptr<Media::RenderBuffer> frameBuffer;
};

// Results are strings joined from parts: 1000000000 is the new width 10 followed by four zero
// bytes, because clearing without a colour leaves transparent black, and 20000ffff is the width 2
// followed by the bytes of opaque blue.
TEST_F(ScriptBufferFunctionsTest, CallsAndTheirResults)
{
    const struct {
        const char* script;
        // The text of the script's global result, "nil" for a script that did not get to set it.
        const char* result;
        // A fragment the error text has to contain. The empty fragment is found in every string,
        // so rows with it are decided by their result.
        const char* error;
    } cases[] = {
        {"result = tostring(obj.copybuffer('tmp', 'obj')) .. ' ' .. select(2, obj.getpixeldata('tempbuffer'))",
         "true 2", ""},
        {"result = obj.copybuffer('cache:x', 'cache:never')", "false", ""},
        {"result = obj.copybuffer('tmp', 'image:無い.png')", "false", ""},
        {"obj.copybuffer('framebuffer', 'obj')", "nil", "different buffer size"},
        {"result = tostring(obj.copybuffer('obj', 'frm')) .. ' ' .. obj.w .. 'x' .. obj.h", "true 3x2", ""},
        {"obj.copybuffer('object', 'object')", "nil", "invalid buffer type"},
        {"obj.copybuffer('tmp', 'somewhere')", "nil", "invalid buffer type"},
        {"obj.clearbuffer('object', 0, 10)", "nil", "invalid buffer size"},
        {"obj.clearbuffer('elsewhere')", "nil", "invalid buffer type"},
        {"obj.clearbuffer('object', 10, 10) local d = obj.getpixeldata('object') result = obj.w .. hex(d, 4)",
         "1000000000", ""},
        {"local d, w, h = obj.getpixeldata('object', 'bgra') result = hex(d, 8) .. ' ' .. w .. ' ' .. h",
         "0000ffff00ff00ff 2 1", ""},
        {"local d = obj.getpixeldata('object') result = hex(d, 8)", "ff0000ff00ff00ff", ""},
        {"result = select('#', obj.getpixeldata('nope'))", "0", ""},
        {"result = select('#', obj.getpixeldata('object', 'argb'))", "0", ""},
        {"local d = obj.getpixeldata('object') obj.putpixeldata('object', d, 2, 2)", "nil", "invalid userdata"},
        {"obj.putpixeldata('object', 'text', 1, 1)", "nil", "invalid userdata"},
        {"obj.putpixeldata('object', obj.data('block'), 1, 1)", "nil", "invalid userdata"},
        {"obj.putpixeldata('object', obj.data('block'), 1, 1, 'bgra') result = 'fits'", "nil", "invalid userdata"},
        {"local d = obj.getpixeldata('object') obj.clearbuffer('object', 5, 5) obj.putpixeldata('object', d, 2, 1) "
         "local e = obj.getpixeldata('object') result = obj.w .. 'x' .. obj.h .. ' ' .. hex(e, 8)",
         "2x1 ff0000ff00ff00ff", ""},
        {"obj.clearbuffer('cache:c', 2, 2, 0x0000FF) obj.copybuffer('obj', 'cache:c') "
         "result = obj.w .. hex(obj.getpixeldata('object'), 4)",
         "20000ffff", ""},
        {"obj.clearbuffer('framebuffer', 0xFF0000) result = hex(obj.getpixeldata('framebuffer'), 4)", "ff0000ff", ""},
    };
    // One byte short of a 1 × 1 picture. The rows that pass it to obj.putpixeldata expect "invalid
    // userdata" with and without a format.
    const std::uint8_t block[3] = {1, 2, 3};
    // Stored under data.block, while scripts ask for it as obj.data('block').
    filter->scriptItems["data.block"] = std::make_unique<Effect::EffectItemData>(filter->items, L"block", 3, block);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        cache.find("tempbuffer");
        // Some rows replace the object's picture, for example with a 10 × 10 one, so the known
        // pixels are uploaded again for each row.
        resetImage();
        const Outcome outcome = run(std::string(kHex) + c.script);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
    }
    // An unknown buffer or format name given to obj.getpixeldata raises no error: the call returns
    // no values, hence the result 0 of select('#', ...), and the reason shows up as a log line.
    const std::vector<std::string> logged = lines();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "SCRIPT|テスト|invalid buffer type. name=nope"), logged.end());
    EXPECT_NE(std::find(logged.begin(), logged.end(), "SCRIPT|テスト|invalid format type. name=argb"), logged.end());
}

// Where a script's whole-picture data comes from and goes to: the object, a cache entry
// and the frame, each a w × h picture of half floats.
class PixelDataRoad : public ScriptBufferFunctionsTest {
protected:
    using Bytes = std::vector<std::uint8_t>;

    // The picture under the name, made from the texels.
    void place(const std::string& name, const Image& texels)
    {
        // One upload serves the three kinds of holder: its texture is copied into a new frame, or
        // the buffer itself is moved into image or the cache.
        std::unique_ptr<Media::ResourceBuffer> made = ShaderTest::upload(texels);
        if (name == "framebuffer") {
            // A new buffer, since sizes vary from case to case. The old one is destroyed here, so
            // context.view.target must be set again below.
            frameBuffer = std::make_unique<Media::RenderBuffer>(10, 1, 0);
            Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
            frameBuffer->createTexture2D(made->width, made->height);
            // A resource copy does not pass through a shader, so the frame holds the very halves
            // under test. The texture was created with the size of the uploaded one because the
            // copy needs both to match.
            ASSERT_GE(Media::Direct3DService::Get().context->copyResource(frameBuffer->texture, made->texture), 0);
            context.view.target = frameBuffer.get();
        } else if (name == "object") {
            image = std::move(made);
        } else {
            cache.insert(name, std::shared_ptr<Media::ResourceBuffer>(std::move(made)), texels.pixels.size());
        }
    }

    // Returns a reference into the named buffer, so the result is good while that buffer stays in
    // place. The picture must have been placed first, since the image or cache entry is
    // dereferenced directly.
    const std::shared_ptr<Platform::Gpu::Texture>& texture(const std::string& name)
    {
        if (name == "framebuffer") {
            return frameBuffer->texture;
        }
        return name == "object" ? image->texture : cache.find(name)->texture;
    }

    // The picture's texels as stored.
    std::vector<std::uint16_t> stored(const std::string& name)
    {
        const auto& source = texture(name);
        const Platform::Gpu::TextureDesc& desc = source->desc();
        // The copy below takes eight bytes a texel, four halves, so another format would be
        // misread.
        EXPECT_EQ(desc.format, Platform::Gpu::kFormatRgba16Float);
        Media::CpuAccessBuffer staging(desc.width, desc.height, desc.format);
        staging.copyFrom(source);
        // The mapping lasts as long as this object, so the rows are copied while it is in scope.
        const Media::CpuAccessBuffer::MapScope mapped(staging);
        std::vector<std::uint16_t> halves(std::size_t(desc.width) * desc.height * 4);
        // Goes row by row because mapped rows may be padded: source rows start rowPitch() bytes
        // apart, while the result is packed, 16 texels taking 64 halves or 128 bytes.
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            std::memcpy(halves.data() + std::size_t(y) * desc.width * 4,
                        mapped.data() + std::size_t(y) * mapped.rowPitch(), std::size_t(desc.width) * 8);
        }
        return halves;
    }

    // The bytes of the copy shader drawing the picture into an 8-bit target of the format.
    Bytes drawnBytes(const std::string& name, std::uint32_t format)
    {
        const auto& source = texture(name);
        std::shared_ptr<Platform::Gpu::ShaderResourceView> view;
        Media::RenderBuffer target(format, 1, 0);
        {
            Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
            EXPECT_GE(Media::Direct3DService::Get().device->createShaderResourceView(source, view), 0);
            target.createTexture2D(source->desc().width, source->desc().height);
            ShaderTest::set().copyShader.draw(target, view, nullptr);
        }
        Bytes bytes(std::size_t(target.width) * target.height * 4);
        // The bytes come out in the order of the target's format, blue first for a Bgra8 target,
        // which lets callers compare them directly with a "bgra" read.
        target.copyToRGBA(bytes.data());
        return bytes;
    }

    // The halves the copy shader makes of 8-bit bytes of the format.
    static std::vector<std::uint16_t> drawnHalves(const Bytes& bytes, std::uint32_t format, std::uint32_t width,
                                                  std::uint32_t height)
    {
        // Starts without a size and gets it from copyFromRGBA(), where the format says how the
        // given bytes are ordered.
        Media::ResourceBuffer upload(0, 0, format);
        upload.copyFromRGBA(format, bytes.data(), width, height);
        Media::ResourceBuffer made(width, height);
        {
            Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
            ShaderTest::set().copyShader.draw(made, upload, nullptr);
        }
        // Texels are read back as floats and then turned into halves again; a float holds every
        // finite half exactly, so the detour loses nothing.
        const ShaderTest::Image texels = ShaderTest::readBack(made);
        std::vector<std::uint16_t> halves;
        for (const ShaderTest::Pixel& pixel : texels.pixels) {
            for (float channel : pixel) {
                halves.push_back(ShaderTest::toHalf(channel));
            }
        }
        return halves;
    }

    // Runs the text with the global `given` holding the bytes as a userdata; the bytes of the
    // global `data` afterwards, the run's error, and the draws it made.
    struct Ran {
        // Stays empty when the script left no userdata in data, as after an early error.
        Bytes data;
        std::string error;
        std::uint64_t draws = 0;
    };
    // Works on the instance itself instead of through run(), because it needs the Lua state before
    // the script starts, to plant given, and after it ends, to fetch data. The image is moved in
    // and back out, so image afterwards is whatever picture the script left.
    Ran runWith(const std::string& text, const Bytes& given)
    {
        Ran ran;
        std::unique_ptr<Plugin::ScriptPluginInstance> instance = jit->createEffectInstance(*filter, context);
        if (image) {
            instance->image = std::move(image);
        }
        Lua::lua_State* state = static_cast<Plugin::LuaInstance&>(*instance).getState();
        // lua_newuserdata leaves the new block on the stack and returns its address. The block is
        // filled first, then lua_setfield pops it into the global.
        std::memcpy(jit->lua_newuserdata(state, given.size()), given.data(), given.size());
        jit->lua_setfield(state, LUA_GLOBALSINDEX, "given");
        // Cleared beforehand, so a script that fails before its assignment is not taken for one
        // that delivered data.
        jit->lua_pushnil(state);
        jit->lua_setfield(state, LUA_GLOBALSINDEX, "data");
        // The context's counter also holds earlier draws, so the run's own are the difference
        // between two readings.
        const std::uint64_t draws = Media::Direct3DService::Get().context->counters().draws;
        // The error is kept as text so that the steps after the run still happen: the count, the
        // fetch of data and the return of the image.
        try {
            instance->executeEffect(text);
        } catch (const std::exception& e) {
            ran.error = e.what();
        }
        ran.draws = Media::Direct3DService::Get().context->counters().draws - draws;
        jit->lua_getfield(state, LUA_GLOBALSINDEX, "data");
        if (jit->lua_type(state, -1) == LUA_TUSERDATA) {
            // The memory belongs to Lua, so the bytes are copied while the value still sits on the
            // stack; lua_objlen gives the block's size in bytes.
            const auto* bytes = static_cast<const std::uint8_t*>(jit->lua_touserdata(state, -1));
            ran.data.assign(bytes, bytes + jit->lua_objlen(state, -1));
        }
        jit->pop(state);
        image = std::move(instance->image);
        return ran;
    }
};

// Halves a picture's texels cycle through: every value where the picture has room for all,
// else the ones at the edges of the 8-bit conversion.
std::uint16_t halfAt(std::size_t index, std::size_t count)
{
    static constexpr std::uint16_t kEdges[] = {0x3800, 0x3C00, 0x0000, 0x7E00, 0xBC00, 0x3C01, 0x0001, 0x7C00,
                                               0x1C04, 0x1C05, 0x2010, 0x3BFF, 0x8001, 0xFC00, 0x3BFC, 0x1BF8};
    // A 127 × 130 picture has 66040 channels, so the index runs through all 65536 bit patterns and
    // the cast wraps the last 504 round to the start. A 5 × 3 picture has 60 and cycles through
    // the table; a 2 × 1 picture uses its first eight entries.
    return count >= 65536 ? static_cast<std::uint16_t>(index) : kEdges[index % std::size(kEdges)];
}

// Whole-picture data reads the picture as stored and converts it on the processor, with no
// draw: the bytes are those the copy shader drew into an 8-bit target of the format, for every
// half value, alpha among them, in each buffer; rows that do not fill the sixteen-channel steps
// and the two-pixel picture whose "bgra" bytes begin with blue included.
TEST_F(PixelDataRoad, ReadGivesTheCopyShadersBytesWithoutADraw)
{
    // In channels a row is 508, 8, 4 or 20 long. 508 leaves 12 after 31 steps of sixteen and 20
    // leaves 4 after one, while 8 and 4 never fill a step.
    const struct {
        int width;
        int height;
    } sizes[] = {{127, 130}, {2, 1}, {1, 1}, {5, 3}};
    for (const char* name : {"object", "tempbuffer", "cache:x", "framebuffer"}) {
        for (const char* format : {"", "rgba", "bgra"}) {
            for (const auto& size : sizes) {
                SCOPED_TRACE(std::string(name) + " " + format + " " + std::to_string(size.width) + "x" +
                             std::to_string(size.height));
                const std::size_t count = std::size_t(size.width) * size.height * 4;
                Image texels = ShaderTest::blank(size.width, size.height);
                for (std::size_t i = 0; i < count; ++i) {
                    texels.pixels[i / 4][i % 4] = ShaderTest::fromHalf(halfAt(i, count));
                }
                place(name, texels);
                // An empty format leaves the argument out altogether, which must give the same
                // bytes as "rgba".
                const std::string argument = *format != '\0' ? std::string(", '") + format + "'" : "";
                // w and h are locals while data stays global, where runWith() looks for it. A
                // wrong size trips the assert and turns up in ran.error. The single given byte is
                // not used by this script.
                const Ran ran = runWith("local w, h data, w, h = obj.getpixeldata('" + std::string(name) + "'" +
                                            argument + ") assert(w == " + std::to_string(size.width) +
                                            " and h == " + std::to_string(size.height) + ", 'size')",
                                        Bytes(1));
                EXPECT_EQ(ran.error, "");
                EXPECT_EQ(ran.draws, 0u);
                const std::uint32_t eight = std::string(format) == "bgra" ? Platform::Gpu::kFormatBgra8Unorm
                                                                          : Platform::Gpu::kFormatRgba8Unorm;
                const Bytes want = drawnBytes(name, eight);
                ASSERT_EQ(ran.data.size(), want.size());
                int differing = 0;
                // Stops after eight wrong bytes, so a badly failing large picture does not fill
                // the log with up to 66040 messages.
                for (std::size_t i = 0; i < want.size() && differing < 8; ++i) {
                    if (ran.data[i] != want[i]) {
                        ADD_FAILURE() << "byte " << i << ": " << int(ran.data[i]) << ", the copy shader gives "
                                      << int(want[i]);
                        ++differing;
                    }
                }
                // runWith() hands over an image whenever one is set, so this round's picture is
                // dropped before the next round.
                image.reset();
            }
        }
    }
}

// Whole-picture data is written on the processor, with no draw, as the half nearest each
// byte / 255: at most one unit from the copy shader's own (the software renderer rounds
// toward zero), and read back as the very bytes written, every byte value in every channel.
TEST_F(PixelDataRoad, WriteGivesTheNearestHalvesWithoutADraw)
{
    // 16 × 16 gives 256 pixels, one for each byte value. The script text below repeats the size as
    // literals.
    const std::uint32_t width = 16;
    const std::uint32_t height = 16;
    // Channel c of pixel p: an odd multiple of p, so every channel takes every byte value.
    Bytes bytes(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t pixel = i / 4;
        const std::size_t channel = i % 4;
        // Multiplying by an odd number permutes the values modulo 256: pixel 100 gives 100 in
        // channel 0 and 300 + 17 = 317, kept as 61, in channel 1. The offset makes pixel 0 read 0,
        // 17, 34, 51, so swapped channels show there too.
        bytes[i] = static_cast<std::uint8_t>(pixel * (2 * channel + 1) + 17 * channel);
    }
    for (const char* name : {"object", "tempbuffer", "framebuffer"}) {
        for (const char* format : {"rgba", "bgra"}) {
            SCOPED_TRACE(std::string(name) + " " + format);
            // The starting picture is one flat colour, so a write that changed nothing would fail
            // the comparisons.
            place(name, ShaderTest::blank(width, height, {0.25f, 0.5f, 0.75f, 1.0f}));
            // Writes and reads back within one run, so the draw count of 0 covers both directions.
            const Ran ran = runWith("obj.putpixeldata('" + std::string(name) + "', given, 16, 16, '" + format +
                                        "') data = obj.getpixeldata('" + name + "', '" + format + "')",
                                    bytes);
            EXPECT_EQ(ran.error, "");
            EXPECT_EQ(ran.draws, 0u);
            EXPECT_EQ(ran.data, bytes);
            const bool swapped = std::string(format) == "bgra";
            const std::uint32_t eight = swapped ? Platform::Gpu::kFormatBgra8Unorm : Platform::Gpu::kFormatRgba8Unorm;
            EXPECT_EQ(drawnBytes(name, eight), bytes);
            const std::vector<std::uint16_t> got = stored(name);
            const std::vector<std::uint16_t> drawn = drawnHalves(bytes, eight, width, height);
            ASSERT_EQ(got.size(), bytes.size());
            ASSERT_EQ(drawn.size(), bytes.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                // The texel's channel i % 4 came from the byte of that colour in the given order.
                const std::size_t from = swapped && i % 4 != 1 && i % 4 != 3 ? (i ^ 2) : i;
                const int k = bytes[from];
                EXPECT_EQ(got[i], ShaderTest::toHalf(static_cast<float>(k) / 255.0f)) << "byte " << k;
                // The bit patterns of non-negative halves are ordered like their values, so the
                // difference of the integers counts steps between neighbouring halves.
                EXPECT_LE(std::abs(int(got[i]) - int(drawn[i])), 1) << "byte " << k;
            }
            image.reset();
        }
    }
}

TEST_F(ScriptBufferFunctionsTest, ImageFileReadsBackAsImageMagickSeesIt)
{
    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    hooks->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    const Cache::MediaCacheHooks saved = Cache::mediaCacheHooks();
    // Loads the file straight through ImageService; the second argument is ignored.
    Cache::mediaCacheHooks().readVideo = [](const std::wstring& name, std::int32_t) {
        return Media::ImageService::loadFromFile(name);
    };
    // Declared after hooks, so it is destroyed before hooks is.
    System::Singleton<Cache::CacheService> caches;

    const std::filesystem::path folder = std::getenv("QV_TEST_TMP") ? std::getenv("QV_TEST_TMP") : "/tmp";
    const std::filesystem::path png = folder / "fix.png";
    // The gradient runs from top to bottom, so the three rows differ and a flipped or shifted
    // picture would show. PNG24 forces plain 8-bit colour without alpha.
    const std::string make =
        "convert -size 5x3 gradient:'#ff8020-#10c0f0' -alpha off -depth 8 'PNG24:" + png.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string expected;
    {
        // od prints bare hex bytes: -An drops the offsets and -v keeps repeated lines from being
        // folded into a star. Removing blanks and line ends below gives the same form as hex()
        // returns.
        FILE* pipe = popen(("convert '" + png.string() + "' -depth 8 rgba:- | od -An -v -tx1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            for (const char* p = buffer; *p != '\0'; ++p) {
                if (*p != ' ' && *p != '\n') {
                    expected += *p;
                }
            }
        }
        ASSERT_EQ(pclose(pipe), 0);
    }
    // 5 × 3 pixels of four bytes, two digits each, make 120 characters. An empty or cut-off pipe
    // is caught here and not blamed on the script.
    ASSERT_EQ(expected.size(), 5u * 3u * 4u * 2u);

    resetImage();
    // The last call names a file that does not exist and has to return false without raising an
    // error, so the result still ends normally.
    const Outcome outcome =
        run(std::string(kHex) + "result = tostring(obj.copybuffer('tmp', 'image:" + png.string() +
            "')) local d, w, h = obj.getpixeldata('tempbuffer') result = result .. ' ' .. w .. 'x' .. h .. ' ' .. "
            "hex(d, w * h * 4) .. ' ' .. tostring(obj.copybuffer('tmp', 'image:/nonexistent/missing.png'))");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.result, "true 5x3 " + expected + " false");
    Cache::mediaCacheHooks() = saved;
}

TEST_F(ScriptBufferFunctionsTest, CopyIntoTheTempBufferRenewsTheDrawTarget)
{
    resetImage();
    std::unique_ptr<Plugin::ScriptPluginInstance> instance = jit->createEffectInstance(*filter, context);
    instance->image = std::move(image);
    // The copy replaces the 7 × 7 cache entry with a picture 2 wide. An instance still holding the
    // old buffer would go on drawing into a picture that is no longer the one found under
    // tempbuffer.
    instance->drawTarget = cache.getOrCreate("tempbuffer", 7, 7);
    instance->executeEffect("obj.copybuffer('tmp', 'obj')");
    ASSERT_TRUE(instance->drawTarget);
    EXPECT_EQ(instance->drawTarget, cache.find("tempbuffer"));
    EXPECT_EQ(instance->drawTarget->width, 2u);
}

// The pictures a run's calls make and keep count against its memory: 16 MiB hold one
// picture of 1024 × 1024, not five, and never one of 4096 × 4096, which is refused
// before it is made. A picture that is replaced gives its bytes back.
TEST_F(ScriptBufferFunctionsTest, PicturesTheCallsMakeCountAgainstTheRunsMemory)
{
    // The limits are shared by the whole process, so the guard below puts the defaults back when
    // the test ends, also after a failed assertion.
    Script::runLimits().memoryMegabytes = 16;
    struct Restore {
        ~Restore() { Script::runLimits() = {}; }
    } restore;
    // At eight bytes a texel a 1024 × 1024 picture takes 8 MiB and a 4096 × 4096 one 128 MiB. The
    // twenty clears of the object each replace the one before, so they fit. In the last row pcall
    // catches the refusal, yet the run still ends with the memory error.
    const struct {
        const char* script;
        const char* result;
        const char* error;
    } cases[] = {
        {"obj.clearbuffer('cache:big', 4096, 4096)", "nil", Script::kMemoryLimitText},
        {"obj.load('figure', '四角形', 0xffffff, 4096)", "nil", Script::kMemoryLimitText},
        {"for i = 1, 5 do obj.clearbuffer('cache:' .. i, 1024, 1024) end", "nil", Script::kMemoryLimitText},
        {"obj.clearbuffer('cache:one', 1024, 1024) result = 'kept'", "kept", ""},
        {"for i = 1, 20 do obj.clearbuffer('object', 1024, 1000 + i) end result = obj.h", "1020", ""},
        {"pcall(obj.clearbuffer, 'cache:big', 4096, 4096) local t = {} for i = 1, 1e5 do t[i] = {} end", "nil",
         Script::kMemoryLimitText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        resetImage();
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
    }
}

}  // namespace
