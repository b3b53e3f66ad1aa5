/*
 * Checks fonts and text layout through two layers: the Resource wrappers for formats, layouts and
 * font lists, and the Platform::Text classes beneath them. A wrapper is built from a callable that
 * fills a shared pointer slot, and get() reaches the object behind it. Trimming tests set a width
 * first and then read the size and the shown text, because both depend on it. Expected numbers
 * come from the font's own metrics or from an advance measured in the same test, so few pixel
 * values are fixed by hand.
 */
#include "core/Singleton.h"
#include "media/resource/FontList.h"
#include "media/resource/ResourceService.h"
#include "media/resource/TextFormat.h"
#include "media/resource/TextLayout.h"
#include "platform/text/FontCollection.h"
#include "platform/text/QtTextLayout.h"

#include "StyleSettings.h"
#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace text_layout_test {

namespace {

// Registered during static initialization, so the environment is in place before the tests run and
// its SetUp precedes the first of them. GoogleTest takes ownership and deletes the object; nothing
// here may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

// The fixed pitch lets the hit tests reckon positions from a single advance. The family must be
// installed, or the tests measure some other font.
const wchar_t* const kMono = L"DejaVu Sans Mono";

// The size is captured by value, since the callable may run after this function has returned.
Resource::TextFormat monoFormat(float size)
{
    return Resource::TextFormat([size](std::shared_ptr<Platform::Text::QtTextFormat>* slot) {
        *slot = Resource::TextFormat::create(kMono, size);
    });
}

TEST(TextFormat, HeightIsOneLinesAscentDescentAndGapMeasuredOnce)
{
    const auto collection = Platform::Text::getSystemFontCollection();
    const int family = collection->findFamilyName(kMono);
    ASSERT_GE(family, 0);
    const auto font = Platform::Text::getFirstMatchingFont(collection, family, 400, 5, Platform::Text::FontStyle::Normal);
    Platform::Text::FontFaceMetrics metrics;
    ASSERT_TRUE(Platform::Text::readFontFaceMetrics(font->getFace().file, font->getFace().index, metrics));
    // Design units are scaled by size over units per em: a sum of 2400 units with 2000 per em
    // would give 2400 * 20 / 2000 = 24.
    const float expected = (metrics.ascent + metrics.descent + metrics.lineGap) * 20.0f / metrics.designUnitsPerEm;

    auto format = monoFormat(20.0f);
    EXPECT_NEAR(format.getHeight(), expected, 0.05f);
    // The planted 7 comes back exactly, so a later getHeight answers from this field and doesn't
    // measure the font again.
    format.lineHeight = 7.0f;
    EXPECT_EQ(format.getHeight(), 7.0f);
}

TEST(TextLayout, TrimmedLayoutFitsItsWidthAndEndsWithTheSign)
{
    auto format = monoFormat(12.0f);
    struct Case {
        const wchar_t* text;
        std::int32_t width;
        bool trimmed;
    };
    const std::vector<Case> cases = {
        {L"abcdefghijklmnopqrstuvwxyz", 60, true},
        {L"abc", 60, false},
        {L"abcdefghijklmnopqrstuvwxyz\nab", 60, true},
    };
    for (const auto& c : cases) {
        Resource::TextLayout layout([&](std::shared_ptr<Platform::Text::QtTextLayout>* slot) {
            *slot = Resource::TextLayout::create(format, c.text, 0);
        });
        layout.setTrimming(c.width, format.getTrimmingSign());
        const auto size = layout.getSize();
        const std::wstring shown = layout.get()->getShownText();
        // Without a line break find returns npos and substr keeps the whole text, so one
        // expression serves all cases.
        const std::wstring firstLine = shown.substr(0, shown.find(L'\n'));
        if (c.trimmed) {
            EXPECT_LE(size.width, static_cast<float>(c.width) + 0.01f) << c.text;
            EXPECT_EQ(firstLine.back(), L'\u2026') << c.text;
            EXPECT_LT(firstLine.size(), std::wcslen(c.text));
        } else {
            EXPECT_EQ(shown, c.text);
        }
    }
    // Trimming works line by line: the second line is short enough for 60 and must come through
    // whole, without a sign of its own.
    Resource::TextLayout two([&](std::shared_ptr<Platform::Text::QtTextLayout>* slot) {
        *slot = Resource::TextLayout::create(format, L"abcdefghijklmnopqrstuvwxyz\nab", 0);
    });
    two.setTrimming(60, format.getTrimmingSign());
    EXPECT_EQ(two.get()->getShownText().substr(two.get()->getShownText().find(L'\n')), L"\nab");
}

// A name of 131,072 characters in a label 200 pixels wide: only what the width can show is
// laid out, and the label is what a short text of the same start gives.
TEST(TextLayout, ALongLineIsTrimmedAsFarAsItsWidthShows)
{
    auto format = monoFormat(12.0f);
    const std::wstring name(131072, L'長');
    // Length 0 makes create read up to the null, so the texts passed in must not contain one. The
    // width check is an EXPECT because ASSERT can't be used in a lambda that returns a value.
    const auto shownAt = [&](const std::wstring& text, std::int32_t width) {
        Resource::TextLayout layout([&](std::shared_ptr<Platform::Text::QtTextLayout>* slot) {
            *slot = Resource::TextLayout::create(format, text.c_str(), 0);
        });
        layout.setTrimming(width, format.getTrimmingSign());
        EXPECT_LE(layout.getSize().width, static_cast<float>(width) + 0.01f);
        return layout.get()->getShownText();
    };
    const std::wstring shown = shownAt(name, 200);
    // Fatal on failure, since back() on an empty string is undefined.
    ASSERT_GT(shown.size(), 5u);
    EXPECT_EQ(shown.back(), L'\u2026');
    // A hundred of these characters already overflow the width, so the rest of the name must make
    // no difference.
    EXPECT_EQ(shown, shownAt(name.substr(0, 100), 200));
    // Characters of no width: the line is cut all the same, and says so.
    const std::wstring marks = L"a" + std::wstring(5000, L'\u0301');
    const std::wstring cut = shownAt(marks, 60);
    EXPECT_EQ(cut.back(), L'\u2026');
    // The extra one is room for the sign after the characters that were kept.
    EXPECT_LE(cut.size(), Platform::Text::displayLength(60.0f) + 1);
}

TEST(TextLayout, DisplayedTextCutsEachLineToWhatItsWidthCanShow)
{
    // In these rows a line keeps at most its width plus two characters, a negative width counting
    // as zero: width 3 leaves five, width -5 leaves two. Line breaks are kept as they are and not
    // counted.
    const struct {
        std::wstring text;
        float width;
        std::wstring shown;
    } cases[] = {
        {L"abc", 10.0f, L"abc"},
        {std::wstring(20, L'x'), 3.0f, L"xxxxx"},
        {L"xxxxxxxx\r\nyy\nzzzzzzzz\r", 2.0f, L"xxxx\r\nyy\nzzzz\r"},
        {L"abcdef", -5.0f, L"ab"},
        {L"", 0.0f, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::Text::displayedText(c.text, c.width), c.shown) << c.width;
    }
}

TEST(TextLayout, NegativeTrimmingWidthIsZeroAndLengthZeroReadsToTheNull)
{
    auto format = monoFormat(12.0f);
    Resource::TextLayout layout([&](std::shared_ptr<Platform::Text::QtTextLayout>* slot) {
        *slot = Resource::TextLayout::create(format, L"abc\0def", 0);
    });
    layout.setTrimming(-5, format.getTrimmingSign());
    EXPECT_EQ(layout.get()->getMaxWidth(), 0.0f);
    // Not even the sign fits.
    EXPECT_EQ(layout.get()->getShownText(), L"");
    EXPECT_EQ(layout.getSize().width, 0.0f);
    // Trimming affects only what is shown; the stored text stays complete.
    EXPECT_EQ(layout.get()->getText(), L"abc");
    // The explicit length 5 reads past the embedded null. The expected string needs its length
    // too, or it would end at "abc".
    EXPECT_EQ(Resource::TextLayout::create(format, L"abc\0def", 5)->getText(), std::wstring(L"abc\0d", 5));
}

TEST(TextLayout, HitTestsCountProgramCharacters)
{
    auto format = monoFormat(20.0f);
    // U+1D400 lies outside the basic plane: one position here, two units inside the toolkit.
    const std::wstring text = L"ab\U0001D400cd\nxyz";
    // Positions are a 0, b 1, U+1D400 2, c 3, d 4, the newline 5, x 6, y 7 and z 8. This relies on
    // a wchar_t wide enough to hold U+1D400 in one element.
    Platform::Text::QtTextLayout layout(*format.get(), text, 1000.0f, 1000.0f);
    float x = 0;
    float y = 0;
    const auto a = layout.hitTestTextPosition(0, false, x, y);
    const auto b = layout.hitTestTextPosition(1, false, x, y);
    const float advance = b.left - a.left;
    EXPECT_GT(advance, 5.0f);
    const auto wide = layout.hitTestTextPosition(2, false, x, y);
    EXPECT_EQ(wide.textPosition, 2u);
    EXPECT_EQ(wide.length, 1u);
    EXPECT_GT(wide.width, 0.0f);
    const auto c = layout.hitTestTextPosition(3, false, x, y);
    EXPECT_NEAR(c.left, wide.left + wide.width, 0.01f);
    // Asking for the trailing side moves x to the right edge of the character, one advance past
    // its left.
    layout.hitTestTextPosition(3, true, x, y);
    EXPECT_NEAR(x, c.left + advance, 0.05f);

    bool trailing = false;
    bool inside = false;
    // A quarter of the way in lies on the leading side; three quarters, as in the next probe, on
    // the trailing side.
    const auto hitC = layout.hitTestPoint(c.left + advance * 0.25f, 5.0f, trailing, inside);
    EXPECT_EQ(hitC.textPosition, 3u);
    EXPECT_FALSE(trailing);
    EXPECT_TRUE(inside);
    const auto hitWide = layout.hitTestPoint(wide.left + wide.width * 0.75f, 5.0f, trailing, inside);
    EXPECT_EQ(hitWide.textPosition, 2u);
    EXPECT_TRUE(trailing);
    // Past the end of the first line: its last character, trailing side.
    const auto past = layout.hitTestPoint(900.0f, 5.0f, trailing, inside);
    EXPECT_EQ(past.textPosition, 4u);
    EXPECT_TRUE(trailing);
    EXPECT_FALSE(inside);
    // Second line.
    const auto line2 = layout.hitTestPoint(advance * 1.5f, wide.height * 1.5f, trailing, inside);
    EXPECT_EQ(line2.textPosition, 7u);
    EXPECT_NEAR(line2.top, wide.height, 0.01f);

    // Positions 3 to 7 are c, d, the newline, x and y, so the range splits into one box per line.
    // The origin (10, 100) is added to both.
    const auto ranges = layout.hitTestTextRange(3, 5, 10.0f, 100.0f);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].textPosition, 3u);
    EXPECT_NEAR(ranges[0].left, c.left + 10.0f, 0.01f);
    EXPECT_NEAR(ranges[0].width, 2 * advance, 0.05f);
    EXPECT_EQ(ranges[1].textPosition, 6u);
    EXPECT_EQ(ranges[1].length, 2u);
    EXPECT_NEAR(ranges[1].top, 100.0f + wide.height, 0.01f);
    EXPECT_NEAR(ranges[1].width, 2 * advance, 0.05f);
}

