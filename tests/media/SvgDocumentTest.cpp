/*
 * Writes small SVG documents to temporary files and checks how they are recognised, recoloured,
 * scaled and cut. Each drawing fixture goes through the loader into a resource buffer, is read
 * back, and is compared with a picture computed from a formula; some are also compared with what
 * rsvg-convert draws. Colours are premultiplied in the expected pictures, to match the read-back
 * textures. The shared rendering services have to be up before a buffer is created, and fixtures
 * are deleted once used.
 */
#include "media/SvgDocument.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/LogCapture.h"
#include "media/ResourceBuffer.h"
#include "tests/media/FigureSupport.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// Left open on purpose: each fixture adds its size attributes and closes the root tag itself.
constexpr const char* kHead = "<svg xmlns='http://www.w3.org/2000/svg' ";

// The stream is a temporary, so the file is flushed and closed before the path is handed out.
// Writing the same name again replaces the old content.
std::wstring writeFixture(const std::string& name, const std::string& text)
{
    const std::string path = FigureTest::temporaryPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return std::filesystem::path(path).wstring();
}

// The document as librsvg draws it at its own size, premultiplied.
Image rsvgImage(const std::wstring& path)
{
    // One fixed name serves each call: the image is decoded in the QImage constructor, so the file
    // can go right after it.
    const std::string png = FigureTest::temporaryPath("rsvg.png");
    FigureTest::run("rsvg-convert -f png -o " + png + " " + std::filesystem::path(path).string());
    QImage image(QString::fromStdString(png));
    std::filesystem::remove(png);
    // Straight colours: pixel() of a premultiplied image gives them premultiplied already.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // A red pixel with alpha 128 becomes about {0.5, 0, 0, 0.5}: the straight red of 1 is
    // multiplied by 128 / 255.
    return ShaderTest::made(image.width(), image.height(), [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        // Premultiplied as textures hold it.
        const float a = static_cast<float>(qAlpha(p)) / 255.0f;
        return Pixel{static_cast<float>(qRed(p)) / 255.0f * a, static_cast<float>(qGreen(p)) / 255.0f * a,
                     static_cast<float>(qBlue(p)) / 255.0f * a, a};
    });
}

// Takes straight colour and gives premultiplied: (0, 1, 0, 0.5) becomes {0, 0.5, 0, 0.5}.
Pixel rgba(float r, float g, float b, float a)
{
    return {r * a, g * a, b * a, a};
}

