/*
 * Builds font collections by hand, runs them through the registry and checks which face each
 * family name ends up with, its order number, its hidden flag and the lines logged. Further tests
 * walk the fonts installed on the machine, so they need the DejaVu and Noto Sans CJK families.
 * Font metrics are compared with what fontTools reads from the same font file. The log handler and
 * the default family are process-wide state, so the tests that change them hold them for a limited
 * stretch and then hand them back.
 */
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Text.h"
#include "media/Direct2DService.h"
#include "media/FontManager.h"
#include "media/resource/FontFace.h"
#include "platform/text/FontCollection.h"

#include "StyleSettings.h"
#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

namespace {

// A namespace-scope initializer runs before main, so the environment is registered before the
// tests start. GoogleTest takes ownership of the pointer, so it must not be deleted here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

using Platform::Text::FontCollection;
using Platform::Text::FontFaceRecord;
using Platform::Text::FontFamilyRecord;
using Platform::Text::FontStyle;
using Platform::Text::LocalizedNames;

// Left empty, the win32 names make the registry fall back to the names of the family the face sits
// in. A face given its own names is registered under those instead, as "Alpha Light" is below.
FontFaceRecord face(const char* tag, std::int32_t weight, FontStyle style, LocalizedNames win32 = {})
{
    FontFaceRecord record;
    record.file = tag;  // identifies the face in the checks
    record.weight = weight;
    record.style = style;
    record.win32FamilyNames = std::move(win32);
    return record;
}

// Turns a registry entry back into the tag that face() stored as the file path, so a check can
// name the face it expects.
std::string tagOf(const Media::FontDefine& define)
{
    return define.font->getFace().file.string();
}

// Captures the info and warning lines of the registry.
class LogLines {
public:
    LogLines()
    {
        // The handler is one process-wide slot and captures this object's address, so two captures
        // cannot be active together and the object must not move while installed. Types are told
        // apart by address, not by content.
        System::Log::handler = [this](const System::Log::Type* type, const char*, const char* message) {
            if (type == &System::Log::INFO || type == &System::Log::WARN) {
                lines.emplace_back(message);
            }
        };
    }
    // Goes back to the discarding handler, not to whatever was set before; without this the slot
    // would keep a pointer to a dead object. Tests declare the capture before the manager, so it
    // is destroyed later and still receives lines logged while the manager goes away.
    ~LogLines() { System::Log::handler = System::Log::discardLine; }
    std::vector<std::string> lines;
};

// Wraps the records in a shared, const collection, the form registerFont takes. The faces in it
// name no real font files, so these tests depend on the records alone.
std::shared_ptr<const FontCollection> collectionOf(std::vector<FontFamilyRecord> families)
{
    auto collection = std::make_shared<FontCollection>();
    collection->families = std::move(families);
    return collection;
}

TEST(FontManager, RegularFaceWinsInEveryOrder)
{
    const LocalizedNames alpha = {{L"en-US", L"Alpha"}};
    std::vector<FontFaceRecord> faces = {face("regular", 400, FontStyle::Normal, alpha),
                                         face("bold", 700, FontStyle::Normal, alpha),
                                         face("italic", 400, FontStyle::Italic, alpha)};
    // next_permutation visits all orders only when it starts from the sorted one, here bold,
    // italic, regular. Sorting and stepping must use the same comparison, or the loop would end
    // early and skip some of the six orders.
    std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
    do {
        Media::FontManager manager;
        manager.registerFont(collectionOf({FontFamilyRecord{alpha, faces}}), L"en-US");
        ASSERT_EQ(manager.fonts.size(), 1u);
        EXPECT_EQ(tagOf(manager.fonts.at(L"Alpha")), "regular");
        // Each of the three faces advances the counter by one, and a replacement takes one more.
        // Bold, italic, regular therefore ends at 4: italic does not replace bold, and regular
        // replaces it once. With regular first nothing is replaced and the counter stays at 3.
        EXPECT_EQ(manager.counter, 3 + (faces[0].file == "regular" ? 0 : 1));
    } while (std::next_permutation(faces.begin(), faces.end(),
                                   [](const auto& a, const auto& b) { return a.file < b.file; }));
}

TEST(FontManager, WithoutRegularFaceTheFirstMetStays)
{
    const LocalizedNames beta = {{L"en-US", L"Beta"}};
    // Neither face is a regular one, so the result depends on the order alone. Running both orders
    // shows that the choice does not lean on weight: light stays when it comes first, and so does
    // bold.
    for (const bool lightFirst : {true, false}) {
        std::vector<FontFaceRecord> faces = {face("light", 300, FontStyle::Normal, beta),
                                             face("bold", 700, FontStyle::Normal, beta)};
        if (!lightFirst) {
            std::swap(faces[0], faces[1]);
        }
        Media::FontManager manager;
        manager.registerFont(collectionOf({FontFamilyRecord{beta, faces}}), L"en-US");
        EXPECT_EQ(tagOf(manager.fonts.at(L"Beta")), lightFirst ? "light" : "bold");
        EXPECT_EQ(manager.fonts.at(L"Beta").order, 0);
    }
}

TEST(FontManager, ReplacementLeavesAGapAndLogsOnce)
{
    const LocalizedNames alpha = {{L"en-US", L"Alpha"}};
    LogLines log;
    Media::FontManager manager;
    // Bold and regular carry no win32 names and compete for the family name Alpha, while light has
    // a name of its own and gets a separate entry.
    manager.registerFont(collectionOf({FontFamilyRecord{alpha,
                                                        {face("bold", 700, FontStyle::Normal),
                                                         face("regular", 400, FontStyle::Normal),
                                                         face("light", 300, FontStyle::Normal, {{L"en-US", L"Alpha Light"}})}}}),
                         L"en-US");
    // Bold takes order 0 and the counter goes to 1. Regular replaces it with order 2, leaving 1
    // unused, and Alpha Light follows with 3, so the counter ends at 4. The log still names Alpha
    // once, after the winner is settled.
    EXPECT_EQ(manager.fonts.at(L"Alpha").order, 2);
    EXPECT_EQ(manager.fonts.at(L"Alpha Light").order, 3);
    EXPECT_EQ(manager.counter, 4);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"register font [Alpha]*", "register font [Alpha Light]*"}));
}

