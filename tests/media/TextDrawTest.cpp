/*
 * Checks text layout and drawing against an external reference that reads the font files, against
 * a plain text in an equivalent style, or against numbers worked out by hand. A text object is
 * first built, then laid out, then drawn: the layout gives the texture size, and with partsMode
 * set the drawing fills an atlas and one record per visible character. Later tests feed inline
 * tags through the same path. The services are shared by the whole process, and tests that replace
 * media hooks put them back when they end.
 */
#include "media/Direct2DService.h"
#include "media/RenderTargetDirect3D.h"
#include "media/ResourceBuffer.h"
#include "media/TextDraw.h"

#include "ShaderTestSupport.h"
#include "TextReference.h"
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <fstream>
#include <sstream>
#include "core/IniFile.h"
#include "media/MediaHooks.h"

namespace text_draw_test {

namespace {

constexpr const char* kCjk = "Noto Sans CJK JP";
constexpr const char* kLatin = "DejaVu Sans";
// The reference's numbers arrive as printed text, so they are compared within this distance and
// not for equality.
constexpr float kTolerance = 1e-3f;

// The services the drawing needs: settings, Direct3D, resources and the font registry.
struct Services {
    // Members are constructed before a constructor's body, so direct2D already exists when
    // shared() runs.
    Services() { ShaderTest::shared(); }
    System::Singleton<Media::Direct2DService> direct2D;
};

// Built on the first call and kept until the process ends. Initialising a local static is
// thread-safe, so workers may call this too.
Services& services()
{
    static Services instance;
    return instance;
}

// Turns UTF-8 into UTF-16. The bytes F0 9F 98 80 decode to 0x1F600; less 0x10000 that is 0xF600,
// whose upper ten bits give D83D and whose lower ten give DE00. Valid input is assumed: no
// sequence is rejected.
std::u16string u16(const char* utf8)
{
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        std::uint32_t c = *s++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        // Testing *s as well keeps a sequence cut short from reading past the terminator.
        while (more-- > 0 && *s) {
            c = (c << 6) | (*s++ & 0x3F);
        }
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Widens byte by byte, which is right for ASCII only; it is used for font family names.
std::wstring wide(const char* ascii)
{
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

// Asks the same font manager the drawing uses, so the reference opens the very face under test.
// The number is the index of the face within its file, needed for font collections.
std::pair<std::string, int> fontFile(const char* family)
{
    const auto font = services().direct2D.getInstance()->fontManager.getFont(wide(family), false, false);
    return {font->getFace().file.string(), font->getFace().index};
}

// The cases fill this by position, so a new field belongs at the end: one in the middle would
// shift the values after it. With speed 0 the characters do not wait for one another.
struct Style {
    const char* family = kCjk;
    float size = 48.0f;
    int decoration = 0;
    bool vertical = false;
    float align = 0.0f;
    float charSpacing = 0.0f;
    float lineSpacing = 0.0f;
    double speed = 0.0;
    double time = 0.0;
};

// Holds the strings next to the text object that was built from pointers into them. draw is
// declared last and is therefore destroyed first, while both strings still exist.
struct Drawn {
    std::u16string text;
    std::u16string font;
    std::unique_ptr<Media::TextDraw> draw;
};

// Only constructs the object; the caller still has to lay it out. The decoration number selects a
// preset of border ratio, shadow factor and stroke shape. The text colour is white, which the
// colour tests count on when they look for other colours.
Drawn makeText(const char* utf8, const Style& style)
{
    services();
    Drawn d{u16(utf8), u16(style.family), nullptr};
    const Media::TextDecoration& decoration = Media::textDecoration(style.decoration);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    d.draw = std::make_unique<Media::TextDraw>(d.text.c_str(), d.font.c_str(), style.size, decoration.borderRatio,
                                               decoration.shadowFactor, decoration.roundStroke, false, false,
                                               style.vertical, style.align, style.charSpacing, style.lineSpacing,
                                               style.time, style.speed, white, blue);
    return d;
}

// The text with its control characters written as the reference reads them.
std::string escaped(const char* utf8)
{
    std::string out;
    // Working byte by byte is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or
    // above, so none is mistaken for a line feed or carriage return.
    for (const char* p = utf8; *p; ++p) {
        out += *p == '\n' ? std::string("\\n") : *p == '\r' ? std::string("\\r") : std::string(1, *p);
    }
    return out;
}

// Splits a reference line into its key and its values: "content 96 70" with the key "content"
// gives {96, 70}. A wrong key is reported but the values are returned all the same, and callers
// index them without checking their number.
std::vector<float> numbers(const std::string& line, const char* key)
{
    std::istringstream in(line);
    std::string head;
    in >> head;
    EXPECT_EQ(head, key);
    std::vector<float> values;
    float v = 0.0f;
    while (in >> v) {
        values.push_back(v);
    }
    return values;
}

// The layout of the text against the reference's reading of the font tables and the tags.
void expectReferenceLayout(const char* text, const Style& style)
{
    Drawn d = makeText(text, style);
    d.draw->layout(nullptr);
    const auto [file, index] = fontFile(style.family);
    // The text is appended afterwards as a std::string, so only the font path and the numbers have
    // to fit in here.
    char arguments[256];
    std::snprintf(arguments, sizeof arguments, "layout %s %d %g %d %d %g %g %g %g ",
                  TextReference::quoted(file).c_str(), index, style.size, style.decoration,
                  style.vertical ? 1 : 0, style.align, style.charSpacing, style.lineSpacing, style.speed);
    const std::vector<std::string> ref = TextReference::run(arguments + TextReference::quoted(escaped(text)));
    // The reply holds content, over, count, lines and time, in that order, followed by one "line"
    // entry per text line.
    ASSERT_GE(ref.size(), 5u);
    const auto content = numbers(ref[0], "content");
    const auto over = numbers(ref[1], "over");
    EXPECT_NEAR(d.draw->contentWidth, content[0], kTolerance);
    EXPECT_NEAR(d.draw->contentHeight, content[1], kTolerance);
    EXPECT_NEAR(d.draw->overLeft, over[0], kTolerance);
    EXPECT_NEAR(d.draw->overTop, over[1], kTolerance);
    EXPECT_NEAR(d.draw->overRight, over[2], kTolerance);
    EXPECT_NEAR(d.draw->overBottom, over[3], kTolerance);
    EXPECT_EQ(d.draw->count, static_cast<std::int32_t>(numbers(ref[2], "count")[0]));
    EXPECT_EQ(d.draw->lineIndex, static_cast<std::int32_t>(numbers(ref[3], "lines")[0]));
    EXPECT_NEAR(d.draw->displayTime, numbers(ref[4], "time")[0], kTolerance);
    // Guards the indexing below, where line i of the text is entry i + 5 of the reply.
    ASSERT_EQ(d.draw->lines.size() + 5, ref.size());
    for (std::size_t i = 0; i < d.draw->lines.size(); ++i) {
        const auto line = numbers(ref[i + 5], "line");
        const Media::TextDraw::LineRecord& got = d.draw->lines[i];
        EXPECT_NEAR(got.lineHeight, line[0], kTolerance) << "line " << i;
        EXPECT_NEAR(got.lineAscent, line[1], kTolerance) << "line " << i;
        EXPECT_NEAR(got.width, line[2], kTolerance) << "line " << i;
        EXPECT_NEAR(got.minExtent, line[3], kTolerance) << "line " << i;
        EXPECT_NEAR(got.maxExtent, line[4], kTolerance) << "line " << i;
    }
}

TEST(TextDrawLayout, LinesBoxAndOverhangsMatchTheReference)
{
    // In the vertical cases the line spacing of 8 is the gap between columns.
    const struct Case {
        const char* name;
        const char* text;
        Style style;
    } cases[] = {
        {"carriage return skipped", "Aあ\r\nBい", {}},
        {"trailing line feed", "Aあ\n", {}},
        {"centred lines of unequal width", "Aあいう\nB\nかき", {kCjk, 48.0f, 0, false, 0.5f}},
        {"vertical columns", "縦書き。ー\nあ。", {kCjk, 48.0f, 0, true, 0.0f, 0.0f, 8.0f}},
        {"vertical centred with border", "縦書き\nー", {kCjk, 48.0f, 3, true, 0.5f, 0.0f, 8.0f}},
        {"character spacing -4", "AVあいj", {kCjk, 48.0f, 0, false, 0.0f, -4.0f}},
        {"empty text", "", {}},
        {"largest left overhang kept", "jA\nAj", {kLatin, 48.0f, 0}},
        {"shadow and right alignment", "Wj\nfff", {kLatin, 30.0f, 1, false, 1.0f, 2.0f, 5.0f}},
        {"display time", "abcd\nef", {kLatin, 48.0f, 0, false, 0.0f, 0.0f, 0.0f, 10.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectReferenceLayout(c.text, c.style);
    }
}

TEST(TextDrawLayout, EmptyTextIsOneLineAtTheFontHeightAndDrawsNothing)
{
    Drawn d = makeText("", {});
    d.draw->layout(nullptr);
    ASSERT_EQ(d.draw->lines.size(), 1u);
    // The line takes the font's own line height, which is larger than the 48 px size, and not zero
    // for want of characters.
    EXPECT_GT(d.draw->lines[0].lineHeight, 48.0f);
    EXPECT_FLOAT_EQ(d.draw->contentHeight, d.draw->lines[0].lineHeight);
    EXPECT_EQ(d.draw->count, 0);
    Media::ResourceBuffer texture(8, 8);
    // A colour other than transparent black, so that a drawing call which cleared the texture
    // would be noticed as well as one that left ink.
    const float clear[4] = {0.25f, 0.0f, 0.0f, 0.25f};
    texture.clear(clear);
    d.draw->drawToBuffer(texture);
    const ShaderTest::Image image = ShaderTest::readBack(texture);
    for (const ShaderTest::Pixel& p : image.pixels) {
        EXPECT_EQ(p, (ShaderTest::Pixel{0.25f, 0.0f, 0.0f, 0.25f}));
    }
}

TEST(TextDrawLayout, VerticalFirstColumnIsTheRightmost)
{
    Drawn d = makeText("あ\nい", {kCjk, 48.0f, 0, true, 0.0f, 0.0f, 8.0f});
    d.draw->layout(nullptr);
    // Two columns of 48 with a gap of 8 make 104.
    EXPECT_FLOAT_EQ(d.draw->contentWidth, 48.0f + 8.0f + 48.0f);
    // Switched on after the layout and before the drawing, which then records a part for each
    // character.
    d.draw->partsMode = true;
    Media::ResourceBuffer atlas(static_cast<std::uint32_t>(d.draw->getAtlasWidth()),
                                static_cast<std::uint32_t>(d.draw->getAtlasHeight()));
    d.draw->drawToBuffer(atlas);
    ASSERT_EQ(d.draw->parts.size(), 2u);
    // One column step is 48 + 8 = 56. The difference is positive because the first column lies to
    // the right.
    EXPECT_NEAR(d.draw->parts[0].x - d.draw->parts[1].x, 56.0f, kTolerance);
    EXPECT_GT(d.draw->parts[0].x, d.draw->contentWidth / 2.0f);
}

TEST(TextGlyph, MetricsMatchTheFontTables)
{
    const struct Case {
        const char* family;
        bool vertical;
        std::vector<std::uint32_t> codePoints;
    } cases[] = {
        {kCjk, false, {'A', 'j', 0x3042, 0x3002, 0x30FC, 0x20}},
        {kCjk, true, {'A', 0x3042, 0x3002, 0x30FC, 0x3001, 0xFF08}},
        {kLatin, false, {'A', 'j', 'f', 0x20}},
        {kLatin, true, {'A', 'j', 0x3042}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.vertical ? " vertical" : " horizontal"));
        services();
        Resource::FontGlyph font;
        font.setFont(wide(c.family), 48.0f, false, false, false, c.vertical);
        const auto [file, index] = fontFile(c.family);
        // One call asks for the whole row of code points. The reply has one line per code point in
        // the same order, which the size check below confirms before lines and code points are
        // paired.
        std::string arguments =
            "glyph " + TextReference::quoted(file) + " " + std::to_string(index) + " 48 " + (c.vertical ? "1" : "0");
        for (const std::uint32_t cp : c.codePoints) {
            arguments += " " + std::to_string(cp);
        }
        const std::vector<std::string> ref = TextReference::run(arguments);
        ASSERT_EQ(ref.size(), c.codePoints.size());
        for (std::size_t i = 0; i < ref.size(); ++i) {
            SCOPED_TRACE(c.codePoints[i]);
            std::istringstream in(ref[i]);
            int glyph = 0;
            // The eight values follow the glyph index in a fixed order: the two advances, the two
            // offsets, then the left, right, top and bottom bearings.
            float v[8] = {};
            in >> glyph;
            for (float& x : v) {
                in >> x;
            }
            Resource::GlyphRecord record;
            if (c.vertical) {
                font.setGlyphVertical(c.codePoints[i], record);
            } else {
                font.setGlyph(c.codePoints[i], record);
            }
            EXPECT_EQ(record.index, glyph);
            EXPECT_NEAR(record.advanceWidth, v[0], kTolerance);
            EXPECT_NEAR(record.advanceHeight, v[1], kTolerance);
            EXPECT_NEAR(record.offsetX, v[2], kTolerance);
            EXPECT_NEAR(record.offsetY, v[3], kTolerance);
            EXPECT_NEAR(record.leftBearing, v[4], kTolerance);
            EXPECT_NEAR(record.rightBearing, v[5], kTolerance);
            EXPECT_NEAR(record.topBearing, v[6], kTolerance);
            EXPECT_NEAR(record.bottomBearing, v[7], kTolerance);
        }
    }
}

TEST(TextGlyph, VerticalFormsReplaceThePunctuation)
{
    services();
    Resource::FontGlyph font;
    font.setFont(wide(kCjk), 48.0f, false, false, false, true);
    // U+3002 and U+30FC are the ideographic full stop and the long vowel mark, which this font
    // draws with other glyphs in vertical text.
    for (const std::uint32_t cp : {0x3002u, 0x30FCu}) {
        const auto& face = font.getGlyphFace();
        EXPECT_NE(face.getVerticalVariant(face.getGlyphIndex(cp)), face.getGlyphIndex(cp)) << cp;
    }
    const auto& face = font.getGlyphFace();
    // A glyph without a vertical form comes back unchanged, so callers can apply the lookup to any
    // character.
    EXPECT_EQ(face.getVerticalVariant(face.getGlyphIndex('A')), face.getGlyphIndex('A'));
    // A private-use code point the font does not map gives glyph 0.
    EXPECT_EQ(face.getGlyphIndex(0x10FFFD), 0);
}

}  // namespace

namespace {

// Premultiplied RGBA, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<ShaderTest::Pixel> pixels;
    // Row by row without a bounds check: in a picture 10 wide, (3, 2) is pixel 23.
    const ShaderTest::Pixel& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads width and height from the header and takes the rest for granted: four channels of one byte
// each. A file that cannot be opened gives a picture of 0 x 0, which the size checks in the tests
// then catch.
Picture readPam(const std::string& path)
{
    Picture picture;
    std::ifstream in(path, std::ios::binary);
    std::string word;
    while (in >> word && word != "ENDHDR") {
        if (word == "WIDTH") {
            in >> picture.width;
        } else if (word == "HEIGHT") {
            in >> picture.height;
        }
    }
    // Swallows the one line break after ENDHDR. Left in the stream, it would shift each channel by
    // one byte.
    in.get();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(picture.width * picture.height * 4));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        picture.pixels.push_back(
            {bytes[i] / 255.0f, bytes[i + 1] / 255.0f, bytes[i + 2] / 255.0f, bytes[i + 3] / 255.0f});
    }
    return picture;
}

// The start values are inside out, so the first ink pixel sets all four sides. A picture without
// ink keeps right and bottom at -1.
struct InkBox {
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;
};

InkBox inkBox(const Picture& picture)
{
    InkBox box;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Only pixels at least half covered count, so faint antialiased edges do not move the
            // box. The sides found are inclusive.
            if (picture.at(x, y)[3] >= 0.5f) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

double psnr(const Picture& a, const Picture& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            const double d = a.pixels[i][c] - b.pixels[i][c];
            sum += d * d;
        }
    }
    const double mse = sum / static_cast<double>(a.pixels.size() * 4);
    // Equal pictures would divide by zero; 99 stands for a perfect match.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(1.0 / mse);
}

// Draws the text into a texture of its box, as the text object does, and reads it back.
Picture drawText(Media::TextDraw& draw)
{
    draw.layout(nullptr);
    const Media::TextDraw::Metrics m = draw.getMetrics();
    // The box covers the content plus the overhangs on both sides, rounded up so that a
    // part-covered last column still fits: 2.4 + 96 + 1.2 = 99.6 gives 100.
    Media::ResourceBuffer texture(static_cast<std::uint32_t>(std::ceil(m.left + m.width + m.right)),
                                  static_cast<std::uint32_t>(std::ceil(m.top + m.height + m.bottom)));
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The whole texture is read back and compared, margins included, so it has to start out
    // transparent.
    texture.clear(clear);
    draw.drawToBuffer(texture);
    const ShaderTest::Image image = ShaderTest::readBack(texture);
    return {image.width, image.height, image.pixels};
}

TEST(TextDrawPixels, GlyphsMatchTheUnhintedRenderingWithEveryDecoration)
{
    const struct Case {
        const char* name;
        const char* text;
        Style style;
        // Decoration 0 is the plain coverage; borders differ from FT_Stroker's along their edges.
        double minimumPsnr;
    } cases[] = {
        {"two lines", "Aあ\nBい", {}, 40.0},
        {"centred Latin", "Wave\njog", {kLatin, 40.0f, 0, false, 0.5f, 1.0f, 3.0f}, 40.0},
        {"vertical", "縦書き。ー\nあ", {kCjk, 48.0f, 0, true, 0.0f, 0.0f, 8.0f}, 40.0},
        {"shadow", "Aあ\nBい", {kCjk, 48.0f, 1}, 34.0},
        {"light shadow", "Wave", {kLatin, 40.0f, 2}, 34.0},
        {"border", "Aあ\nBい", {kCjk, 48.0f, 3}, 34.0},
        {"thin border", "Wave", {kLatin, 40.0f, 4}, 34.0},
        {"thick border", "書き", {kCjk, 48.0f, 5}, 34.0},
        {"mitred border", "WAVE", {kLatin, 48.0f, 6}, 34.0},
        // Dense kanji strokes: the round border's edges make up most of the picture, and the
        // surface offsets flattened curves where the reference's stroker offsets the curves
        // themselves (33.5 dB).
        {"vertical border", "縦書き。ー", {kCjk, 48.0f, 3, true, 0.5f, 0.0f, 8.0f}, 33.4},
    };
    const char* tmp = std::getenv("QV_TEST_TMP");
    // One path for all the cases: the reference overwrites it, and it is read back before the next
    // case begins.
    const std::string out = std::string(tmp ? tmp : "/tmp") + "/text_reference.pam";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn d = makeText(c.text, c.style);
        const Picture drawn = drawText(*d.draw);
        const auto [file, index] = fontFile(c.style.family);
        char arguments[256];
        std::snprintf(arguments, sizeof arguments, "render %s %d %g %d %d %g %g %g 0 ",
                      TextReference::quoted(file).c_str(), index, c.style.size, c.style.decoration,
                      c.style.vertical ? 1 : 0, c.style.align, c.style.charSpacing, c.style.lineSpacing);
        const std::vector<std::string> ref =
            TextReference::run(arguments + TextReference::quoted(escaped(c.text)) + " " + TextReference::quoted(out));
        ASSERT_EQ(ref.size(), 1u);
        const Picture expected = readPam(out);
        // These have to hold before psnr() and the ink boxes mean anything, so a mismatch ends the
        // test.
        ASSERT_EQ(drawn.width, expected.width);
        ASSERT_EQ(drawn.height, expected.height);
        const double figure = psnr(drawn, expected);
        // Puts the measured figure in the test report, where a slow drift towards the limit can be
        // seen before it fails.
        RecordProperty(std::string("psnr ") + c.name, std::to_string(figure));
        // A limit of 40 dB allows a root mean square error of 0.01 of full scale, one of 34 dB
        // about 0.02.
        EXPECT_GE(figure, c.minimumPsnr);
        const InkBox a = inkBox(drawn);
        const InkBox b = inkBox(expected);
        // The average error hardly notices a few stray pixels at the edge or a slight shift; the
        // ink boxes, held to one pixel, do.
        EXPECT_NEAR(a.left, b.left, 1);
        EXPECT_NEAR(a.top, b.top, 1);
        EXPECT_NEAR(a.right, b.right, 1);
        EXPECT_NEAR(a.bottom, b.bottom, 1);
    }
}

}  // namespace

