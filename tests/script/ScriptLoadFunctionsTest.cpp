/*
 * Checks what obj.load returns to a script and which image it leaves behind, for planes, frame
 * regions, figures, text, files, movies and other layers. The fixture draws a small known picture
 * into the view's frame buffer; a typical test then uploads a 2 × 2 image, runs a snippet and
 * compares the error, the result and the image width. Width 2 therefore means the old image was
 * kept, and -1 that none is left. Expected text sizes come from a separate reading of the layout.
 * Pointers to locals and changed global hooks are put back before a test ends, since the fixture
 * and later tests use the same places.
 */
#include "script/ScriptLoadFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "ScriptFunctionRun.h"
#include "TextReference.h"
#include "media/Direct2DService.h"
#include "media/FontManager.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "media/RenderBuffer.h"
#include "plugin/InputFile.h"
#include "plugin/InputService.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "media/ShaderTestSupport.h"
#include "platform/gpu/ContextScope.h"
#include "render/ResourceCache.h"
#include "script/ScriptBudget.h"
#include "render/VideoSectionFakes.h"
#include "project/Layer.h"

namespace {

// The box the independent reading of the text layout gives a text in the font that an
// empty font name draws in.
Media::TextBox referenceBox(const std::string& text, double size, double charSpacing,
                                            double lineSpacing, std::int64_t align)
{
    // Without a running Direct2D service the font comes from a temporary FontManager, so the
    // reference also works in tests that never start the service.
    auto* direct2D = System::Singleton<Media::Direct2DService>::getInstance();
    const auto font = direct2D ? direct2D->fontManager.getFont(L"", false, false)
                               : Media::FontManager().getFont(L"", false, false);
    const Media::TextAlignment& row = Media::textAlignment(align);
    char arguments[160];
    // The order of these values is the argument order of the layout command. The text goes last,
    // after the font file and the numbers, and is quoted because it may hold spaces.
    std::snprintf(arguments, sizeof arguments, " %d %g 0 %d %g %g %g 0 ", font->getFace().index, size,
                  row.vertical ? 1 : 0, row.paragraph, charSpacing, lineSpacing);
    const std::vector<std::string> lines = TextReference::run(
        "layout " + TextReference::quoted(font->getFace().file.string()) + arguments + TextReference::quoted(text));
    Media::TextDraw::Metrics metrics;
    // The first line carries the content's width and height, the second its four overhangs; the
    // metrics are filled only when both lines have come back.
    if (lines.size() >= 2) {
        const std::vector<float> content = TextReference::numbers(lines[0]);
        const std::vector<float> over = TextReference::numbers(lines[1]);
        metrics = {content[0], content[1], over[0], over[1], over[2], over[3]};
    }
    return Media::textBox(metrics, row);
}

// Formats with 14 significant digits, as Lua 5.1 does when it turns a number into a string, so
// that expected centres match the text a script builds. For example, 0.5 gives "0.5" and 3.0 gives
// "3".
std::string luaNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.14g", value);
    return text;
}

using ShaderTest::Pixel;

// An input whose image is 4 wide and green, so that its width tells it apart from the 2 × 2 image
// a case starts with. It also records which object the context held at each call.
class ColourInput : public Effect::EffectBase {
public:
    ColourInput() : EffectBase(L"色入力", Effect::EffectKind::Input, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<ColourInput>(); }
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override
    {
        seenObjects.push_back(context.object.get());
        return ShaderTest::upload(ShaderTest::blank(4, 3, {0, 1, 0, 1}));
    }
    // Static, so one list collects the calls of all instances; a case has to clear it before its
    // run to count only its own.
    static inline std::vector<const Edit::Object*> seenObjects;
};

// Doubles the width, which makes each application countable: 4 becomes 8 after one and 16 after
// two. The new buffer is not drawn to, so only its size may be checked.
class WideningFilter : public Effect::EffectBase {
public:
    WideningFilter() : EffectBase(L"広げる", Effect::EffectKind::Filter, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<WideningFilter>(); }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject&,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        return std::make_unique<Media::ResourceBuffer>(image->width * 2, image->height);
    }
};