TEST(FontManager, NonEnglishLocaleUsesLocalNamesAndHidesTheOthers)
{
    const LocalizedNames gamma = {{L"en-US", L"Gamma"}, {L"ja-JP", L"ガンマ"}};
    const LocalizedNames delta = {{L"en-US", L"Delta"}};
    const std::vector<FontFamilyRecord> families = {FontFamilyRecord{gamma, {face("g", 400, FontStyle::Normal, gamma)}},
                                                    FontFamilyRecord{delta, {face("d", 400, FontStyle::Normal)}}};
    // The two families are registered in both orders, because the hidden flag has to follow from
    // the names of a family and not from which family was met first.
    for (const bool reversed : {false, true}) {
        auto order = families;
        if (reversed) {
            std::reverse(order.begin(), order.end());
        }
        LogLines log;
        Media::FontManager manager;
        manager.registerFont(collectionOf(order), L"ja-JP");
        ASSERT_EQ(manager.fonts.count(L"ガンマ"), 1u);
        ASSERT_EQ(manager.fonts.count(L"Delta"), 1u);
        EXPECT_EQ(manager.fonts.at(L"ガンマ").hide, 0);
        // Delta has no Japanese name, so under ja-JP it is registered by its English name and
        // hidden. Its log line ends in a space where a visible entry has an asterisk, which is why
        // the searched text below keeps that trailing blank.
        EXPECT_EQ(manager.fonts.at(L"Delta").hide, 1);
        EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "register font [Delta] "), log.lines.end());
        EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "register font [ガンマ]*"), log.lines.end());
    }
}