namespace {

// A glyph's metrics as the reference reads them: advance width, advance height, then bearings.
std::vector<float> referenceGlyph(const char* family, bool vertical, std::uint32_t codePoint)
{
    const auto [file, index] = fontFile(family);
    const std::vector<std::string> ref =
        TextReference::run("glyph " + TextReference::quoted(file) + " " + std::to_string(index) + " 48 "
                           + (vertical ? "1 " : "0 ") + std::to_string(codePoint));
    std::istringstream in(ref.empty() ? std::string() : ref[0]);
    std::vector<float> values(9);
    for (float& v : values) {
        in >> v;
    }
    // Drops the glyph index. After that, 0 and 1 are the advances, 2 and 3 the offsets, and 4 to 7
    // the left, right, top and bottom bearings.
    values.erase(values.begin());
    return values;
}

// The text must be laid out already, since the atlas size comes from it. The holder owns the
// buffer and has to outlive the returned reference. A positive shrinkWidth makes the atlas too
// narrow on purpose.
Media::ResourceBuffer& atlasFor(Media::TextDraw& draw, std::unique_ptr<Media::ResourceBuffer>& holder,
                                int shrinkWidth = 0)
{
    holder = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(draw.getAtlasWidth() - shrinkWidth),
                                                     static_cast<std::uint32_t>(draw.getAtlasHeight()));
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    holder->clear(clear);
    return *holder;
}

