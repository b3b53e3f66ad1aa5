/*
 * These tests run a figure effect against real drawing services and check the images it returns,
 * down to single pixels. A shared set of services is built once, while each test gets its own
 * scene, object and effect. Events are sent as a kind and an untyped pointer, and status messages
 * are caught through a hook, so a test can follow a file from being dropped, through being
 * checked, to being drawn or refused.
 */
#include "effect/object/FigureLoad.h"

#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "media/Direct2DService.h"
#include "media/Direct3DService.h"
#include "media/MediaTestSupport.h"
#include "media/ResourceBuffer.h"
#include "media/ShaderTestSupport.h"
#include "media/resource/ResourceService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The GPU on software GL, the drawing and resource services with the figure list.
struct Services {
    // Members are constructed in this order and destroyed in reverse, so the settings are there
    // before the services and outlast them.
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Media::Direct2DService> direct2D;
    System::Singleton<Resource::ResourceService> resources;
};

// Built on the first call and kept until the process ends, so the tests share one device instead
// of creating their own.
Services& services()
{
    static Services s;
    return s;
}

class FigureLoadTest : public testing::Test {
protected:
    // The services must exist before the effect is asked for an image. The hook captures this and
    // writes to footer; hooks is declared last and so is destroyed first, while footer still
    // exists.
    FigureLoadTest()
    {
        services();
        object = std::make_shared<Edit::Object>(0, 0, 99);
        scene.width = 320;
        scene.height = 240;
        context.scene = &scene;
        context.object = object;
        context.sectionTime = object->frame.getSectionTime(0, 0);
        hooks->postStatusMessage = [this](const std::wstring& text) { footer.push_back(text); };
    }

    // Falls back to the system's temporary folder when the variable is unset. Creating a folder
    // that already exists is no error, so repeated calls are fine.
    std::filesystem::path folder()
    {
        const char* tmp = std::getenv("QV_TEST_TMP");
        const auto path = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) / "figure";
        std::filesystem::create_directories(path);
        return path;
    }

    // The pointer carries no type, so the caller must match it to the kind: the tests pass a
    // std::wstring with kind 2 and the effect's figure item with kind 1.
    bool send(std::int32_t kind, void* argument)
    {
        Effect::EffectEvent event;
        event.kind = kind;
        event.argument.pointer = argument;
        return effect.onEffectEvent(event);
    }

    Edit::Scene scene{0, 0};
    std::shared_ptr<Edit::Object> object;
    Render::RenderVideoTargetObject context;
    Effect::FigureLoad effect;
    std::vector<std::wstring> footer;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
};

TEST_F(FigureLoadTest, SizeAndAspectGiveTheImagesSides)
{
    // A positive aspect shrinks the width by that percentage, a negative one the height. Fractions
    // round up: 101 at 33 gives 67.67 and so 68, and 101 at -0.5 gives 100.495 and so 101. A side
    // below one pixel yields no image, as with 1 at 1, which gives 0.99.
    const struct Row {
        double size;
        double aspect;
        std::uint32_t width;
        std::uint32_t height;
    } rows[] = {
        {100, 0, 100, 100}, {100, 50, 50, 100}, {100, -50, 100, 50}, {100, 100, 0, 0},
        {100, -100, 0, 0},  {101, 33, 68, 101}, {101, -0.5, 101, 101}, {0, 0, 0, 0},
        {3, 40, 2, 3},      {1, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.size) + " " + std::to_string(row.aspect));
        effect.size.setValueAt(row.size, 0);
        effect.aspect.setValueAt(row.aspect, 0);
        const std::unique_ptr<Media::ResourceBuffer> image = effect.inputVideo(context);
        // A width of 0 in the table stands for a null result, not for an empty image.
        if (row.width == 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, row.width);
        EXPECT_EQ(image->height, row.height);
    }
}

TEST_F(FigureLoadTest, TheFigureIsDrawnInItsColour)
{
    effect.figure.fromString("四角形");
    effect.color.red = 0xff;
    effect.color.green = 0x00;
    effect.color.blue = 0x00;
    const std::unique_ptr<Media::ResourceBuffer> image = effect.inputVideo(context);
    ASSERT_NE(image, nullptr);
    const ShaderTest::Image pixels = ShaderTest::readBack(*image);
    // The square covers this point, so it shows the plain fill colour: 0xff reads back as 1.0, and
    // element 3 is the alpha.
    const ShaderTest::Pixel middle = pixels.at(50, 50);
    EXPECT_NEAR(middle[0], 1.0f, 1e-3);
    EXPECT_NEAR(middle[1], 0.0f, 1e-3);
    EXPECT_NEAR(middle[3], 1.0f, 1e-3);
    // An index past the list draws nothing.
    effect.figure.index = 1000;
    EXPECT_EQ(effect.inputVideo(context), nullptr);
}

TEST_F(FigureLoadTest, ASvgFileIsDrawnAndAnUnreadableOneGoesBackToTheList)
{
    const std::filesystem::path svg = folder() / "box.svg";
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                          "<rect width='10' height='10' fill='#000'/></svg>";
    std::wstring dropped = svg.wstring();
    EXPECT_TRUE(send(2, &dropped));
    // Index -1 means that the figure comes from the path and not from the list.
    EXPECT_EQ(effect.figure.index, -1);
    EXPECT_EQ(effect.figure.path, dropped);
    EXPECT_EQ(effect.getDisplayName(), L"box.svg");
    EXPECT_TRUE(send(1, &effect.figure));
    effect.size.setValueAt(40, 0);
    effect.aspect.setValueAt(-50, 0);
    const std::unique_ptr<Media::ResourceBuffer> image = effect.inputVideo(context);
    ASSERT_NE(image, nullptr);
    // The sides follow size and aspect, 40 and half of 40, not the 10 by 10 of the file.
    EXPECT_EQ(image->width, 40u);
    EXPECT_EQ(image->height, 20u);
    EXPECT_TRUE(footer.empty());

    // A folder in a file's place: entry 1 again and the footer says why.
    const std::filesystem::path folderSvg = folder() / "folder.svg";
    // The path exists but cannot be read as a file; the absent file further down covers the other
    // way to fail.
    std::filesystem::create_directories(folderSvg);
    effect.figure.path = folderSvg.wstring();
    EXPECT_FALSE(send(1, &effect.figure));
    EXPECT_EQ(effect.figure.index, 1);
    EXPECT_TRUE(effect.figure.path.empty());
    EXPECT_EQ(footer, std::vector<std::wstring>{L"このファイルには対応していません"});

    // A list without entry 1 falls back to its first entry.
    const System::SelectList noFirst{{3, L"三"}, {5, L"五"}};
    effect.figure.list = &noFirst;
    effect.figure.index = -1;
    effect.figure.path = (folder() / "absent.svg").wstring();
    EXPECT_FALSE(send(1, &effect.figure));
    // The index is the entry's key, not its position: the first entry of this list has key 3.
    EXPECT_EQ(effect.figure.index, 3);

    // An empty drop changes nothing; only SVG files are taken.
    std::wstring none;
    EXPECT_FALSE(send(2, &none));
    EXPECT_EQ(effect.figure.index, 3);
    Effect::EffectEvent event;
    EXPECT_TRUE(effect.acceptsFileExtension(event, {L"/a/b.svg"}));
    EXPECT_FALSE(effect.acceptsFileExtension(event, {L"/a/b.png"}));
}

}  // namespace