TEST(FontManager, FaceWithoutUsableNameEndsItsFamily)
{
    const LocalizedNames eps = {{L"en-US", L"Epsilon"}};
    LogLines log;
    Media::FontManager manager;
    // Face "a" has win32 names, but none for en-US or a fallback to it, so registration of Epsilon
    // stops there. Face "b" could have used the family name and is still not reached. The failure
    // ends one family, not the walk: Zeta is registered afterwards.
    manager.registerFont(collectionOf({FontFamilyRecord{eps,
                                                        {face("a", 400, FontStyle::Normal, {{L"de-DE", L"Nur Deutsch"}}),
                                                         face("b", 700, FontStyle::Normal)}},
                                       FontFamilyRecord{{{L"en-US", L"Zeta"}}, {face("z", 400, FontStyle::Normal)}}}),
                         L"en-US");
    EXPECT_EQ(manager.fonts.count(L"Epsilon"), 0u);
    EXPECT_EQ(manager.fonts.count(L"Zeta"), 1u);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "register font failed family=Epsilon"), log.lines.end());
}

TEST(FontManager, BoldAndItalicTakeTheNearestFace)
{
    const LocalizedNames alpha = {{L"en-US", L"Alpha"}};
    const LocalizedNames heavy = {{L"en-US", L"Heavy"}};
    Media::FontManager manager;
    manager.registerFont(collectionOf({FontFamilyRecord{alpha,
                                                        {face("regular", 400, FontStyle::Normal),
                                                         face("semibold", 600, FontStyle::Normal),
                                                         face("bold", 700, FontStyle::Normal),
                                                         face("italic", 400, FontStyle::Italic),
                                                         face("bolditalic", 700, FontStyle::Italic)}},
                                       FontFamilyRecord{heavy,
                                                        {face("black", 900, FontStyle::Normal),
                                                         face("extra", 950, FontStyle::Normal)}}}),
                         L"en-US");
    EXPECT_EQ(manager.getFont(L"Alpha", false, false)->getFace().file, "regular");
    // Bold asks for the weight of the registered face plus 200, not for a fixed 700: 400 + 200 =
    // 600 finds the semibold. With italic as well, 600 lies 100 away from the 700 italic and 200
    // away from the 400 one, so "bolditalic" is taken.
    EXPECT_EQ(manager.getFont(L"Alpha", true, false)->getFace().file, "semibold");
    EXPECT_EQ(manager.getFont(L"Alpha", false, true)->getFace().file, "italic");
    EXPECT_EQ(manager.getFont(L"Alpha", true, true)->getFace().file, "bolditalic");
    // 900 + 200 is held at 999.
    EXPECT_EQ(manager.getFont(L"Heavy", true, false)->getFace().file, "extra");
}

TEST(FontManager, UnknownNamesFallBackToTheDefaultFamily)
{
    // Nothing is registered in this manager, so each name is unknown to it and the answers come
    // from the default family. That setting is global and is read at the call, which lets the test
    // change it between two requests on the same manager.
    Media::FontManager manager;
    const std::wstring saved = Setting::Metric::defaultFamily;
    Setting::Metric::defaultFamily = L"DejaVu Serif";
    const auto serif = manager.getFont(L"No Such Font", false, false);
    ASSERT_TRUE(serif);
    EXPECT_EQ(serif->getFace().toolkitFamily, L"DejaVu Serif");
    EXPECT_EQ(serif->getFace().weight, 400);
    // An empty name takes the same fallback path. The bold request lands on the 700 face of the
    // default family.
    EXPECT_EQ(manager.getFont(L"", true, false)->getFace().weight, 700);

    Setting::Metric::defaultFamily = L"Not Installed Family";
    const auto noto = manager.getFont(L"No Such Font", false, false);
    // Here the default family is missing too, and a last built-in choice has to answer. The name
    // lookup may return null; the empty string then makes the comparison fail instead of
    // dereferencing null.
    EXPECT_EQ(Platform::Text::findLocaleName(noto->getFamily().names, L"en-US") != nullptr
                  ? *Platform::Text::findLocaleName(noto->getFamily().names, L"en-US")
                  : std::wstring(),
              L"Noto Sans CJK JP");
    Setting::Metric::defaultFamily = saved;
}