TEST(TextDrawParts, TwoCharactersSitSideBySideInOneAtlasRow)
{
    Drawn d = makeText("あい", {});
    d.draw->layout(nullptr);
    d.draw->partsMode = true;
    std::unique_ptr<Media::ResourceBuffer> atlas;
    d.draw->drawToBuffer(atlasFor(*d.draw, atlas));
    ASSERT_EQ(d.draw->parts.size(), 2u);
    const Media::TextDraw::PartsObject& a = d.draw->parts[0];
    const Media::TextDraw::PartsObject& b = d.draw->parts[1];
    EXPECT_EQ(a.index, 0);
    EXPECT_EQ(b.index, 1);
    EXPECT_EQ(a.cellY, b.cellY);
    // Cells touch without a gap, so the atlas is exactly as wide as the two together.
    EXPECT_EQ(b.cellX, a.cellX + a.cellWidth);
    EXPECT_EQ(d.draw->getAtlasWidth(), a.cellWidth + b.cellWidth);
    EXPECT_EQ(d.draw->getAtlasHeight(), std::max(a.cellHeight, b.cellHeight));
    // Decoration 0: margins 1 and 1, so a cell is its glyph's box with overhangs plus 2, rounded up.
    const std::vector<float> g = referenceGlyph(kCjk, false, 0x3042);
    const float lineHeight = d.draw->lines[0].lineHeight;
    // A negative bearing means ink beyond the advance box, and only then does the cell grow. With
    // an advance of 48 and no overhang, the cell is 48 + 2 = 50 wide.
    EXPECT_EQ(a.cellWidth, static_cast<int>(std::ceil(g[0] + std::max(-g[4], 0.0f) + std::max(-g[5], 0.0f) + 2)));
    EXPECT_EQ(a.cellHeight,
              static_cast<int>(std::ceil(lineHeight + std::max(-g[6], 0.0f) + std::max(-g[7], 0.0f) + 2)));
    // x = cell width / 2 + pen x - (left overhang + inner margin).
    EXPECT_NEAR(a.x, a.cellWidth / 2.0f - (std::max(-g[4], 0.0f) + 1.0f), kTolerance);
    // x is measured to the middle of a cell, so half the difference of the two cell widths comes
    // off first. What remains is the pen step, one advance of the first character.
    EXPECT_NEAR(b.x - a.x - (b.cellWidth - a.cellWidth) / 2.0f, g[0], 0.01f);

    std::vector<std::pair<int, int>> sizes;
    // The callback is handed ownership of each image. Here it keeps only the size, and the image
    // is freed when the callback returns.
    d.draw->drawParts(*atlas, [&](std::unique_ptr<Media::ResourceBuffer> image, const Media::TextDraw::PartsObject&) {
        sizes.emplace_back(static_cast<int>(image->width), static_cast<int>(image->height));
    });
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], std::make_pair(a.cellWidth, a.cellHeight));
    EXPECT_EQ(sizes[1], std::make_pair(b.cellWidth, b.cellHeight));

    // The part's own texture holds what its cell of the atlas holds.
    const ShaderTest::Image whole = ShaderTest::readBack(*atlas);
    // Adds up the alpha in the first cell, so at least the worth of 50 fully covered pixels has to
    // lie there and not elsewhere in the atlas.
    float inkInCell = 0.0f;
    for (int y = 0; y < a.cellHeight; ++y) {
        for (int x = 0; x < a.cellWidth; ++x) {
            inkInCell += whole.at(a.cellX + x, a.cellY + y)[3];
        }
    }
    EXPECT_GT(inkInCell, 50.0f);
}

TEST(TextDrawParts, ACellOutsideTheAtlasIsDroppedWithoutACall)
{
    Drawn d = makeText("あい", {});
    d.draw->layout(nullptr);
    d.draw->partsMode = true;
    std::unique_ptr<Media::ResourceBuffer> atlas;
    // One pixel column is missing, and the second cell ends at the full atlas width, so it no
    // longer fits while the first still does.
    d.draw->drawToBuffer(atlasFor(*d.draw, atlas, 1));
    std::vector<std::int32_t> seen;
    d.draw->drawParts(*atlas, [&](std::unique_ptr<Media::ResourceBuffer>, const Media::TextDraw::PartsObject& part) {
        seen.push_back(part.index);
    });
    EXPECT_EQ(seen, std::vector<std::int32_t>{0});
}

