/*
 * Opens faces from font files and checks their sharing, lifetime, metrics, outlines and colour
 * glyphs. The installed CJK collection serves for face indices and file handling; small fonts
 * generated by a script serve wherever the exact shape of "A" must be known. Outlines are judged
 * by area: filledArea paints a path on a small canvas and adds up its coverage, which tolerates
 * differences in antialiasing that a comparison of pixels would not.
 */
#include "platform/text/glyph/GlyphFace.h"

#include "platform/draw/Brush.h"
#include "platform/draw/WindowTarget.h"
#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace glyph_face_test {

namespace {

// The variable exists only for its initialiser, which registers the environment before main runs
// the tests. googletest takes ownership of the object, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

using Platform::Text::Glyph::GlyphFace;

constexpr const char* kCjkFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// One of the colour test fonts: "A" is the square 100..700 x 0..600 of 1000 units, advancing 800.
std::string colorFont(const char* kind)
{
    // Without these variables the font goes to /tmp and the script is looked up from the current
    // directory, which then has to be the source root. The path depends only on the kind, so a
    // later call for the same kind writes the same file again.
    const char* tmp = std::getenv("QV_TEST_TMP");
    const char* source = std::getenv("QV_SOURCE_DIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/" + kind + "_glyph.ttf";
    const std::string command = "/usr/bin/python3 " + std::string(source ? source : ".") +
                                "/tests/tools/color_fonts.py " + kind + " '" + path + "'";
    // ASSERT_EQ cannot be used in a function that returns a value, so the path is returned even
    // when the script fails.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
}

// The summed coverage of a path filled white on black, with its origin at (x, y).
double filledArea(const Platform::Draw::PathGeometry& geometry, float x, float y)
{
    Platform::Draw::WindowTarget target;
    target.resize(128, 128);
    target.beginDraw();
    // An opaque black ground makes each channel of a pixel equal to the white path's coverage
    // there.
    target.fillRectangle({0, 0, 128, 128}, Platform::Draw::SolidColorBrush({0, 0, 0, 1}));
    Platform::Draw::Matrix3x2 move;
    move.dx = x;
    move.dy = y;
    target.fillGeometry(*geometry.transformed(move), Platform::Draw::SolidColorBrush({1, 1, 1, 1}));
    EXPECT_EQ(target.endDraw(), 0);
    double sum = 0.0;
    for (int j = 0; j < 128; ++j) {
        for (int i = 0; i < 128; ++i) {
            // One channel is enough, since the picture is grey. A half-covered pixel adds about
            // 0.5, so the sum is an area in pixels; whatever falls outside the 128 x 128 canvas is
            // not counted.
            sum += (target.getPixel(i, j) & 0xFF) / 255.0;
        }
    }
    return sum;
}

TEST(GlyphFace, OpensFacesOnceAndRefusesWhatIsNoFace)
{
    const auto face = GlyphFace::open(kCjkFile, 0);
    ASSERT_TRUE(face);
    // The same file and index must give the very same object, not merely an equal one.
    EXPECT_EQ(GlyphFace::open(kCjkFile, 0), face);
    EXPECT_NE(GlyphFace::open(kCjkFile, 1), face);
    EXPECT_FALSE(GlyphFace::open(kCjkFile, 1000));
    EXPECT_FALSE(GlyphFace::open("/nonexistent/font.ttf", 0));
    EXPECT_EQ(face->getUnitsPerEm(), 1000u);
}

// Linux lists one memory mapping per line in this file, so the number of newlines is the number of
// mappings.
std::size_t mappingCount()
{
    std::ifstream maps("/proc/self/maps");
    return static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(maps), {}, '\n'));
}

// The fuzz target reads a face for each input: a face kept past its last owner would hold its
// file's mapping until the process runs out of them.
TEST(GlyphFace, AFaceReadAfreshIsNoCachedOneAndLetsItsFileGo)
{
    const auto cached = GlyphFace::open(kCjkFile, 0);
    ASSERT_TRUE(cached);
    const auto fresh = GlyphFace::read(kCjkFile, 0);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, cached);
    EXPECT_EQ(fresh->getGlyphIndex(0x3042), cached->getGlyphIndex(0x3042));
    EXPECT_FALSE(GlyphFace::read(kCjkFile, 1000));
    EXPECT_FALSE(GlyphFace::read("/nonexistent/font.ttf", 0));

    // Taken while cached and fresh are still alive, so their mappings are part of the baseline.
    const std::size_t before = mappingCount();
    // Each face is dropped at the end of its statement. If every read kept a mapping, 200 would be
    // added; the margin of 20 leaves room for mappings made for other reasons, such as by the
    // allocator.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(GlyphFace::read(kCjkFile, i % 2));
    }
    EXPECT_LT(mappingCount(), before + 20);
}