// Each fixture: the document, the size it is drawn at, the colour asked for, whether it is
// monochrome, and the pixels it must give. Unrecoloured ones are also compared with librsvg.
TEST(SvgDocument, FixturesDrawAsTheirFillsAndTheRootSay)
{
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t width, height;
        // The expected value of the document's own flag. When it is true, the colour asked for
        // replaces the fill; when false, the fills have to come out untouched.
        bool monochrome;
        bool compareWithRsvg;
        // Called with pixel coordinates at the drawn size, not in the units of the viewBox.
        std::function<Pixel(int, int)> want;
    };
    const Pixel none{0, 0, 0, 0};
    const Pixel green = rgba(0, 1, 0, 1);
    // The last four fixtures fit a 10 x 10 viewBox into 40 x 20. Meet scales by 2, the smaller of
    // 4 and 2: a 20 pixel square with a red band 5 pixels high, centred at x 10 to 30 or flush
    // left. Slice scales by 4 to 40 x 40 and shifts up by 10, so the 10 pixel red band falls
    // wholly above the top edge. None scales by 4 across and 2 down.
    const Case cases[] = {
        {"red only takes the colour, each fill keeping its opacity",
         std::string(kHead) + "width='40' height='40'><rect width='20' height='40' fill='#ff0000'/>"
                              "<rect x='20' width='20' height='40' fill='red' fill-opacity='0.5'/></svg>",
         40, 40, true, false, [&](int x, int) { return x < 20 ? green : rgba(0, 1, 0, 0.5f); }},
        {"red and blue keep their colours",
         std::string(kHead) + "width='40' height='40'><rect width='20' height='40' fill='#f00'/>"
                              "<rect x='20' width='20' height='40' fill='rgb(0,0,255)'/></svg>",
         40, 40, false, true, [&](int x, int) { return x < 20 ? rgba(1, 0, 0, 1) : rgba(0, 0, 1, 1); }},
        {"no fill gets a white root fill and takes the colour",
         std::string(kHead) + "width='40' height='40'><rect x='10' width='20' height='40'/></svg>", 40, 40, true, false,
         [&](int x, int) { return x >= 10 && x < 30 ? green : none; }},
        {"a root of width 100 drawn at 400 x 300 fills 400 x 300",
         std::string(kHead) + "width='100' height='100'><rect width='100%' height='100%' fill='#00ff00'/></svg>", 400,
         300, true, false, [&](int, int) { return green; }},
        {"style fills take the colour",
         std::string(kHead) + "width='40' height='40'><rect width='40' height='20' style='stroke:none;fill:#ff0000'/>"
                              "<g style='fill: red'><rect y='20' width='40' height='20'/></g></svg>",
         40, 40, true, false, [&](int, int) { return green; }},
        {"a gradient fill is no colour of the monochrome check",
         std::string(kHead) + "width='40' height='40'><defs><linearGradient id='g'><stop offset='0' stop-color='#00f'/>"
                              "<stop offset='1' stop-color='#00f'/></linearGradient></defs>"
                              "<rect width='20' height='40' fill='url(#g)'/>"
                              "<rect x='20' width='20' height='40' fill='#ff0000'/></svg>",
         40, 40, true, false, [&](int x, int) { return x < 20 ? rgba(0, 0, 1, 1) : green; }},
        {"rgba fills draw with their alpha, also in a style and beside an opacity",
         std::string(kHead) + "width='40' height='40'><rect width='10' height='40' fill='rgba(255,0,0,0.5)'/>"
                              "<rect x='10' width='10' height='40' fill='rgba(0,0,255,0)'/>"
                              "<rect x='20' width='10' height='40' style='fill:rgba(0,0,255,0.5)'/>"
                              "<rect x='30' width='10' height='40' fill='rgba(0,0,255,0.5)' fill-opacity='0.5'/></svg>",
         40, 40, false, true,
         [&](int x, int) {
             // In the last strip the alpha of the colour and the fill-opacity multiply: 0.5 * 0.5
             // = 0.25. The second strip has alpha 0 and leaves the background empty.
             return x < 10 ? rgba(1, 0, 0, 0.5f) : x < 20 ? none : x < 30 ? rgba(0, 0, 1, 0.5f) : rgba(0, 0, 1, 0.25f);
         }},
        {"a see-through fill after the colour is no second colour",
         std::string(kHead) + "width='40' height='40'><rect width='20' height='40' fill='#ff0000'/>"
                              "<rect x='20' width='20' height='40' fill='rgba(0,0,255,0)'/></svg>",
         40, 40, true, false, [&](int x, int) { return x < 20 ? green : none; }},
        {"nor is one before it",
         std::string(kHead) + "width='40' height='40'><rect x='20' width='20' height='40' fill='rgba(0,0,255,0)'/>"
                              "<rect width='20' height='40' fill='#ff0000'/></svg>",
         40, 40, true, false, [&](int x, int) { return x < 20 ? green : none; }},
        {"meet centres the viewBox",
         std::string(kHead) + "width='40' height='20' viewBox='0 0 10 10'>"
                              "<rect width='10' height='2.5' fill='#f00'/><rect y='2.5' width='10' height='7.5' "
                              "fill='#00f'/></svg>",
         40, 20, false, true,
         [&](int x, int y) { return x < 10 || x >= 30 ? none : y < 5 ? rgba(1, 0, 0, 1) : rgba(0, 0, 1, 1); }},
        {"xMinYMin meet puts it left",
         std::string(kHead) + "width='40' height='20' viewBox='0 0 10 10' preserveAspectRatio='xMinYMin meet'>"
                              "<rect width='10' height='2.5' fill='#f00'/><rect y='2.5' width='10' height='7.5' "
                              "fill='#00f'/></svg>",
         40, 20, false, true, [&](int x, int y) { return x >= 20 ? none : y < 5 ? rgba(1, 0, 0, 1) : rgba(0, 0, 1, 1); }},
        {"slice covers and clips",
         std::string(kHead) + "width='40' height='20' viewBox='0 0 10 10' preserveAspectRatio='xMidYMid slice'>"
                              "<rect width='10' height='2.5' fill='#f00'/><rect y='2.5' width='10' height='7.5' "
                              "fill='#00f'/></svg>",
         40, 20, false, true, [&](int, int) { return rgba(0, 0, 1, 1); }},
        {"none stretches",
         std::string(kHead) + "width='40' height='20' viewBox='0 0 10 10' preserveAspectRatio='none'>"
                              "<rect width='10' height='2.5' fill='#f00'/><rect y='2.5' width='10' height='7.5' "
                              "fill='#00f'/></svg>",
         40, 20, false, true, [&](int, int y) { return y < 5 ? rgba(1, 0, 0, 1) : rgba(0, 0, 1, 1); }},
    };
    ShaderTest::shared();
    // Green occurs as a fill only in the 400 x 300 fixture, so elsewhere a green pixel shows that
    // recolouring took place.
    const Media::ColorF asked{0.0f, 1.0f, 0.0f, 1.0f};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running index keeps the fixture files apart from one another.
        const std::wstring path = writeFixture("fixture" + std::to_string(index++) + ".svg", c.text);
        EXPECT_TRUE(Media::SvgDocument::canLoadFile(path));
        EXPECT_EQ(Media::SvgDocument(path).monochrome, c.monochrome);
        auto buffer = Media::SvgDocument::createResourceBuffer(path, c.width, c.height, asked, 0);
        // ASSERT and not EXPECT, because the buffer is dereferenced on the next lines.
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->format, 10u);
        const Image got = ShaderTest::readBack(*buffer);
        const Image want = ShaderTest::made(static_cast<int>(c.width), static_cast<int>(c.height), c.want);
        EXPECT_GE(FigureTest::psnr(got, want), 40.0);
        if (c.compareWithRsvg) {
            // The limit is ten lower than against the computed picture, which leaves room for two
            // renderers to treat edges differently.
            EXPECT_GE(FigureTest::psnr(got, rsvgImage(path)), 30.0);
        }
        std::filesystem::remove(std::filesystem::path(path));
    }
}