TEST(TextDrawParts, SpeedShowsThreeCharactersAndAPairIsOneCharacter)
{
    // At 10 characters a second, characters appear at 0, 0.1, 0.2 and 0.3; at time 0.25 the first
    // three are out. In the second text the emoji takes two UTF-16 units but one step: counted as
    // two, it would push the b to 0.3 and out of sight.
    const struct Case {
        const char* text;
        std::vector<float> times;
    } cases[] = {
        {"abcd\nef", {0.0f, 0.1f, 0.2f}},
        {"a\U0001F600bcd", {0.0f, 0.1f, 0.2f}},
        {"ab\ncd\nef", {0.0f, 0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Drawn d = makeText(c.text, {kLatin, 48.0f, 0, false, 0.0f, 0.0f, 0.0f, 10.0, 0.25});
        d.draw->layout(nullptr);
        d.draw->partsMode = true;
        std::unique_ptr<Media::ResourceBuffer> atlas;
        d.draw->drawToBuffer(atlasFor(*d.draw, atlas));
        std::vector<float> times;
        std::vector<std::int32_t> indexes;
        for (const Media::TextDraw::PartsObject& part : d.draw->parts) {
            times.push_back(part.time);
            indexes.push_back(part.index);
        }
        ASSERT_EQ(times.size(), c.times.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(times[i], c.times[i], 1e-6f);
            EXPECT_EQ(indexes[i], static_cast<std::int32_t>(i));
        }
        // The pass stops after the line in which the fourth character falls.
        EXPECT_EQ(d.draw->lineIndex, c.text[2] == '\n' ? 2 : 1);
    }
}

TEST(TextDrawParts, SpeedZeroShowsEveryCharacter)
{
    Drawn d = makeText("abc\nde", {kLatin});
    d.draw->layout(nullptr);
    d.draw->partsMode = true;
    std::unique_ptr<Media::ResourceBuffer> atlas;
    d.draw->drawToBuffer(atlasFor(*d.draw, atlas));
    // Five characters and not six, because the line feed makes no part.
    EXPECT_EQ(d.draw->parts.size(), 5u);
    EXPECT_EQ(d.draw->lineIndex, 2);
}

// Ruby through the calls the ruby tags make: a base word, the ruby begun at the segment start
// (the line start), the ruby word laid out as a line of its own, the ruby ended.
struct RubyRun {
    Drawn drawn;
};

// Drives the layout steps by hand in the order a line with ruby takes them. endRuby() has to come
// before endLine(), so that the ruby is known when the base line is closed.
RubyRun runRuby(const char* base, const char* ruby, float scale, bool extendsLine, bool nested = false)
{
    // The line feed only makes the first layoutLine() stop after the base word; the second call
    // then reads the ruby word.
    const std::string text = std::string(base) + "\n" + ruby;
    RubyRun run{makeText(text.c_str(), {})};
    Media::TextDraw& d = *run.drawn.draw;
    d.beginLayout();
    d.layoutLine();
    d.beginRuby(scale, extendsLine);
    if (nested) {
        // Differs from the first call in both arguments, so if it took effect the ruby or the line
        // would measure differently.
        d.beginRuby(2.0f, !extendsLine);
    }
    d.layoutLine();
    d.endRuby();
    d.endLine();
    d.advanceLine();
    return run;
}

TEST(TextDrawRuby, CentredOverItsBase)
{
    RubyRun run = runRuby("漢字", "かんじ", 0.5f, false);
    Media::TextDraw& d = *run.drawn.draw;
    ASSERT_EQ(d.rubies.size(), 1u);
    // Full-width kana at half the size.
    const float rubyWidth = 3 * 24.0f;
    EXPECT_NEAR(d.rubies[0].width, rubyWidth, 0.01f);
    // A ruby of 72 over a base of 96 leaves 24, half of it on each side: the offset is 12.
    EXPECT_NEAR(d.rubies[0].offset, (96.0f - rubyWidth) / 2.0f, 0.01f);
    // The ruby font's own line.
    EXPECT_NEAR(d.rubies[0].lineHeight, d.lines[0].lineHeight / 2.0f, 0.01f);
    // The base line keeps its height and width.
    EXPECT_NEAR(d.lines[0].width, 96.0f, 0.01f);
}

TEST(TextDrawRuby, AWiderRubyWidensTheLineBothWays)
{
    RubyRun run = runRuby("字", "かんじ", 0.5f, false);
    Media::TextDraw& d = *run.drawn.draw;
    ASSERT_EQ(d.rubies.size(), 1u);
    const float offset = d.rubies[0].offset;
    ASSERT_LT(offset, 0.0f);
    EXPECT_NEAR(offset, (48.0f - 72.0f) / 2.0f, 0.01f);
    // The base is 48 and the ruby 72, so the ruby runs from -12 to 60 and the extents of the line
    // follow it on both sides.
    EXPECT_NEAR(d.lines[0].minExtent, offset, 0.01f);
    EXPECT_NEAR(d.lines[0].maxExtent, offset + 72.0f, 0.01f);
}

TEST(TextDrawRuby, ANestedBeginIsIgnored)
{
    RubyRun plain = runRuby("漢字", "かな", 0.5f, false);
    RubyRun nested = runRuby("漢字", "かな", 0.5f, false, true);
    ASSERT_EQ(nested.drawn.draw->rubies.size(), 1u);
    EXPECT_FLOAT_EQ(nested.drawn.draw->rubies[0].width, plain.drawn.draw->rubies[0].width);
    EXPECT_FLOAT_EQ(nested.drawn.draw->rubies[0].lineHeight, plain.drawn.draw->rubies[0].lineHeight);
    EXPECT_FLOAT_EQ(nested.drawn.draw->lines[0].lineHeight, plain.drawn.draw->lines[0].lineHeight);
}

TEST(TextDrawRuby, ExtendsLineRaisesTheLineHeight)
{
    RubyRun plain = runRuby("漢字", "かな", 0.5f, false);
    RubyRun extended = runRuby("漢字", "かな", 0.5f, true);
    const Media::TextDraw::RubyRecord& ruby = extended.drawn.draw->rubies.at(0);
    const Media::TextDraw::LineRecord& base = plain.drawn.draw->lines.at(0);
    const Media::TextDraw::LineRecord& line = extended.drawn.draw->lines.at(0);
    // The line grows by the ascent of the ruby, not by its full line height. Height and ascent
    // grow by the same amount, so the space below the baseline stays as it was.
    EXPECT_NEAR(line.lineHeight, ruby.lineAscent + base.lineHeight, 1e-3f);
    EXPECT_NEAR(line.lineAscent, ruby.lineAscent + base.lineAscent, 1e-3f);
    EXPECT_GT(line.lineHeight, base.lineHeight);
}

}  // namespace

namespace {

// Builds one of the colour test fonts and registers it under its family name.
void registerColorFont(const char* kind)
{
    // The font is generated by a script at test time, which needs python3 under /usr/bin and the
    // source directory.
    const char* tmp = std::getenv("QV_TEST_TMP");
    const char* source = std::getenv("QV_SOURCE_DIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/" + kind + "_test.ttf";
    const std::string command = "/usr/bin/python3 " + std::string(source ? source : ".")
                                + "/tests/tools/color_fonts.py " + kind + " " + TextReference::quoted(path);
    // ASSERT leaves only this function; the calling test goes on without the font.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Goes into the shared font manager, so makeText() can find it by name from here on. Nothing
    // takes it out again.
    services().direct2D.getInstance()->fontManager.registerFont(Platform::Text::readFontFiles({{path, 0}}), L"en-US");
}

// Runs the layout itself, so the caller can read the overhangs afterwards to find where the glyph
// starts within the image.
ShaderTest::Image drawImage(Media::TextDraw& draw)
{
    draw.layout(nullptr);
    const Media::TextDraw::Metrics m = draw.getMetrics();
    Media::ResourceBuffer texture(static_cast<std::uint32_t>(std::ceil(m.left + m.width + m.right)),
                                  static_cast<std::uint32_t>(std::ceil(m.top + m.height + m.bottom)));
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    texture.clear(clear);
    draw.drawToBuffer(texture);
    return ShaderTest::readBack(texture);
}

void expectPixel(const ShaderTest::Image& image, float x, float y, const ShaderTest::Pixel& expected)
{
    // The cast cuts off the fraction, which picks the pixel that contains the point. The allowance
    // of 0.02 is about 5 steps of 255.
    const ShaderTest::Pixel p = image.at(static_cast<int>(x), static_cast<int>(y));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 0.02f)
            << "channel " << i << " at " << x << ", " << y;
    }
}

TEST(TextDrawColor, ColrLayersDrawInPaletteZeroWithoutTheBorder)
{
    registerColorFont("colr");
    // Decoration 3 borders outlines; a colour glyph takes none.
    Drawn d = makeText("A", {"QV Colr Test", 100.0f, 3});
    const ShaderTest::Image image = drawImage(*d.draw);
    const float left = d.draw->overLeft;
    // The baseline is taken to lie 80 px below the top overhang at this size. The probes count
    // from there, to the right and upwards.
    const float baseline = d.draw->overTop + 80.0f;
    expectPixel(image, left + 25, baseline - 15, {1, 0, 0, 1});
    expectPixel(image, left + 55, baseline - 15, {0, 0, 1, 1});
    // Palette index 0xFFFF: the text colour.
    expectPixel(image, left + 40, baseline - 45, {1, 1, 1, 1});
    // Where a border of 15 px would lie.
    expectPixel(image, left + 5, baseline - 30, {0, 0, 0, 0});
    expectPixel(image, left + 40, baseline - 64, {0, 0, 0, 0});
}

TEST(TextDrawColor, SvgGlyphDrawsItsDocument)
{
    registerColorFont("svg");
    Drawn d = makeText("A", {"QV Svg Test", 100.0f, 0});
    const ShaderTest::Image image = drawImage(*d.draw);
    const float left = d.draw->overLeft;
    const float baseline = d.draw->overTop + 80.0f;
    // The text colour is white, so green can only come from the document of the glyph.
    expectPixel(image, left + 40, baseline - 30, {0, 1, 0, 1});
    expectPixel(image, left + 12, baseline - 58, {0, 1, 0, 1});
    expectPixel(image, left + 75, baseline - 30, {0, 0, 0, 0});
}

TEST(TextDrawColor, EmojiKeepsItsOwnColoursAndTakesNoShadow)
{
    Drawn plain = makeText("\xF0\x9F\x98\x80", {"Noto Color Emoji", 64.0f, 0});
    // The same emoji with decoration 1, which does put a shadow on outline glyphs.
    Drawn shadowed = makeText("\xF0\x9F\x98\x80", {"Noto Color Emoji", 64.0f, 1});
    const ShaderTest::Image a = drawImage(*plain.draw);
    const ShaderTest::Image b = drawImage(*shadowed.draw);
    // The pixels are compared at equal coordinates, which works only if both glyphs start at the
    // same place.
    ASSERT_EQ(plain.draw->overLeft, shadowed.draw->overLeft);
    ASSERT_EQ(plain.draw->overTop, shadowed.draw->overTop);
    int coloured = 0;
    int opaque = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const ShaderTest::Pixel p = a.at(x, y);
            opaque += p[3] > 0.9f ? 1 : 0;
            // The face's yellow, not the white text colour.
            coloured += p[3] > 0.9f && p[0] > 0.8f && p[2] < 0.4f ? 1 : 0;
            const ShaderTest::Pixel q = b.at(x, y);
            for (std::size_t i = 0; i < 4; ++i) {
                ASSERT_NEAR(p[i], q[i], 1e-3f) << x << ", " << y;
            }
        }
    }
    // The face has to be there at a fair size, and more than half of its opaque pixels have to be
    // yellow.
    EXPECT_GT(opaque, 1000);
    EXPECT_GT(coloured, opaque / 2);
    // Nothing lies in the margin the shadow would have taken.
    for (int y = 0; y < b.height; ++y) {
        // Starts at the width of the plain image, so it looks only at columns that the shadowed
        // image has in addition.
        for (int x = a.width; x < b.width; ++x) {
            EXPECT_EQ(b.at(x, y)[3], 0.0f);
        }
    }
}

}  // namespace