TEST(GlyphFace, OutlinesAreScaledFlippedAndOnTheBaseline)
{
    const auto face = GlyphFace::open(colorFont("colr"), 0);
    ASSERT_TRUE(face);
    const std::uint16_t glyph = face->getGlyphIndex('A');
    ASSERT_NE(glyph, 0);
    const auto metrics = face->getDesignMetrics(glyph);
    EXPECT_EQ(metrics.advanceWidth, 800u);
    EXPECT_EQ(metrics.leftSideBearing, 100);
    // What is left of the advance beyond the right edge: 800 - 700 = 100.
    EXPECT_EQ(metrics.rightSideBearing, 100);
    Platform::Draw::PathGeometry outline;
    // At 100 pixels per em the 1000 units scale by 0.1, so the square spans x 10..70 and, with y
    // pointing down, y -60..0.
    face->getOutline(glyph, 100.0f, outline);
    // 60 x 60 pixels above the baseline at y = 70, from x = 10 + 10.
    EXPECT_NEAR(filledArea(outline, 10.0f, 70.0f), 3600.0, 1.0);
    // Below the baseline nothing: moved up by its height it leaves the picture.
    EXPECT_NEAR(filledArea(outline, 10.0f, 0.0f), 0.0, 0.5);
    // Glyph 0 is the font's "missing" glyph, the answer for a character it does not map.
    EXPECT_EQ(face->getGlyphIndex(0x3042), 0);
}

TEST(GlyphFace, ColrLayersComeFromPaletteZero)
{
    const auto face = GlyphFace::open(colorFont("colr"), 0);
    ASSERT_TRUE(face);
    std::vector<Platform::Text::Glyph::ColorLayer> layers;
    ASSERT_TRUE(face->getColorLayers(face->getGlyphIndex('A'), layers));
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_FALSE(layers[0].textColor);
    EXPECT_EQ(layers[0].color.r, 1.0f);
    EXPECT_EQ(layers[0].color.b, 0.0f);
    EXPECT_FALSE(layers[1].textColor);
    EXPECT_EQ(layers[1].color.b, 1.0f);
    EXPECT_EQ(layers[1].color.g, 0.0f);
    // This layer takes the colour of the text, so no palette colour is compared for it.
    EXPECT_TRUE(layers[2].textColor);
    EXPECT_FALSE(face->getColorLayers(0, layers));
    Platform::Text::Glyph::ColorImage image;
    // Layers and images are separate sources: a glyph made of layers must not also report an
    // image.
    EXPECT_FALSE(face->getColorImage(face->getGlyphIndex('A'), 48.0f, image));
}

TEST(GlyphFace, SvgDocumentsArePlacedInDesignUnits)
{
    const auto face = GlyphFace::open(colorFont("svg"), 0);
    ASSERT_TRUE(face);
    Platform::Text::Glyph::ColorImage image;
    ASSERT_TRUE(face->getColorImage(face->getGlyphIndex('A'), 100.0f, image));
    ASSERT_TRUE(image.bitmap);
    // The rectangle is relative to the glyph's origin on the baseline: 100 and 700 units become 10
    // and 70, and the height of 600 becomes a top of -60.
    EXPECT_EQ(image.rect.left, 10.0f);
    EXPECT_EQ(image.rect.top, -60.0f);
    EXPECT_EQ(image.rect.right, 70.0f);
    EXPECT_EQ(image.rect.bottom, 0.0f);
    EXPECT_EQ(image.bitmap->getPixel(30, 30), 0xFF00FF00u);
}

TEST(GlyphFace, QuadraticCurvesFillAsTheirCubicForms)
{
    // A parabolic arch over 40 pixels reaching 20 high: 2/3 x 40 x 20.
    Platform::Draw::PathGeometry quadratic;
    quadratic.setFillMode(Platform::Draw::FillMode::Winding);
    quadratic.beginFigure({0, 0});
    // The curve rises to half the height of its control point, so -40 gives an arch 20 high.
    quadratic.addQuadraticBezier({20, -40}, {40, 0});
    quadratic.endFigure(true);
    Platform::Draw::PathGeometry cubic;
    cubic.setFillMode(Platform::Draw::FillMode::Winding);
    cubic.beginFigure({0, 0});
    // Each cubic control point lies two thirds of the way from an end to the quadratic one: 2/3 x
    // 20 = 40/3 and 40 - 2/3 x 20 = 80/3, both at height -2/3 x 40 = -80/3.
    cubic.addBezier({40.0f / 3, -80.0f / 3}, {80.0f / 3, -80.0f / 3}, {40, 0});
    cubic.endFigure(true);
    const double area = filledArea(quadratic, 10.0f, 60.0f);
    // Flattened for the fill: a little short of the exact area.
    EXPECT_NEAR(area, 2.0 / 3.0 * 40 * 20, 3.0);
    EXPECT_NEAR(area, filledArea(cubic, 10.0f, 60.0f), 0.05);
}

}  // namespace

}  // namespace glyph_face_test