TEST(SvgDocument, FilesThatAreNoSvgGiveNull)
{
    ShaderTest::shared();
    struct Case {
        const char* name;
        std::string text;
    };
    // The truncated file starts as an SVG root but is not well-formed XML; the html one is
    // well-formed but has another root element. Neither a right start nor right syntax is enough
    // alone.
    const Case cases[] = {
        {"truncated", std::string(kHead) + "width='40' height='40'><rect width='20' hei"},
        {"plain text", "not a picture"},
        {"another XML document", "<html><body/></html>"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = writeFixture("bad.svg", c.text);
        EXPECT_FALSE(Media::SvgDocument::canLoadFile(path));
        // The loader has to answer null by itself, also without a prior canLoadFile(). An
        // exception from either call would fail the test.
        EXPECT_EQ(Media::SvgDocument::createResourceBuffer(path, 20, 20, {1, 1, 1, 1}, 0), nullptr);
        std::filesystem::remove(std::filesystem::path(path));
    }
    // A path that does not exist is turned down in the same way as bad content.
    EXPECT_FALSE(Media::SvgDocument::canLoadFile(L"/nonexistent/figure.svg"));
    EXPECT_EQ(Media::SvgDocument::createResourceBuffer(L"/nonexistent/figure.svg", 20, 20, {1, 1, 1, 1}, 0), nullptr);
}

// Elements nested deeper than 256 levels are left out with a warning, however deep
// the file goes, so that no walk of the tree runs out of stack.
TEST(SvgDocument, DeepNestingIsCutWithAWarning)
{
    struct Case {
        const char* name;
        int groups;  // levels between the root and the right-hand rectangle
        bool cut;
    };
    // The root is level 1. With 254 groups on levels 2 to 255 the blue rectangle sits at level
    // 256, the last one kept; one more group pushes it to 257.
    const Case cases[] = {
        {"the rectangle at level 256 stays", 254, false},
        {"the rectangle at level 257 is left out", 255, true},
        {"100,000 levels", 100000, true},
    };
    ShaderTest::shared();
    const Media::ColorF asked{0.0f, 1.0f, 0.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The red rectangle hangs directly below the root, so it survives however deep the groups
        // go.
        std::string text = std::string(kHead) + "width='40' height='40'><rect width='20' height='40' fill='#f00'/>";
        for (int i = 0; i < c.groups; ++i) {
            text += "<g>";
        }
        text += "<rect x='20' width='20' height='40' fill='#00f'/>";
        for (int i = 0; i < c.groups; ++i) {
            text += "</g>";
        }
        const std::wstring path = writeFixture("deep.svg", text + "</svg>");
        // Created before the document is loaded, so that it catches the warning given while
        // loading.
        LogCapture log;
        auto buffer = Media::SvgDocument::createResourceBuffer(path, 40, 40, asked, 0);
        ASSERT_NE(buffer, nullptr);
        // Compared with the flag rather than just expected, so a warning at exactly 256 levels
        // fails the test too.
        EXPECT_EQ(log.contains("WARN|Media::SvgDocument::SvgDocument|elements nested deeper than 256 levels are "
                               "ignored."),
                  c.cut);
        // Cut, only the red rectangle is left: one colour, which takes the colour asked for.
        const Image want = ShaderTest::made(40, 40, [&](int x, int) {
            // Uncut, red and blue make two colours, so the document is not monochrome and both
            // keep their own.
            return x < 20 ? (c.cut ? rgba(0, 1, 0, 1) : rgba(1, 0, 0, 1)) : c.cut ? Pixel{0, 0, 0, 0} : rgba(0, 0, 1, 1);
        });
        EXPECT_GE(FigureTest::psnr(ShaderTest::readBack(*buffer), want), 40.0);
        std::filesystem::remove(std::filesystem::path(path));
    }
}

// Only the path text matters here; no file is opened for these names. A bare "svg" has no
// extension, and in "/a.svg/b" the dot belongs to the directory. The third name covers a stem
// outside ASCII.
TEST(SvgDocument, IsSvgFileGoesByTheLowerCasedExtension)
{
    EXPECT_TRUE(Media::SvgDocument::isSvgFile(L"/a/b.svg"));
    EXPECT_TRUE(Media::SvgDocument::isSvgFile(L"/a/B.SVG"));
    EXPECT_TRUE(Media::SvgDocument::isSvgFile(L"星.Svg"));
    EXPECT_FALSE(Media::SvgDocument::isSvgFile(L"/a/b.svgz"));
    EXPECT_FALSE(Media::SvgDocument::isSvgFile(L"svg"));
    EXPECT_FALSE(Media::SvgDocument::isSvgFile(L"/a.svg/b"));
}

}  // namespace