namespace {

TEST(TextDrawThreads, TwoWorkersDrawWhatTheyDrawInTurn)
{
    const char* texts[2] = {"縦書き。ー", "Wave jog"};
    const Style styles[2] = {{kCjk, 48.0f, 3, true, 0.5f, 0.0f, 8.0f}, {kLatin, 40.0f, 1}};
    // Drawn first on this thread, as the standard for the workers. This also means the shared
    // services already exist when the workers start.
    std::vector<Picture> inTurn;
    for (int i = 0; i < 2; ++i) {
        Drawn d = makeText(texts[i], styles[i]);
        inTurn.push_back(drawText(*d.draw));
    }
    constexpr int kRounds = 4;
    std::vector<Picture> drawn[2];
    // An exception that escaped a thread would end the whole process, so each worker stores its
    // own for the main thread to report.
    std::exception_ptr failure[2];
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i) {
        // i is captured by value because the loop goes on changing it. The rest is shared by
        // reference without a lock: each worker writes only to its own entry of drawn and failure.
        workers.emplace_back([&, i] {
            try {
                for (int round = 0; round < kRounds; ++round) {
                    // A new text object each round, so the workers share the fonts and the device
                    // but no text object.
                    Drawn d = makeText(texts[i], styles[i]);
                    drawn[i].push_back(drawText(*d.draw));
                }
            } catch (...) {
                failure[i] = std::current_exception();
            }
        });
    }
    for (std::thread& worker : workers) {
        // Results are read only after both joins, so no check can see a half-filled list.
        worker.join();
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(failure[i]) << "worker " << i;
        ASSERT_EQ(drawn[i].size(), static_cast<std::size_t>(kRounds));
        for (const Picture& picture : drawn[i]) {
            ASSERT_EQ(picture.width, inTurn[static_cast<std::size_t>(i)].width);
            ASSERT_EQ(picture.height, inTurn[static_cast<std::size_t>(i)].height);
            // Exact equality, with no tolerance: two threads at work may not change a single
            // pixel.
            EXPECT_EQ(picture.pixels, inTurn[static_cast<std::size_t>(i)].pixels) << "worker " << i;
        }
    }
}

}  // namespace

}  // namespace text_draw_test

namespace Media {

// Sets, at the start of a drawing pass, the state the inline tags would set there.
struct TextDrawProbe {
    static void draw(TextDraw& text, ResourceBuffer& texture, float scaleW, float scaleH, float rotation, float depth,
                     bool strike)
    {
        RenderTargetDirect3D& surface = texture.getSurface();
        // Stays open until the function returns, so it spans the whole pass.
        const RenderTargetDirect3D::DrawScope scope(surface);
        text.target_ = &surface;
        // Starts the pass. The fields below are set after it and before layoutLines(), which reads
        // them while drawing.
        text.beginLayout();
        text.scaleW_ = scaleW;
        text.scaleH_ = scaleH;
        text.rotation_ = rotation;
        text.penZ_ = depth;
        if (strike) {
            text.strike_ = true;
            // Set again at an unchanged size and border width, so that the font in use is chosen
            // with the strike-through flag on.
            text.setFont(text.fontSize_, text.borderWidth_);
        }
        text.layoutLines();
        // Cleared so that the text object keeps no pointer to a surface whose texture belongs to
        // the caller.
        text.target_ = nullptr;
    }

    // A parts pass with a preset's per-character effect list in force from the start.
    static void drawParts(TextDraw& text, ResourceBuffer& atlas, std::shared_ptr<const TextDraw::EffectList> effects)
    {
        RenderTargetDirect3D& surface = atlas.getSurface();
        const RenderTargetDirect3D::DrawScope scope(surface);
        text.target_ = &surface;
        text.beginLayout();
        // Set after beginLayout(), because a pass starts with no effect list.
        text.effects_ = std::move(effects);
        text.layoutLines();
        text.target_ = nullptr;
    }
};

}  // namespace Media

namespace text_draw_test {

namespace {

TEST(TextDrawPixels, TransformedAndStruckGlyphsMatchTheReference)
{
    const struct Case {
        const char* name;
        const char* text;
        Style style;
        // These are put in force by the probe and not by tags. Depth shrinks a glyph by 1024 /
        // (depth + 1024), so a depth of 1024 halves it.
        float scaleW, scaleH, rotation, depth;
        bool strike;
        double minimumPsnr;
    } cases[] = {
        {"scale width 2", "Aあ\nBい", {}, 2.0f, 1.0f, 0.0f, 0.0f, false, 38.0},
        {"rotation 30", "Aあ\nBい", {kCjk, 48.0f, 3}, 1.0f, 1.0f, 30.0f, 0.0f, false, 34.0},
        {"depth 1024", "Aあ", {kCjk, 48.0f, 1}, 1.0f, 1.0f, 0.0f, 1024.0f, false, 34.0},
        {"vertical rotated",
         "縦書き。ー",
         {kCjk, 48.0f, 0, true, 0.0f, 0.0f, 8.0f},
         1.0f,
         1.0f,
         30.0f,
         0.0f,
         false,
         38.0},
        {"strike-through", "Aあい\nBい", {kCjk, 48.0f, 0}, 1.0f, 1.0f, 0.0f, 0.0f, true, 38.0},
        {"strike-through with border", "Wave\njog", {kLatin, 40.0f, 3}, 1.0f, 1.0f, 0.0f, 0.0f, true, 34.0},
        {"strike-through with shadow", "Wave", {kLatin, 40.0f, 1}, 1.0f, 1.0f, 0.0f, 0.0f, true, 34.0},
        {"mitred strike-through", "WAVE", {kLatin, 40.0f, 6}, 1.0f, 1.0f, 0.0f, 0.0f, true, 34.0},
        {"vertical strike-through",
         "縦書き\nあ",
         {kCjk, 48.0f, 3, true, 0.0f, 0.0f, 8.0f},
         1.0f,
         1.0f,
         0.0f,
         0.0f,
         true,
         33.5},
    };
    const char* tmp = std::getenv("QV_TEST_TMP");
    const std::string out = std::string(tmp ? tmp : "/tmp") + "/text_reference.pam";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn d = makeText(c.text, c.style);
        d.draw->layout(nullptr);
        const Media::TextDraw::Metrics m = d.draw->getMetrics();
        // The size still comes from the layout without the transform, so enlarged or turned glyphs
        // may reach past the edge. The reference has to use the same size for the checks below to
        // hold.
        Media::ResourceBuffer texture(static_cast<std::uint32_t>(std::ceil(m.left + m.width + m.right)),
                                      static_cast<std::uint32_t>(std::ceil(m.top + m.height + m.bottom)));
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        texture.clear(clear);
        Media::TextDrawProbe::draw(*d.draw, texture, c.scaleW, c.scaleH, c.rotation, c.depth, c.strike);
        const ShaderTest::Image image = ShaderTest::readBack(texture);
        const Picture drawn{image.width, image.height, image.pixels};

        const auto [file, index] = fontFile(c.style.family);
        char arguments[256];
        std::snprintf(arguments, sizeof arguments, "render %s %d %g %d %d %g %g %g 0 ",
                      TextReference::quoted(file).c_str(), index, c.style.size, c.style.decoration,
                      c.style.vertical ? 1 : 0, c.style.align, c.style.charSpacing, c.style.lineSpacing);
        // The transform follows the output path as five extra arguments, the last being the
        // strike-through flag.
        char transform[128];
        std::snprintf(transform, sizeof transform, " %g %g %g %g %d", c.scaleW, c.scaleH, c.rotation, c.depth,
                      c.strike ? 1 : 0);
        const std::vector<std::string> ref = TextReference::run(arguments + TextReference::quoted(escaped(c.text)) + " "
                                                                + TextReference::quoted(out) + transform);
        ASSERT_EQ(ref.size(), 1u);
        const Picture expected = readPam(out);
        ASSERT_EQ(drawn.width, expected.width);
        ASSERT_EQ(drawn.height, expected.height);
        const double figure = psnr(drawn, expected);
        RecordProperty(std::string("psnr ") + c.name, std::to_string(figure));
        EXPECT_GE(figure, c.minimumPsnr);
        const InkBox a = inkBox(drawn);
        const InkBox b = inkBox(expected);
        EXPECT_NEAR(a.left, b.left, 1);
        EXPECT_NEAR(a.top, b.top, 1);
        EXPECT_NEAR(a.right, b.right, 1);
        EXPECT_NEAR(a.bottom, b.bottom, 1);
    }
}

}  // namespace

namespace {

// One factor serves for both axes. The texture size comes from the unscaled layout, so pictures of
// the same text and style have equal sizes whatever the scale or depth, and can be compared pixel
// by pixel.
Picture drawProbed(const char* text, const Style& style, float scale, float depth)
{
    Drawn d = makeText(text, style);
    d.draw->layout(nullptr);
    const Media::TextDraw::Metrics m = d.draw->getMetrics();
    Media::ResourceBuffer texture(static_cast<std::uint32_t>(std::ceil(m.left + m.width + m.right)),
                                  static_cast<std::uint32_t>(std::ceil(m.top + m.height + m.bottom)));
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    texture.clear(clear);
    Media::TextDrawProbe::draw(*d.draw, texture, scale, scale, 0.0f, depth, false);
    const ShaderTest::Image image = ShaderTest::readBack(texture);
    return {image.width, image.height, image.pixels};
}

TEST(TextDrawPixels, DepthScalesGlyphsByAtMostTwenty)
{
    // 1024 / max(depth + 1024, 51.2): depth -973 and anything nearer both scale by 20.
    const Style style{kLatin, 12.0f, 3};
    // At depth -973 the sum is 51, just below the floor of 51.2, and 1024 / 51.2 = 20. Without the
    // floor it would be about 20.08, and at -5000 the sum would even be negative.
    const Picture twenty = drawProbed("-o", style, 20.0f, 0.0f);
    const Picture near = drawProbed("-o", style, 1.0f, -973.0f);
    const Picture nearer = drawProbed("-o", style, 1.0f, -5000.0f);
    const Picture plain = drawProbed("-o", style, 1.0f, 0.0f);
    EXPECT_EQ(near.pixels, twenty.pixels);
    EXPECT_EQ(nearer.pixels, twenty.pixels);
    // Rules out that the pictures above agree only because neither scale nor depth had any effect.
    EXPECT_NE(near.pixels, plain.pixels);
    // Half the size at depth 1024 is the same as a scale of a half.
    EXPECT_EQ(drawProbed("-o", style, 1.0f, 1024.0f).pixels, drawProbed("-o", style, 0.5f, 0.0f).pixels);
}

}  // namespace