// obj.load on llvmpipe over a 6 × 4 frame whose pixel (x, y) is (x / 8, y / 8, 0, 1).
class ScriptLoadFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        // The shared test device has to exist before the render buffer and the upload below can
        // use it.
        ShaderTest::shared();
        context.resourceCache = &cache;
        frameBuffer = std::make_unique<Media::RenderBuffer>(10, 1, 0);
        context.view.target = frameBuffer.get();
        auto uploaded = ShaderTest::upload(framePicture());
        // The texture is created and drawn while this scope holds the device's context. The copy
        // puts the picture into the same buffer that the view names as its target, which is where
        // a framebuffer load looks.
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        frameBuffer->createTexture2D(6, 4);
        ShaderTest::set().copyShader.draw(*frameBuffer, *uploaded);
    }

    // Each pixel has a colour of its own, so a region read at a wrong offset shows. The largest
    // red is 5 / 8 and the largest green 3 / 8, eighths that a float holds exactly.
    static ShaderTest::Image framePicture()
    {
        return ShaderTest::made(6, 4, [](int x, int y) { return Pixel{x / 8.0f, y / 8.0f, 0, 1}; });
    }

    Render::ResourceCache cache{1 << 24};
    std::unique_ptr<Media::RenderBuffer> frameBuffer;
};