TEST(FontManager, RealWalkOverInstalledFonts)
{
    Media::FontManager manager;
    // Registers what is really installed, under a Japanese locale. Families with several weights
    // and styles must still settle on an upright face of weight 400, and DejaVu Sans Condensed
    // must get an entry apart from DejaVu Sans.
    manager.registerFont(Platform::Text::getSystemFontCollection(), L"ja-JP");
    for (const wchar_t* name : {L"DejaVu Sans", L"DejaVu Sans Mono", L"DejaVu Sans Condensed", L"Noto Sans CJK JP"}) {
        ASSERT_EQ(manager.fonts.count(name), 1u) << System::wideToUtf8(name);
        const auto& chosen = manager.fonts.at(name).font->getFace();
        EXPECT_EQ(chosen.weight, 400) << System::wideToUtf8(name);
        EXPECT_EQ(chosen.style, FontStyle::Normal) << System::wideToUtf8(name);
    }
    EXPECT_EQ(manager.fonts.at(L"DejaVu Sans Condensed").font->getFace().stretch, 4);
    const auto byName = manager.getFontDefineListByName();
    ASSERT_EQ(byName.size(), manager.fonts.size());
    // Comparing neighbours is enough to prove the whole list sorted. Starting at 1 keeps i - 1
    // valid, and equal neighbours are accepted.
    for (std::size_t i = 1; i < byName.size(); ++i) {
        EXPECT_LE(System::compareStringNatural(byName[i - 1]->name, byName[i]->name), 0);
    }
    const auto byOrder = manager.getFontDefineList();
    for (std::size_t i = 1; i < byOrder.size(); ++i) {
        EXPECT_LE(byOrder[i - 1]->order, byOrder[i]->order);
    }
}

TEST(FontManager, EntriesSaveTheirMenuSections)
{
    // The settings are declared outside the inner block so that the store outlives the manager.
    // The sections are looked up once the manager is gone, since the label is set after
    // registration and has to be in the saved values.
    TestSupport::StyleSettings settings;
    {
        Media::FontManager manager;
        manager.registerFont(collectionOf({FontFamilyRecord{{{L"en-US", L"Alpha"}}, {face("r", 400, FontStyle::Normal)}}}),
                             L"en-US");
        manager.fonts.at(L"Alpha").label = L"Sans\\Latin";
    }
    System::IniFile* store = Setting::getUserSettingStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->hasSection("Font.Alpha"));
    // The C++ literal stands for a single backslash, and the value read back has to hold that same
    // single backslash.
    EXPECT_EQ(store->getValue("Font.Alpha", "label").text, "Sans\\Latin");
    EXPECT_EQ(store->getValue("Font.Alpha", "order").text, "0");
    EXPECT_EQ(store->getValue("Font.Alpha", "hide").text, "0");
}

TEST(Direct2DService, StartUpRegistersAndExitSavesTheFonts)
{
    TestSupport::StyleSettings settings;
    LogLines log;
    {
        // Creating the singleton registers the installed fonts, and leaving the block destroys it,
        // which saves their sections. Settings and log capture are declared first, so both are
        // still alive during that shutdown.
        System::Singleton<Media::Direct2DService> direct2D;
        ASSERT_GT(direct2D.getInstance()->fontManager.fonts.size(), 3u);
        EXPECT_EQ(direct2D.getInstance()->fontManager.fonts.count(L"DejaVu Sans"), 1u);
    }
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "register font [DejaVu Sans]*"), log.lines.end());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "register font [Noto Sans CJK JP]*"), log.lines.end());
    System::IniFile* store = Setting::getUserSettingStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->hasSection("Font.DejaVu Sans"));
    EXPECT_TRUE(store->hasSection("Font.Noto Sans CJK JP"));
}