namespace {

TEST(TextDrawParts, PartsShareTheEffectListInForce)
{
    Drawn d = makeText("あい\nう", {});
    d.draw->layout(nullptr);
    d.draw->partsMode = true;
    std::unique_ptr<Media::ResourceBuffer> atlas;
    atlasFor(*d.draw, atlas);
    // An empty list will do: the parts are checked for holding this very object, not an equal
    // copy.
    const auto list = std::make_shared<const Media::TextDraw::EffectList>();
    Media::TextDrawProbe::drawParts(*d.draw, *atlas, list);
    ASSERT_EQ(d.draw->parts.size(), 3u);
    for (const Media::TextDraw::PartsObject& part : d.draw->parts) {
        EXPECT_EQ(part.effects, list);
    }
    // A pass of its own starts without one.
    d.draw->parts.clear();
    d.draw->drawToBuffer(*atlas);
    ASSERT_EQ(d.draw->parts.size(), 3u);
    EXPECT_FALSE(d.draw->parts[0].effects);
}

}  // namespace


namespace {

Drawn laidOut(const char* text, const Style& style)
{
    Drawn d = makeText(text, style);
    d.draw->layout(nullptr);
    return d;
}

// The atlas is freed on return. Callers get the part records to read, not the drawn cells.
Drawn withParts(const char* text, const Style& style)
{
    Drawn d = laidOut(text, style);
    d.draw->partsMode = true;
    std::unique_ptr<Media::ResourceBuffer> atlas;
    d.draw->drawToBuffer(atlasFor(*d.draw, atlas));
    return d;
}

// Covers the box, the overhangs, the character count and each line. displayTime and lineIndex are
// left out, so tags that only change timing pass.
void expectSameLayout(const Media::TextDraw& got, const Media::TextDraw& want)
{
    EXPECT_NEAR(got.contentWidth, want.contentWidth, kTolerance);
    EXPECT_NEAR(got.contentHeight, want.contentHeight, kTolerance);
    EXPECT_NEAR(got.overLeft, want.overLeft, kTolerance);
    EXPECT_NEAR(got.overTop, want.overTop, kTolerance);
    EXPECT_NEAR(got.overRight, want.overRight, kTolerance);
    EXPECT_NEAR(got.overBottom, want.overBottom, kTolerance);
    EXPECT_EQ(got.count, want.count);
    // Has to match before the lines are paired by index.
    ASSERT_EQ(got.lines.size(), want.lines.size());
    for (std::size_t i = 0; i < got.lines.size(); ++i) {
        EXPECT_NEAR(got.lines[i].lineHeight, want.lines[i].lineHeight, kTolerance) << "line " << i;
        EXPECT_NEAR(got.lines[i].lineAscent, want.lines[i].lineAscent, kTolerance) << "line " << i;
        EXPECT_NEAR(got.lines[i].width, want.lines[i].width, kTolerance) << "line " << i;
        EXPECT_NEAR(got.lines[i].minExtent, want.lines[i].minExtent, kTolerance) << "line " << i;
        EXPECT_NEAR(got.lines[i].maxExtent, want.lines[i].maxExtent, kTolerance) << "line " << i;
    }
}

// A tagged text measures as the plain text in the style the tags put in force; the plain
// text's own layout is checked against the font tables above.
TEST(TextTags, TaggedTextMeasuresAsThePlainTextInTheStyleTheTagsSet)
{
    const Style latin{kLatin, 24.0f};
    // plainStyle is worked out by hand from the base size of 24: times 2 is 48, plus 5 is 29,
    // minus 4 is 20, and 2000 is held at 1000. An index past the known decorations gives
    // decoration 0 and does not fall back to the base decoration of 3.
    const struct Case {
        const char* name;
        const char* tagged;
        Style style;
        const char* plain;
        Style plainStyle;
    } cases[] = {
        {"size doubled", "<s*2>AB", latin, "AB", {kLatin, 48.0f}},
        {"size plus 5", "<s+5>AB", latin, "AB", {kLatin, 29.0f}},
        {"size minus 4", "<s-4>AB", latin, "AB", {kLatin, 20.0f}},
        {"size 2000 is 1000", "<s2000>A", latin, "A", {kLatin, 1000.0f}},
        {"size back to the base", "<s*2><s>AB", latin, "AB", latin},
        {"size with a font", "<s48,Noto Sans CJK JP>Aあ", latin, "Aあ", {kCjk, 48.0f}},
        {"size border width", "<s24,,,0>AB", {kLatin, 24.0f, 3}, "AB", latin},
        {"colours change no geometry", "<#ff0000>A<#,0000ff>B<#>C", latin, "ABC", latin},
        {"comment", "A<//note <b>, 1//>B", latin, "AB", latin},
        {"comment over lines", "A<//x\ny//>B", latin, "AB", latin},
        {"character spacing", "<gw10>ABC", latin, "ABC", {kLatin, 24.0f, 0, false, 0.0f, 10.0f}},
        {"character spacing back", "<gw10><gw>ABC", latin, "ABC", latin},
        {"line spacing", "<gh-5>A\nB", latin, "A\nB", {kLatin, 24.0f, 0, false, 0.0f, 0.0f, -5.0f}},
        {"font", "<@Noto Sans CJK JP>Aあ", latin, "Aあ", {kCjk, 24.0f}},
        {"font and decoration", "<@Noto Sans CJK JP,3>Aあ", latin, "Aあ", {kCjk, 24.0f, 3}},
        {"decoration out of range", "<@Noto Sans CJK JP,9>Aあ", {kLatin, 24.0f, 3}, "Aあ", {kCjk, 24.0f, 0}},
        {"font reset", "<@Noto Sans CJK JP,3><@>AB", latin, "AB", latin},
        {"empty name with an index resets", "<@Noto Sans CJK JP,3><@,3>AB", latin, "AB", latin},
        {"reset tag", "<s*2><@Noto Sans CJK JP,5><gw9><$>AB", latin, "AB", latin},
        {"transform, speed and flags keep the layout", "<tw2><th3><tr45><r0>AB", latin, "AB", latin},
        {"position", "A<p+0,-10>B<p>C", latin, "ABC", latin},
        {"clear then a line feed", "AB<c>\nC", latin, "AB", latin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn got = laidOut(c.tagged, c.style);
        Drawn want = laidOut(c.plain, c.plainStyle);
        if (std::string(c.name) == "clear then a line feed") {
            // The cleared line is a line of its own; the text after the clear starts at the top.
            ASSERT_EQ(got.draw->lines.size(), 2u);
            // A, B and C: neither the tag nor the line feed counts as a character.
            EXPECT_EQ(got.draw->count, 3);
            continue;
        }
        // The moved B may stick out of the line, so the box is not compared. The count and the
        // line width have to stay as they were.
        if (std::string(c.name) == "position") {
            EXPECT_EQ(got.draw->count, want.draw->count);
            EXPECT_NEAR(got.draw->lines[0].width, want.draw->lines[0].width, kTolerance);
            continue;
        }
        expectSameLayout(*got.draw, *want.draw);
    }
}

TEST(TextTags, WhatIsNoTagIsDrawnAsText)
{
    // Each count includes the brackets, as a tag that is not recognised is kept whole:
    // "<#nocolour>A" is 11 characters plus the A. In the last row the carriage return is skipped,
    // leaving 8 of 9. A closing bracket is not enough to make a tag; its values have to fit too.
    const struct Case {
        const char* text;
        std::int32_t count;
    } cases[] = {
        {"<#nocolour>A", 12},
        {"<#ff00>A", 8},
        {"<x>A", 4},
        {"<xA", 3},
        {"A<", 2},
        // Only the inner comment is one.
        {"<//a<//b//>", 4},
        {"<p,,+20>", 8},
        {"<w>", 3},
        {"<s.>", 4},
        {"<p+>", 4},
        {"<@F,99999999999>", 16},
        {"<tx1>", 5},
        {"<//a\rb//>", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(laidOut(c.text, {kLatin, 24.0f}).draw->count, c.count);
    }
}

TEST(TextTags, LongUnclosedTagsAreDrawnAsText)
{
    // The rest is filled up with the letter a, so each text is 200,000 characters long including
    // its opening. All of them must be counted: the missing end mark may neither swallow the text
    // nor stop the reading.
    for (const std::string head : {"<#", "<//", "<s1,", "<@x,1"}) {
        SCOPED_TRACE(head);
        const std::string text = head + std::string(200000 - head.size(), 'a');
        EXPECT_EQ(laidOut(text.c_str(), {kLatin, 12.0f}).draw->count, 200000);
    }
}

TEST(TextTags, PartsTakeThePenTimeAndTransformTheTagsSet)
{
    const Style latin{kLatin, 24.0f};
    Drawn plain = withParts("ABCD", latin);
    ASSERT_EQ(plain.draw->parts.size(), 4u);
    // The same four letters without tags give the positions from which the moves below are
    // measured.
    const auto& p = plain.draw->parts;

    {
        SCOPED_TRACE("relative position and back");
        // The first empty tag takes back the relative move. The second finds nothing to take back
        // and must leave D where it would have been.
        Drawn d = withParts("A<p+0,-10>B<p>C<p>D", latin);
        ASSERT_EQ(d.draw->parts.size(), 4u);
        EXPECT_NEAR(d.draw->parts[1].y, p[1].y - 10.0f, kTolerance);
        EXPECT_NEAR(d.draw->parts[2].y, p[2].y, kTolerance);
        EXPECT_NEAR(d.draw->parts[3].y, p[3].y, kTolerance);
        EXPECT_NEAR(d.draw->parts[3].x, p[3].x, kTolerance);
    }
    {
        SCOPED_TRACE("absolute position and depth");
        // Relative depth adds up, 20 and then 40, and the empty tag sets it back to 0.
        Drawn d = withParts("<p100,50>A<p+0,+0,+20>B<p+0,+0,+20>C<p>D", latin);
        ASSERT_EQ(d.draw->parts.size(), 4u);
        EXPECT_NEAR(d.draw->parts[0].x, p[0].x + 100.0f, kTolerance);
        EXPECT_NEAR(d.draw->parts[0].y, p[0].y + 50.0f, kTolerance);
        EXPECT_FLOAT_EQ(d.draw->parts[1].z, 20.0f);
        EXPECT_FLOAT_EQ(d.draw->parts[2].z, 40.0f);
        EXPECT_FLOAT_EQ(d.draw->parts[3].z, 0.0f);
        // The absolute move is no relative one: it stays after the tag without values.
        EXPECT_NEAR(d.draw->parts[3].y, p[3].y + 50.0f, kTolerance);
    }
    {
        SCOPED_TRACE("glyph transform");
        // Minus 1 from the normal height scale of 1 gives 0, and relative rotations add up: 45,
        // then 90.
        Drawn d = withParts("<tw2>A<th-1>B<tr+45>C<tr+45>D", latin);
        ASSERT_EQ(d.draw->parts.size(), 4u);
        EXPECT_FLOAT_EQ(d.draw->parts[0].scaleW, 2.0f);
        EXPECT_FLOAT_EQ(d.draw->parts[1].scaleH, 0.0f);
        EXPECT_FLOAT_EQ(d.draw->parts[2].rotation, 45.0f);
        EXPECT_FLOAT_EQ(d.draw->parts[3].rotation, 90.0f);
        // Tags without a value go back to scale 1 and rotation 0.
        Drawn back = withParts("<tw2><th2><tr30>A<tw><th><tr>B", latin);
        ASSERT_EQ(back.draw->parts.size(), 2u);
        EXPECT_FLOAT_EQ(back.draw->parts[1].scaleW, 1.0f);
        EXPECT_FLOAT_EQ(back.draw->parts[1].scaleH, 1.0f);
        EXPECT_FLOAT_EQ(back.draw->parts[1].rotation, 0.0f);
    }

    // A starred wait lasts its factor times the characters since the wait before: four characters
    // times 0.5 are 2 seconds. In the third text c comes at 0.2 + 2 * 0.5 = 1.2, and d after 0.1
    // more and 1 * 1, at 2.3. A new speed acts from the next character on: after r2, b still
    // appears at 0.1, but takes 0.5, which puts c at 0.6.
    const struct Timing {
        const char* text;
        double speed;
        std::vector<float> times;
    } timings[] = {
        {"a<w1>bc", 0.0, {0.0f, 1.0f, 1.0f}},
        {"abcd<w*0.5>e", 0.0, {0.0f, 0.0f, 0.0f, 0.0f, 2.0f}},
        {"ab<w*0.5>c<w*1>d", 10.0, {0.0f, 0.1f, 1.2f, 2.3f}},
        {"a<r0>bc", 10.0, {0.0f, 0.1f, 0.1f}},
        {"a<r2>b<r>c", 10.0, {0.0f, 0.1f, 0.6f}},
        {"ab<c1>cd", 0.0, {1.0f, 1.0f}},
    };
    for (const Timing& t : timings) {
        SCOPED_TRACE(t.text);
        // A time of 100 lies beyond every wait here, so what is missing from the parts was hidden
        // by a clear, as in the last text.
        Drawn d = withParts(t.text, {kLatin, 24.0f, 0, false, 0.0f, 0.0f, 0.0f, t.speed, 100.0});
        ASSERT_EQ(d.draw->parts.size(), t.times.size());
        for (std::size_t i = 0; i < t.times.size(); ++i) {
            EXPECT_NEAR(d.draw->parts[i].time, t.times[i], 1e-5f) << "part " << i;
        }
    }
}

TEST(TextTags, AClearWhoseTimeHasComeHidesWhatCameBeforeAndStartsAtTheTop)
{
    const Style style{kLatin, 24.0f, 0, false, 0.0f, 0.0f, 0.0f, 0.0, 5.0};
    Drawn plain = withParts("EF", style);
    Drawn d = withParts("AB\nCD<c>EF", style);
    ASSERT_EQ(d.draw->parts.size(), 2u);
    // The four hidden characters keep their numbers 0 to 3, so the first one shown is number 4,
    // although it is the first entry in the list.
    EXPECT_EQ(d.draw->parts[0].index, 4);
    EXPECT_NEAR(d.draw->parts[0].y, plain.draw->parts[0].y, kTolerance);
    EXPECT_NEAR(d.draw->parts[0].x, plain.draw->parts[0].x, kTolerance);
    // Not yet come: nothing before it is hidden, and nothing after it is shown.
    Drawn early = withParts("AB<c10>CD", style);
    ASSERT_EQ(early.draw->parts.size(), 2u);
    EXPECT_EQ(early.draw->parts[0].index, 0);
}

TEST(TextTags, RubyTagsCentreTheRubyOverItsBase)
{
    // The same ruby through direct calls, as the measure for the tags. A ruby tag without a value
    // has to mean half size and no extension of the line.
    RubyRun calls = runRuby("漢字", "かんじ", 0.5f, false);
    Drawn d = laidOut("</>漢字<!>かんじ</>", {});
    ASSERT_EQ(d.draw->rubies.size(), 1u);
    EXPECT_NEAR(d.draw->rubies[0].width, calls.drawn.draw->rubies[0].width, kTolerance);
    EXPECT_NEAR(d.draw->rubies[0].offset, calls.drawn.draw->rubies[0].offset, kTolerance);
    EXPECT_NEAR(d.draw->lines[0].width, 96.0f, 0.01f);

    Drawn wide = laidOut("前</>字<!>かんじ</>後", {});
    ASSERT_EQ(wide.draw->rubies.size(), 1u);
    // The offset counts from the start of the base word and not of the line, so the character in
    // front does not change it.
    EXPECT_NEAR(wide.draw->rubies[0].offset, (48.0f - 72.0f) / 2.0f, 0.01f);

    RubyRun extendedCalls = runRuby("漢字", "かな", 0.5f, true);
    // The plus sign after the scale is what asks for a taller line.
    Drawn extended = laidOut("</>漢字<!0.5+>かな</>", {});
    EXPECT_NEAR(extended.draw->lines[0].lineHeight, extendedCalls.drawn.draw->lines[0].lineHeight, kTolerance);
    EXPECT_GT(extended.draw->lines[0].lineHeight, d.draw->lines[0].lineHeight);
}

// Restores the media hooks a test replaces.
struct HooksBack {
    // Copied on construction, so the object has to be declared before the first hook is replaced.
    // The destructor also runs when an ASSERT leaves the test early.
    Media::MediaHooks saved = Media::mediaHooks();
    ~HooksBack() { Media::mediaHooks() = saved; }
};

ShaderTest::Pixel inkColour(const ShaderTest::Image& image)
{
    // The most opaque pixel, unpremultiplied.
    ShaderTest::Pixel best{};
    for (const ShaderTest::Pixel& p : image.pixels) {
        if (p[3] > best[3]) {
            best = p;
        }
    }
    // {0.5, 0, 0, 0.5} gives red 1 with alpha 0.5. An image without ink is returned as zeros,
    // without the division.
    return best[3] > 0.0f ? ShaderTest::Pixel{best[0] / best[3], best[1] / best[3], best[2] / best[3], best[3]} : best;
}

TEST(TextTags, ColourTagsTakeHexAndPresetColours)
{
    HooksBack back;
    // "brand" is not a hex colour, so it is looked up here by name. The hook fills four floats on
    // success; on false the tag is not a colour tag at all.
    Media::mediaHooks().findPresetColor = [](const std::wstring& name, float color[4]) {
        if (name != L"brand") {
            return false;
        }
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        std::copy(green, green + 4, color);
        return true;
    };
    const struct Case {
        const char* text;
        ShaderTest::Pixel ink;
    } cases[] = {
        {"<#ff0000>I", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"<#brand>I", {0.0f, 1.0f, 0.0f, 1.0f}},
        {"<#ff0000><#>I", {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Drawn d = laidOut(c.text, {kLatin, 48.0f});
        EXPECT_EQ(d.draw->count, 1);
        const Media::TextDraw::Metrics m = d.draw->getMetrics();
        Media::ResourceBuffer texture(static_cast<std::uint32_t>(std::ceil(m.width + m.left + m.right)),
                                      static_cast<std::uint32_t>(std::ceil(m.height + m.top + m.bottom)));
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        texture.clear(clear);
        d.draw->drawToBuffer(texture);
        const ShaderTest::Pixel ink = inkColour(ShaderTest::readBack(texture));
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(ink[k], c.ink[k], 0.02f) << "channel " << k;
        }
    }
    // Neither hex nor a known name, so the ten characters of the tag are drawn along with the I.
    EXPECT_EQ(laidOut("<#nothing>I", {kLatin}).draw->count, 11);
}

// Parses the text in memory, so the preset tests need no files on disk.
std::shared_ptr<System::IniFile> presetFile(const std::string& text)
{
    auto file = std::make_shared<System::IniFile>();
    file->loadMemory(text);
    return file;
}

TEST(TextTags, PresetTagsLoadTheTextEffectsPresets)
{
    HooksBack back;
    std::vector<std::wstring> asked;
    // Stands in for the lookup on disk and notes each reference asked for, so the test can tell at
    // the end which names got this far.
    Media::mediaHooks().loadPresetFile = [&asked](const std::wstring& effect, const std::wstring& reference)
        -> std::shared_ptr<System::IniFile> {
        asked.push_back(reference);
        EXPECT_EQ(effect, L"テキスト");
        if (reference == L"big") {
            return presetFile("[Effect.0]\neffect.name=テキスト\nサイズ=96\n文字色=ff0000\n");
        }
        // The preset belongs to another effect: the tag disappears from the text, but its size of
        // 96 must not be applied.
        if (reference == L"other") {
            return presetFile("[Effect.0]\neffect.name=ぼかし\nサイズ=96\n");
        }
        // Without effect.name in the section the tag does not count as one, and it is drawn as
        // text.
        if (reference == L"nameless") {
            return presetFile("[Effect.0]\nサイズ=96\n");
        }
        if (reference == L"font") {
            // Has to come out as decoration 3 and a character spacing of 4, while the size stays
            // at the base, since this preset names none.
            return presetFile("[Effect.0]\neffect.name=テキスト\nフォント=Noto Sans CJK JP\n文字装飾=縁取り文字\n字間=4\n");
        }
        // No file for this name: the tag is still taken out of the text and the style stays as it
        // is.
        return nullptr;
    };
    const Style latin{kLatin, 24.0f};
    const struct Case {
        const char* name;
        const char* tagged;
        const char* plain;
        Style plainStyle;
    } cases[] = {
        {"size from the preset", "<$big>AB", "AB", {kLatin, 96.0f}},
        {"missing preset consumed", "<$none>AB", "AB", latin},
        {"another effect's preset consumed", "<$other>AB", "AB", latin},
        {"without effect.name drawn as text", "<$nameless>AB", "", latin},
        {"a path is no preset", "<$../big>AB", "AB", latin},
        {"font, decoration and spacing", "<$font>Aあ", "Aあ", {kCjk, 24.0f, 3, false, 0.0f, 4.0f}},
        {"base size kept", "<$big>A<s>B", "AB", latin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn got = laidOut(c.tagged, latin);
        Drawn want = laidOut(c.plain, c.plainStyle);
        if (!*c.plain) {
            // The empty plain text marks the case that is drawn as text: "<$nameless>" has 11
            // characters, plus A and B.
            EXPECT_EQ(got.draw->count, 13);
            continue;
        }
        if (std::string(c.name) == "base size kept") {
            // Only the second character is back at the base size.
            EXPECT_NEAR(got.draw->lines[0].lineHeight, laidOut("A", {kLatin, 96.0f}).draw->lines[0].lineHeight,
                        kTolerance);
            EXPECT_EQ(got.draw->count, 2);
            continue;
        }
        expectSameLayout(*got.draw, *want.draw);
    }
    // The tag with a path in it was taken out of the text, but the name must never have reached
    // the hook.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), L"../big"), 0);
}

}  // namespace

namespace {

// A size tag's font is only the face of the moment: a ruby takes the font of the last font tag.
TEST(TextTags, ARubyTakesTheLastFontTagsFaceNotTheSizeTags)
{
    const Style latin{kLatin, 24.0f};
    // The tag's 24 is also the base size, so the face is the only thing it changes.
    Drawn viaSize = laidOut("<s24,Noto Sans CJK JP>あ</>漢<!>かな</>", latin);
    Drawn plain = laidOut("あ</>漢<!>かな</>", latin);
    Drawn viaFont = laidOut("<@Noto Sans CJK JP>あ</>漢<!>かな</>", latin);
    ASSERT_EQ(viaSize.draw->rubies.size(), 1u);
    ASSERT_EQ(viaFont.draw->rubies.size(), 1u);
    EXPECT_NEAR(viaSize.draw->rubies[0].lineHeight, plain.draw->rubies[0].lineHeight, kTolerance);
    // Shows that the two faces do give different ruby heights; otherwise the equality above would
    // prove nothing.
    EXPECT_NE(viaSize.draw->rubies[0].lineHeight, viaFont.draw->rubies[0].lineHeight);
}

TEST(TextTags, APresetForAllMakesThePartsEffectListOfItsVideoFilters)
{
    HooksBack back;
    static int markers[3];
    Media::mediaHooks().loadPresetFile = [](const std::wstring&, const std::wstring& reference)
        -> std::shared_ptr<System::IniFile> {
        // The walk over the sections starts after the text effect and the standard drawing, asks
        // for 2, 3 and 4, and ends at the gap where 5 would be, so 6 is never asked for. Section 3
        // is answered with null, which leaves two effects in the list.
        if (reference == L"all") {
            return presetFile("[Preset]\ntarget=all\n[Effect.0]\neffect.name=テキスト\n[Effect.1]\neffect.name=標準描画\n"
                              "[Effect.2]\neffect.name=ぼかし\n[Effect.3]\neffect.name=音量調整\n"
                              "[Effect.4]\neffect.name=縁取り\n[Effect.6]\neffect.name=発光\n");
        }
        return presetFile("[Preset]\ntarget=self\n[Effect.0]\neffect.name=テキスト\n[Effect.2]\neffect.name=ぼかし\n");
    };
    std::vector<std::string> asked;
    Media::mediaHooks().createPartEffect = [&asked](System::IniFile& file, const std::string& section)
        -> std::shared_ptr<Effect::EffectBase> {
        const std::wstring name = file.getSection(section).getValue("effect.name").toString();
        asked.push_back(section);
        // Only the video filters are made; the hook answers null for the others.
        if (name == L"音量調整") {
            return nullptr;
        }
        // Sharing an empty owner gives a pointer that is not null yet owns nothing, so no deleter
        // ever runs on a marker.
        return std::shared_ptr<Effect::EffectBase>(std::shared_ptr<void>(),
                                                   reinterpret_cast<Effect::EffectBase*>(&markers[asked.size() % 3]));
    };
    const auto partsEffects = [](const char* text) {
        Drawn d = withParts(text, {kLatin, 24.0f});
        std::vector<std::size_t> sizes;
        for (const auto& part : d.draw->parts) {
            // A part without a list and one with an empty list both count as 0.
            sizes.push_back(part.effects ? part.effects->size() : 0);
        }
        return sizes;
    };
    // The a was placed before the tag and stays without effects.
    EXPECT_EQ(partsEffects("a<$all>b"), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Effect.2", "Effect.3", "Effect.4"}));
    asked.clear();
    // A preset for its own effect only makes no list; the list in force is dropped either way.
    EXPECT_EQ(partsEffects("<$all>a<$self>b"), (std::vector<std::size_t>{2, 0}));
    // Not in parts mode: no effect is made.
    asked.clear();
    // Both calls only measure: partsMode is off here, so the hook must not be asked.
    laidOut("<$all>a", {kLatin, 24.0f}).draw->layout(nullptr);
    EXPECT_TRUE(asked.empty());
}

}  // namespace

namespace {

// The layout tags against the reference's own reading of them with the same patterns.
TEST(TextTags, LayoutTagsMatchTheReference)
{
    // The last value is a speed of 10, which makes the display time depend on the characters,
    // speeds and waits, so that its comparison has something to tell.
    const Style latin{kLatin, 24.0f, 0, false, 0.0f, 0.0f, 0.0f, 10.0};
    const struct Case {
        const char* name;
        const char* text;
        Style style;
    } cases[] = {
        {"size star, plus, 2000 and back", "A<s*2>B<s+5>C\n<s2000>D<s>E", latin},
        {"size with a border", "A<s*2>B", {kLatin, 24.0f, 3}},
        {"spacing and line spacing", "A<gw6>BC<gh-4>\nD<gw>EF\nG", latin},
        {"speed and waits", "ab<r2>c<w1>d<r>ef<w*0.5>g", latin},
        {"position relative, absolute and back", "A<p+0,-10>B<p>C<p40>D<p+5,+3>E\nF", latin},
        {"comment, also over lines", "A<//a\nb//>B<//c//>C", latin},
        {"no tags", "<#zz>A<xB<s.>C<//a<//b//>D<", latin},
        {"carriage return ends no comment", "A<//x\ry//>B", latin},
        {"colours", "<#ff0000>A<#,0000ff>B<#>C", latin},
        {"centred", "<s*1.5>AB\nC", {kLatin, 24.0f, 0, false, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectReferenceLayout(c.text, c.style);
    }
}

}  // namespace

namespace {

// The overhangs and size come from the layout of the tagged text itself, so texts compared through
// this function have to measure alike.
ShaderTest::Image drawnText(const char* text, const Style& style)
{
    Drawn d = laidOut(text, style);
    const Media::TextDraw::Metrics m = d.draw->getMetrics();
    Media::ResourceBuffer texture(static_cast<std::uint32_t>(std::ceil(m.width + m.left + m.right)),
                                  static_cast<std::uint32_t>(std::ceil(m.height + m.top + m.bottom)));
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    texture.clear(clear);
    d.draw->drawToBuffer(texture);
    return ShaderTest::readBack(texture);
}

// A strike-through run drawn in two pieces leaves a gap of one border width at the joint,
// so the tags that draw the pending run first show in the pixels; the others do not.
TEST(TextTags, TagsThatMoveOrRestyleDrawThePendingStrikeThroughFirst)
{
    const Style style{kLatin, 48.0f, 3};
    // The strike-through is switched on by the font tag and drawn as one run over both letters.
    const ShaderTest::Image whole = drawnText("<@+S>ab", style);
    // Each tag sets what is already in force, such as size 48 or character spacing 0. The text
    // therefore measures the same, and only a joint in the strike-through can change the pixels.
    const struct Case {
        const char* text;
        bool split;
    } cases[] = {
        {"<@+S>a<tw1>b", false}, {"<@+S>a<gw0>b", false}, {"<@+S>a<r0>b", false}, {"<@+S>a<w0>b", false},
        {"<@+S>a<p+0>b", true}, {"<@+S>a<#>b", true},   {"<@+S>a<s48>b", true},
        {"<@+S>a<//x//>b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ShaderTest::Image got = drawnText(c.text, style);
        // Ends the test if a tag did change the size, since the pixel comparison below would then
        // say nothing about the joint.
        ASSERT_EQ(got.width, whole.width);
        ASSERT_EQ(got.height, whole.height);
        EXPECT_EQ(got.pixels != whole.pixels, c.split);
    }
}

}  // namespace

}  // namespace text_draw_test
