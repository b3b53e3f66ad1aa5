#include "script/ScriptBufferFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ScriptFunctionRun.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/item/EffectItemData.h"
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
        frameBuffer = std::make_unique<Media::RenderBuffer>(10, 1, 0);
        context.view.target = frameBuffer.get();
        auto uploaded = ShaderTest::upload(ShaderTest::blank(3, 2, {0, 0, 1, 1}));
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        frameBuffer->createTexture2D(3, 2);
        ShaderTest::set().copyShader.draw(*frameBuffer, *uploaded);
    }

    void resetImage()
    {
        image = ShaderTest::upload(ShaderTest::made(2, 1, [](int x, int) {
            return x == 0 ? Pixel{1, 0, 0, 1} : Pixel{0, 1, 0, 1};
        }));
    }

    Render::ResourceCache cache{1 << 24};
    std::unique_ptr<Media::RenderBuffer> frameBuffer;
};

TEST_F(ScriptBufferFunctionsTest, CallsAndTheirResults)
{
    const struct {
        const char* script;
        const char* result;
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
    const std::uint8_t block[3] = {1, 2, 3};
    filter->scriptItems["data.block"] = std::make_unique<Effect::EffectItemData>(filter->items, L"block", 3, block);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        cache.find("tempbuffer");
        resetImage();
        const Outcome outcome = run(std::string(kHex) + c.script);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
    }
    const std::vector<std::string> logged = lines();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "SCRIPT|テスト|invalid buffer type. name=nope"), logged.end());
    EXPECT_NE(std::find(logged.begin(), logged.end(), "SCRIPT|テスト|invalid format type. name=argb"), logged.end());
}

TEST_F(ScriptBufferFunctionsTest, ImageFileReadsBackAsImageMagickSeesIt)
{
    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    hooks->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    const Cache::MediaCacheHooks saved = Cache::mediaCacheHooks();
    Cache::mediaCacheHooks().readVideo = [](const std::wstring& name, std::int32_t) {
        return Media::ImageService::loadFromFile(name);
    };
    System::Singleton<Cache::CacheService> caches;

    const std::filesystem::path folder = std::getenv("QV_TEST_TMP") ? std::getenv("QV_TEST_TMP") : "/tmp";
    const std::filesystem::path png = folder / "fix.png";
    const std::string make =
        "convert -size 5x3 gradient:'#ff8020-#10c0f0' -alpha off -depth 8 'PNG24:" + png.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string expected;
    {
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
    ASSERT_EQ(expected.size(), 5u * 3u * 4u * 2u);

    resetImage();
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
    Script::runLimits().memoryMegabytes = 16;
    struct Restore {
        ~Restore() { Script::runLimits() = {}; }
    } restore;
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