TEST(TextLayout, LineBreaksOfEveryKind)
{
    auto format = monoFormat(20.0f);
    const float line = format.getHeight();
    struct Case {
        const wchar_t* text;
        std::uint32_t lines;
        std::uint32_t position;  // a position on the last line
    };
    // Each position is the first on its last line, hence x is 0. "\r\n" is one break but two
    // positions, which puts c at 4 in the second case; a final newline opens an empty line, and
    // empty text still has one.
    for (const Case& c : {Case{L"ab\n", 2, 3}, Case{L"ab\r\ncd", 2, 4}, Case{L"a\rb\nc", 3, 4}, Case{L"", 1, 0}}) {
        Platform::Text::QtTextLayout layout(*format.get(), c.text, 1000.0f, 1000.0f);
        EXPECT_EQ(layout.getMetrics().lineCount, c.lines) << c.position;
        EXPECT_NEAR(layout.getMetrics().height, line * c.lines, 0.01f);
        float x = 0;
        float y = 0;
        layout.hitTestTextPosition(c.position, false, x, y);
        EXPECT_NEAR(y, line * (c.lines - 1), 0.01f);
        EXPECT_EQ(x, 0.0f);
    }
}

TEST(FontList, KeyedFormatsAndTheSmallControlFormat)
{
    TestSupport::StyleSettings settings(
        "[Font]\r\nDefaultFamily=DejaVu Serif\r\nControl=10,DejaVu Sans Mono\r\nEditControl=9\r\nLog=9,DejaVu Sans\r\n");
    Resource::FontList fonts;
    // EditControl names no family, so key 2 falls back to DefaultFamily with its own size 9.
    EXPECT_EQ(fonts[2].getName(), L"DejaVu Serif");
    EXPECT_EQ(fonts[2].get()->getFontSize(), 9.0f);
    EXPECT_EQ(fonts[9].getName(), L"DejaVu Sans");
    EXPECT_EQ(fonts[1].getName(), L"DejaVu Sans Mono");
    // Key 1 takes its family from Control, but its size is 8 and not the configured 10.
    EXPECT_FLOAT_EQ(fonts[1].get()->getFontSize(), 8.0f);
    // Only three keys were looked up, yet ten formats are held.
    EXPECT_EQ(fonts.formats.size(), 10u);
}

}  // namespace

}  // namespace text_layout_test