TEST_F(ScriptLoadFunctionsTest, SourcesAndTheirResults)
{
    // Sizes beyond the frame are cut at its edge: from (2, 1) in the 6 × 4 frame, 100000 × 100000
    // leaves 4 × 3. A plane or region without area fails and drops the image, while an empty
    // figure or movie name fails and keeps the 2 × 2 one. The colour 0xFF0000 reads back as
    // 16711680. A number such as 12 is accepted as a name, but a table is a bad argument.
    const struct {
        const char* script;
        const char* result;
        int width;  // of the object image afterwards; -1 none
        const char* error;
    } cases[] = {
        {"result = obj.load('plane', 0, 10)", "false", -1, ""},
        {"result = tostring(obj.load('plane', 10, 10)) .. obj.w", "true10", 10, ""},
        {"result = tostring(obj.load('plane', 3, 2, 0xFF0000)) .. obj.getpixel(1, 1)", "true16711680", 3, ""},
        {"result = obj.load('framebuffer')", "true", 6, ""},
        {"result = tostring(obj.load('framebuffer', 2, 1, 100000, 100000)) .. obj.w .. 'x' .. obj.h", "true4x3", 4,
         ""},
        {"result = obj.load('framebuffer', 2, 1, 0, 3)", "false", -1, ""},
        {"result = obj.load('framebuffer', true)", "true", 6, ""},
        {"result = obj.load('tempbuffer')", "false", -1, ""},
        {"obj.copybuffer('tmp', 'frm') result = tostring(obj.load('tempbuffer', 1, 1, 2, 2)) .. obj.w", "true2", 2,
         ""},
        {"result = obj.load('before')", "false", -1, ""},
        {"result = obj.load('figure', 'no such figure')", "false", -1, ""},
        {"result = obj.load('figure', '')", "false", 2, ""},
        {"result = obj.load('figure', 'x', 0xFFFFFF, 0)", "false", -1, ""},
        {"result = obj.load('movie.info', '')", "false", 2, ""},
        {"result = obj.load('movie', '')", "false", 2, ""},
        {"result = obj.load('image', '/nonexistent/x.png')", "false", -1, ""},
        {"result = obj.load('image', '無い.png')", "false", -1, ""},
        {"obj.load(12)", "nil", 80, ""},
        {"obj.load({})", "nil", 2, "bad argument #1"},
        {"obj.load('plane', 'wide', 2)", "nil", 2, "bad argument #2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        cache.find("tempbuffer");
        image = ShaderTest::upload(ShaderTest::blank(2, 2, {0, 0, 1, 1}));
        // Each case gets an empty cache, so the buffer that one case copies to 'tmp' cannot make a
        // later 'tempbuffer' load succeed.
        Render::ResourceCache fresh{1 << 24};
        context.resourceCache = &fresh;
        const Outcome outcome = run(c.script);
        // Searching for an empty text succeeds on every error, so for the rows that expect none
        // the check that matters is the equality below.
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        if (std::string(c.error).empty() && std::string(c.script) != "obj.load(12)") {
            EXPECT_EQ(outcome.error, "");
            EXPECT_EQ(outcome.result, c.result);
        }
        // A name that is no file is drawn as text.
        const int width = std::string(c.script) == "obj.load(12)" ? referenceBox("12", 40, 0, 0, 0).width : c.width;
        EXPECT_EQ(image ? static_cast<int>(image->width) : -1, width);
        // The fixture's cache goes back before fresh is destroyed at the end of this pass, or the
        // context would point to a dead object.
        context.resourceCache = &cache;
    }
    // The log gathers over the whole table, so one look after the loop finds the messages of all
    // the failed loads.
    const std::vector<std::string> logged = lines();
    for (const char* text :
         {"invalid framebuffer range", "tempbuffer not exist", "before object not exist", "figure not exist"}) {
        EXPECT_NE(std::find(logged.begin(), logged.end(), std::string("SCRIPT|テスト|") + text), logged.end()) << text;
    }
}

// A relative name is joined to the script's folder, here with Japanese characters in both parts,
// while an absolute one is returned as it is.
TEST_F(ScriptLoadFunctionsTest, RelativeFilesJoinTheJapaneseScriptFolder)
{
    std::unique_ptr<Plugin::ScriptPluginInstance> instance = jit->createEffectInstance(*filter, context);
    EXPECT_EQ(instance->resolvePath("絵/a.png").string(), "/scripts/効果/絵/a.png");
    EXPECT_EQ(instance->resolvePath("/絵/a.png").string(), "/絵/a.png");
}

TEST_F(ScriptLoadFunctionsTest, FrameRegionIsCopied)
{
    // The arguments are x, y, width and height. The result's pixel (0, 0) must be the frame's (2,
    // 1), which is (0.25, 0.125, 0, 1).
    ASSERT_EQ(run("obj.load('framebuffer', 2, 1, 3, 2)").error, "");
    ASSERT_TRUE(image);
    const ShaderTest::Image picture = framePicture();
    ShaderTest::expectNear(ShaderTest::readBack(*image),
                           ShaderTest::made(3, 2, [&](int x, int y) { return picture.at(x + 2, y + 1); }), "region");
}

// The previous object's image is the worker's slot that the "直前オブジェクト" input also takes.
TEST_F(ScriptLoadFunctionsTest, BeforeTakesThePreviousObjectOnce)
{
    SectionTest::Host host;
    context.worker = &host;
    // The load moves this image out of the slot instead of copying it, so the second load finds
    // nothing and returns false.
    host.lastImage = ShaderTest::upload(ShaderTest::fixture(3, 5, 3));
    const Outcome taken = run("result = tostring(obj.load('before')) .. obj.w .. 'x' .. obj.h");
    EXPECT_EQ(taken.error, "");
    EXPECT_EQ(taken.result, "true5x3");
    EXPECT_FALSE(host.lastImage) << "the slot is empty after the take";
    EXPECT_EQ(run("result = obj.load('before')").result, "false");
    // The host lives on this test's stack, so the context must let go of it before the test
    // returns.
    context.worker = nullptr;
}

TEST_F(ScriptLoadFunctionsTest, PlacementIsResetAndPublished)
{
    // Values other than the defaults, so that a reset can be told from a placement that was never
    // touched.
    context.view.position[0] = 40.0f;
    context.view.scale[0] = 3.0f;
    context.view.alpha = 0.5f;
    image = ShaderTest::upload(ShaderTest::blank(2, 2));
    const Outcome outcome = run("result = tostring(obj.load('plane', 0, 0)) .. ' ' .. obj.w");
    EXPECT_EQ(outcome.error, "");
    // The image is gone after the failed load, yet obj.w still reads 2: the script's fields change
    // only when a load succeeds.
    EXPECT_EQ(outcome.result, "false 2") << "a failed load publishes nothing";
    EXPECT_FALSE(image);

    context.view.position[0] = 40.0f;
    context.view.rotation[2] = 30.0f;
    // A load that succeeds sets position and rotation to 0 and zoom and alpha to 1 within the same
    // run, so the script reads the new values right after the call, together with the new width 5.
    EXPECT_EQ(run("obj.load('plane', 5, 5) result = obj.x .. ' ' .. obj.rz .. ' ' .. obj.zoom .. ' ' .. obj.alpha .. "
                  "' ' .. obj.w")
                  .result,
              "0 0 1 1 5");
}

TEST_F(ScriptLoadFunctionsTest, AnotherLayersObject)
{
    // Layers count from 0 here but from 1 in scripts, so the object placed on layer 4 is the one
    // that obj.load('layer', 5) finds.
    const auto place = [&](std::int32_t layer, std::int32_t start, std::int32_t end) {
        Edit::LayerObjectManager::LayerEntry& entry = scene.layers.ensureLayer(layer);
        const std::size_t index = scene.layers.addObject(layer, start, end);
        return entry.objects[index];
    };
    const std::shared_ptr<Edit::Object> shown = place(4, 0, 50);
    auto disabled = std::make_shared<WideningFilter>();
    disabled->disable = true;
    // The disabled filter comes last to prove that it is skipped: with effects the width must be
    // 8, and running it too would give 16.
    shown->effects.list = {std::make_shared<ColourInput>(), std::make_shared<WideningFilter>(), disabled};
    // This object covers only frames 20 to 30, so loading script layer 6 fails although the layer
    // has an object with an input.
    const std::shared_ptr<Edit::Object> later = place(5, 20, 30);
    later->effects.list = {std::make_shared<ColourInput>()};
    const std::shared_ptr<Edit::Object> hidden = place(6, 0, 50);
    hidden->effects.list = {std::make_shared<ColourInput>()};
    // The object on this layer would be found by its frames; only the hidden layer makes the load
    // of script layer 7 fail.
    scene.layers.ensureLayer(6).layer->hide = true;
    // The object list is refreshed once all objects are placed and the layer is hidden, so the
    // runs below see the final state.
    scene.layers.updateLayerObjectList();

    // Without the third argument only the input's image is taken, 4 wide; with true the object's
    // filters run as well. Script layer 0 would be index -1 and 1000 was never made, so both
    // return false and leave no image.
    const struct {
        const char* script;
        const char* result;
        int width;
    } cases[] = {
        {"result = obj.load('layer', 5)", "true", 4},
        {"result = tostring(obj.load('layer', 5, true)) .. obj.w", "true8", 8},
        {"result = obj.load('layer', 6)", "false", -1},
        {"result = obj.load('layer', 7)", "false", -1},
        {"result = obj.load('layer', 0)", "false", -1},
        {"result = obj.load('layer', 1000)", "false", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        image = ShaderTest::upload(ShaderTest::blank(2, 2));
        ColourInput::seenObjects.clear();
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(image ? static_cast<int>(image->width) : -1, c.width);
        if (c.width > 0) {
            // Exactly one input call, made with the loaded object in the context. The check after
            // the loop then shows that the script's own context did not keep that object.
            ASSERT_EQ(ColourInput::seenObjects.size(), 1u);
            EXPECT_EQ(ColourInput::seenObjects[0], shown.get());
        }
    }
    EXPECT_EQ(context.object, object) << "the script's own object is left alone";
}

TEST_F(ScriptLoadFunctionsTest, KindsGuessedFromTheName)
{
    // A width of 0 stands for that of the name drawn as text; an SVG name that is no file is no figure.
    const struct {
        // A name with an unknown extension is still text, so "a.xyz" is drawn. The empty name
        // drops the image here, unlike an empty name given with the kind 'figure', which keeps it.
        const char* name;
        const char* result;
        int width;
        const char* error;
    } cases[] = {
        {"Hello world", "true", 0, ""},
        {"a.xyz", "true", 0, ""},
        {"picture.svg", "false", -1, ""},
        {"", "false", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image = ShaderTest::upload(ShaderTest::blank(2, 2));
        const Outcome outcome = run(std::string("result = obj.load('") + c.name + "')");
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        const int width = c.width == 0 ? referenceBox(c.name, 40, 0, 0, 0).width : c.width;
        EXPECT_EQ(image ? static_cast<int>(image->width) : -1, width);
    }
}

// Figures of the resource service's list and SVG files, drawn at size × size in the colour.
TEST_F(ScriptLoadFunctionsTest, FiguresAndSvgFiles)
{
    // QV_TEST_TMP must be set, since a path cannot be made from the null pointer that getenv
    // returns otherwise.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("QV_TEST_TMP"));
    const std::string svg = (folder / "blue.svg").string();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a script opens it. Its fill is red on purpose: the cases ask for other colours and
    // must not get red back.
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                          "<rect width='10' height='10' fill='#ff0000'/></svg>";
    const std::string text = (folder / "note.svg").string();
    std::ofstream(text) << "no picture";
    // The circle is filled at its centre and has alpha 0 in the corner. Without further arguments
    // a figure is 100 wide and white, 16777215. With a line width of 2, a square of 12 is only an
    // outline, so its middle at (6, 6) has alpha 0. Asking for 0x0000FF on the red SVG gives 255,
    // so the argument replaces the file's fill.
    const struct {
        std::string script;
        const char* result;
        int width;
    } cases[] = {
        {"result = tostring(obj.load('figure', '円', 0xFF0000, 40)) .. obj.w .. 'x' .. obj.h .. ' ' .. "
         "obj.getpixel(20, 20) .. ' ' .. select(4, obj.getpixel(0, 0, 'rgb'))",
         "true40x40 16711680 0", 40},
        {"result = tostring(obj.load('figure', '四角形')) .. obj.w .. ' ' .. obj.getpixel(0, 0)", "true100 16777215", 100},
        {"result = tostring(obj.load('四角形', 0x00FF00, 12, 2)) .. obj.w .. ' ' .. obj.getpixel(0, 0) .. ' ' .. "
         "select(4, obj.getpixel(6, 6, 'rgb'))",
         "true12 65280 0", 12},
        // Without a viewBox a user unit stays a pixel: the 10 × 10 square keeps its size in 30 × 30.
        {"result = tostring(obj.load('figure', '" + svg + "', 0x0000FF, 30)) .. obj.w .. ' ' .. obj.getpixel(5, 5) .. "
         "' ' .. obj.getpixel(15, 15)",
         "true30 255 0", 30},
        {"result = tostring(obj.load('" + svg + "', 0x00FF00, 8)) .. obj.w .. ' ' .. obj.getpixel(4, 4)", "true8 65280",
         8},
        {"result = obj.load('figure', '" + text + "')", "false", -1},
        {"result = obj.load('figure', '円', 0xFF0000, 0)", "false", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        image = ShaderTest::upload(ShaderTest::blank(2, 2));
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(image ? static_cast<int>(image->width) : -1, c.width);
    }
    const std::vector<std::string> logged = lines();
    // The message comes from note.svg, which has the right extension but no picture inside.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "SCRIPT|テスト|not supported figure file"), logged.end());
}

// A real AVI through the input service and the image cache, as the editor reads it.
TEST_F(ScriptLoadFunctionsTest, MovieFramesAndInformation)
{
    const std::filesystem::path avi = std::filesystem::path(std::getenv("QV_TEST_TMP")) / "clip.avi";
    // Two seconds at 10 frames a second make 20 frames, the numbers the cases below expect.
    const std::string make = "ffmpeg -v error -y -f lavfi -i color=c=red:s=8x6:r=10:d=2 -c:v rawvideo -pix_fmt bgra '" +
                             avi.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::filesystem::path png = avi.parent_path() / "still.png";
    ASSERT_EQ(std::system(("convert -size 8x6 xc:'#ff0000' 'PNG24:" + png.string() + "'").c_str()), 0);

    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    // The factory is set before the cache service is made, so that the service can use it from the
    // start. ScopedHooks puts the core hooks back at the end of the test.
    hooks->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    System::Singleton<Cache::CacheService> caches;
    System::Singleton<Plugin::InputService> inputs;
    // The service picks a reader by file type, so its list is filled before the first file is
    // asked for.
    System::Singleton<Plugin::InputService>::getInstance()->updateExtTypeList();
    // These hooks have no guard object and are saved by hand. The functions set below look up this
    // test's input service when called, so they must not stay in place after it is gone.
    const Cache::MediaCacheHooks saved = Cache::mediaCacheHooks();
    const auto file = [](const std::wstring& name) {
        return System::Singleton<Plugin::InputService>::getInstance()->getInputFile(name, Plugin::InputService::Video);
    };
    Cache::mediaCacheHooks().timeToFrame = [file](const std::wstring& name, double time) {
        const auto opened = file(name);
        // A file that cannot be opened gives frame -1 here and a null image below, instead of an
        // error.
        return opened ? opened->timeToFrame(time) : -1;
    };
    Cache::mediaCacheHooks().readVideo = [file](const std::wstring& name, std::int32_t frame) {
        const auto opened = file(name);
        return opened ? opened->readVideo(frame) : nullptr;
    };

    const std::string path = avi.string();
    // A movie load returns the length in seconds, 20 / 10 = 2, while 'movie.frame' returns the
    // frame count, 20. Asking for information leaves the image alone, even for a file that is not
    // there, which gives zeros; a failed frame load returns 0 and drops the image.
    const struct {
        std::string script;
        const char* result;
        int width;
    } cases[] = {
        {"result = obj.load('movie', '" + path + "')", "2", 8},
        {"result = obj.load('movie', '" + path + "', 1.5, 0)", "2", 8},
        {"result = obj.load('movie.frame', '" + path + "', 3)", "20", 8},
        {"result = table.concat({obj.load('movie.info', '" + path + "')}, ' ')", "20 10 1", 2},
        {"result = obj.load('" + path + "')", "2", 8},
        {"result = table.concat({obj.load('movie.info', '/nonexistent/clip.avi')}, ' ')", "0 0 0", 2},
        {"result = obj.load('image', '" + png.string() + "')", "true", 8},
        {"result = obj.load('" + png.string() + "')", "true", 8},
        {"result = obj.load('movie.frame', '/nonexistent/clip.avi')", "0", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        image = ShaderTest::upload(ShaderTest::blank(2, 2));
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(image ? static_cast<int>(image->width) : -1, c.width);
        // Only the loaded pictures are 8 wide, so the other rows skip the colour check. The
        // tolerance of 0.02 is about 5 steps of 255.
        if (c.width == 8) {
            // ffmpeg's red passes through YUV: within a few steps of full red.
            ShaderTest::expectNear(ShaderTest::readBack(*image), ShaderTest::blank(8, 6, {1, 0, 0, 1}), "red", 0.02f);
        }
    }
    Cache::mediaCacheHooks() = saved;
}

TEST_F(ScriptLoadFunctionsTest, TextBoxesAndCentres)
{
    // A fake layout with overhangs on every side.
    const Media::TextDraw::Metrics metrics{100.2f, 40.0f, 3.0f, 2.0f, 5.0f, 1.0f};
    // Alignments 0, 4 and 8 are top left, middle and bottom right. For 0 the centre is -54.5 + 3 =
    // -51.5 and -21.5 + 2 = -19.5; for 4 the two overhangs pull half each, giving 1.5 - 2.5 = -1
    // and 1 - 0.5 = 0.5. The negative -3 is treated like 0, and 20 has the centre of 17.
    const struct {
        std::int64_t align;
        double x;
        double y;
    } cases[] = {
        {0, 109 * -0.5 + 1.0 * 3 - 0.0 * 5, 43 * -0.5 + 1.0 * 2 - 0.0 * 1},
        {4, 0 + 0.5 * 3 - 0.5 * 5, 0 + 0.5 * 2 - 0.5 * 1},
        {8, 109 * 0.5 + 0.0 * 3 - 1.0 * 5, 43 * 0.5 + 0.0 * 2 - 1.0 * 1},
        {17, 109 * -0.5 + 1.0 * 3 - 0.0 * 5, 43 * 0.5 + 0.0 * 2 - 1.0 * 1},
        {20, 109 * -0.5 + 1.0 * 3 - 0.0 * 5, 43 * 0.5 + 0.0 * 2 - 1.0 * 1},
        {-3, 109 * -0.5 + 1.0 * 3 - 0.0 * 5, 43 * -0.5 + 1.0 * 2 - 0.0 * 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        const Media::TextBox box =
            Media::textBox(metrics, Media::textAlignment(c.align));
        EXPECT_EQ(box.width, 109);
        EXPECT_EQ(box.height, 43);
        EXPECT_NEAR(box.centreX, c.x, 1e-4);
        EXPECT_NEAR(box.centreY, c.y, 1e-4);
    }
    EXPECT_TRUE(Media::textAlignment(20).vertical);
    EXPECT_FALSE(Media::textAlignment(8).vertical);
}

TEST_F(ScriptLoadFunctionsTest, TextThroughTheScript)
{
    // The layout kinds return the centre only when the script passes an alignment, so the flag
    // decides whether two or four numbers are expected.
    const auto box = [](const char* text, double size, double dx, double dy, std::int64_t align, bool centre) {
        const Media::TextBox b = referenceBox(text, size, dx, dy, align);
        std::string out = std::to_string(b.width) + " " + std::to_string(b.height);
        return centre ? out + " " + luaNumber(b.centreX) + " " + luaNumber(b.centreY) : out;
    };
    // Drawn text uses the default size of 40 with no extra spacing, and its centre is read from
    // obj.cx and obj.cy instead of from return values.
    const auto drawn = [](const char* text, std::int64_t align) {
        const Media::TextBox b = referenceBox(text, 40, 0, 0, align);
        return "true " + std::to_string(b.width) + "x" + std::to_string(b.height) + " " + luaNumber(b.centreX) + " " +
               luaNumber(b.centreY);
    };
    // For 'text.layout' alignment 20 must measure like 17, although drawing with 20 sets the text
    // vertically. The setfont case shows that size 10 and the spacings 2 and 3 reach the layout as
    // well.
    const struct {
        const char* script;
        std::string result;
    } cases[] = {
        {"result = table.concat({obj.load('text.layout', 'abc', 0, 0, 20)}, ' ')", box("abc", 40, 0, 0, 17, true)},
        {"result = table.concat({obj.load('text.layout', 'abc', 0, 0, 17)}, ' ')", box("abc", 40, 0, 0, 17, true)},
        {"result = table.concat({obj.load('textlayout', 'abc\\nde')}, ' ')", box("abc\\nde", 40, 0, 0, 0, false)},
        {"obj.setfont('', 10, 0, 0xFF0000, 0, false, false, 2, 3) "
         "result = table.concat({obj.load('text.layout', 'abc\\nde')}, ' ')",
         box("abc\\nde", 10, 2, 3, 0, false)},
        {"result = tostring(obj.load('text', 'ab', 0, 0, 4)) .. ' ' .. obj.w .. 'x' .. obj.h .. ' ' .. obj.cx .. ' ' "
         ".. obj.cy",
         drawn("ab", 4)},
        {"result = tostring(obj.load('text', 'ab', 0, 0, 20)) .. ' ' .. obj.w .. 'x' .. obj.h .. ' ' .. obj.cx .. ' ' "
         ".. obj.cy",
         drawn("ab", 20)},
        {"result = obj.load('text', '')", "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        context.view.position[0] = 7.0f;
        image = ShaderTest::upload(ShaderTest::blank(2, 2));
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.result, c.result);
    }
    // The layout kinds leave the image and the placement as they were.
    image = ShaderTest::upload(ShaderTest::blank(2, 2));
    // Set again because the loads that draw text reset the placement; the old value may not have
    // survived the loop.
    context.view.position[0] = 7.0f;
    ASSERT_EQ(run("obj.load('text.layout', 'abc', 0, 0, 4)").error, "");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2u);
    EXPECT_FLOAT_EQ(context.view.position[0], 7.0f);
}

}  // namespace

namespace {

// Bounds of every run for one case, the defaults again after it.
struct RunLimits {
    explicit RunLimits(const Script::RunLimits& limits) { Script::runLimits() = limits; }
    ~RunLimits() { Script::runLimits() = {}; }
};

}  // namespace

// A text of millions of characters took a minute in one call, past the deadline and the
// close, its copies outside the memory bound: its characters are charged before the layout,
// and the layout ends at the deadline and at the close.
TEST_F(ScriptLoadFunctionsTest, LongTextLayoutEndsAtItsBounds)
{
    // Static, because the thread's lambda captures nothing and passes the value to milliseconds by
    // reference; a plain local would need a capture.
    static constexpr int kDeadline = 300;
    // Generous room for a busy machine: a run may take 3300 ms, far below the minute that an
    // unbounded layout needed.
    constexpr auto kSlack = std::chrono::seconds(3);
    // Each row leaves its own bound as the one to be met first. The third limit is the deadline in
    // milliseconds: 3600000 is an hour, so the closed row can only end through the cancel. The
    // character 'あ' takes 3 bytes in UTF-8, so 1 << 22 of them make a string of 12 MiB before any
    // layout copies.
    const struct {
        const char* name;
        Script::RunLimits limits;
        int characters;
        bool close;
        const char* error;
    } cases[] = {
        {"charged", {}, 1 << 24, false, Script::kInstructionLimitText},
        {"deadline", {100000, 2048, kDeadline}, 1 << 20, false, Script::kTimeLimitText},
        {"closed", {100000, 2048, 3600000}, 1 << 20, true, Script::kCancelledText},
        // No deadline near: making the text on a busy machine may take longer than one.
        {"memory", {100000, 64, 3600000}, 1 << 22, false, Script::kMemoryLimitText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* kind : {"textlayout", "text"}) {
            SCOPED_TRACE(kind);
            // Made anew for each kind and gone at the end of the pass, so one run's limits never
            // reach the next.
            const RunLimits limits(c.limits);
            std::thread closing;
            if (c.close) {
                // Started before the run, because run blocks this thread; the cancel then arrives
                // about 300 ms later, while the script is at work.
                closing = std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(kDeadline));
                    Script::cancelRuns();
                });
            }
            const auto start = std::chrono::steady_clock::now();
            const Outcome outcome = run(std::string("local s = string.rep('あ', ") + std::to_string(c.characters)
                                        + ") obj.load('" + kind + "', s) result = 'laid out'");
            // Taken before the join, so waiting for the closing thread is not counted as run time.
            const auto took = std::chrono::steady_clock::now() - start;
            if (closing.joinable()) {
                // Join first, then resume. In the other order a late cancel could land after the
                // resume and stop the runs that follow.
                closing.join();
                Script::resumeRuns();
            }
            EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
            // The script sets this text only after obj.load returns, so its absence shows that the
            // run was cut off before or inside the call.
            EXPECT_NE(outcome.result, "laid out");
            // Only a deadline or a close says when a run ends; the other bounds end it by count.
            if (c.close || std::string_view(c.error) == Script::kTimeLimitText) {
                EXPECT_LT(took, std::chrono::milliseconds(kDeadline) + kSlack);
            }
        }
    }
    // An ordinary text is laid out as before.
    const Outcome outcome = run("local w, h = obj.load('textlayout', string.rep('あ', 100)) result = w > 0 and h > 0");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.result, "true");
}