// The oracle reads the tables with fontTools, applying the same choice of metrics.
std::vector<int> fontToolsMetrics(const std::string& file, int index)
{
    // The index selects one font inside a collection file. Bit 0x80 of fsSelection asks for the
    // typographic metrics and has a meaning from OS/2 version 4 on, hence the version test.
    // sTypoDescender is negative below the baseline and is negated, while usWinDescent is already
    // positive.
    const std::string command = "/usr/bin/python3 -c \"from fontTools.ttLib import TTFont\n"
                                "f = TTFont('" + file + "', fontNumber=" + std::to_string(index) + ")\n"
                                "o = f['OS/2']\n"
                                "typo = o.version >= 4 and (o.fsSelection & 0x80)\n"
                                "a, d, g = (o.sTypoAscender, -o.sTypoDescender, o.sTypoLineGap) if typo else "
                                "(o.usWinAscent, o.usWinDescent, f['hhea'].lineGap)\n"
                                "print(f['head'].unitsPerEm, a, d, g, o.yStrikeoutPosition, o.yStrikeoutSize)\"";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<int> values;
    if (!pipe) {
        return values;
    }
    int v = 0;
    // Stops at the first thing that is not a number. If the script fails, nothing arrives on its
    // standard output and the result is empty, which the caller catches by asking for exactly six
    // values.
    while (std::fscanf(pipe, "%d", &v) == 1) {
        values.push_back(v);
    }
    pclose(pipe);
    return values;
}

TEST(FontFace, MetricsMatchTheFontTables)
{
    struct Case {
        const wchar_t* family;
        bool vertical;
    };
    // The third case repeats the first family with vertical text, so the same tables are read
    // while baseline and line height must follow the vertical rule.
    for (const Case& c : {Case{L"DejaVu Sans", false}, Case{L"Noto Sans CJK JP", false}, Case{L"DejaVu Sans", true}}) {
        Resource::FontFace fontFace;
        Media::FontManager manager;
        manager.registerFont(Platform::Text::getSystemFontCollection(), L"en-US");
        const auto font = manager.getFont(c.family, false, false);
        ASSERT_TRUE(font);
        const auto expected = fontToolsMetrics(font->getFace().file.string(), font->getFace().index);
        ASSERT_EQ(expected.size(), 6u);
        Platform::Text::FontFaceMetrics metrics;
        ASSERT_TRUE(Platform::Text::readFontFaceMetrics(font->getFace().file, font->getFace().index, metrics));
        EXPECT_EQ(metrics.designUnitsPerEm, expected[0]);
        EXPECT_EQ(metrics.ascent, expected[1]);
        EXPECT_EQ(metrics.descent, expected[2]);
        EXPECT_EQ(metrics.lineGap, expected[3]);
        EXPECT_EQ(metrics.strikethroughPosition, expected[4]);
        EXPECT_EQ(metrics.strikethroughThickness, expected[5]);

        // Without the service every name is an unknown one, so set the default family to the one wanted.
        const std::wstring saved = Setting::Metric::defaultFamily;
        Setting::Metric::defaultFamily = c.family;
        fontFace.setFont(c.family, 40.0f, false, false, true, c.vertical);
        Setting::Metric::defaultFamily = saved;
        // Table values are in design units and are scaled by size over units per em. With 2048
        // units, for example, 40 / 2048 is about 0.0195, so an ascent of 1900 units would become
        // about 37.1.
        const float scale = 40.0f / static_cast<float>(expected[0]);
        EXPECT_FLOAT_EQ(fontFace.scale, scale);
        if (c.vertical) {
            // Vertical text ignores ascent, descent and line gap: the baseline runs through the
            // middle of the em, 40 / 2 = 20, and a line is as high as the font size. The
            // strikethrough values are scaled alike in both directions.
            EXPECT_FLOAT_EQ(fontFace.baseline, 20.0f);
            EXPECT_FLOAT_EQ(fontFace.lineHeight, 40.0f);
        } else {
            EXPECT_FLOAT_EQ(fontFace.baseline, expected[1] * scale);
            EXPECT_FLOAT_EQ(fontFace.lineHeight, (expected[1] + expected[2] + expected[3]) * scale);
        }
        EXPECT_FLOAT_EQ(fontFace.strikethroughThickness, expected[5] * scale);
        EXPECT_FLOAT_EQ(fontFace.strikethroughPosition, expected[4] * scale);
    }
}

}  // namespace
