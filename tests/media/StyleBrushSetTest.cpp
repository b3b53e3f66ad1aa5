/*
 * Checks the table of style brushes, the colours its brushes take from the style settings, and
 * when those brushes are made. Tests walk StyleBrushSet::entries(), whose entries point to either
 * a solid or a gradient holder in a set; createAt makes the brush behind an entry and madeAt only
 * looks whether it is there. Expected colours come from a small parser kept apart from the
 * program's reader, with expectedStops applying the rule for each kind. A StyleSettings object has
 * to be alive whenever a brush is made, so the fixtures hold one as a member.
 */
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleBrush.h"
#include "media/resource/StyleBrushSet.h"
#include "platform/draw/Surface.h"

#include "StyleSettings.h"
#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace style_brush_set_test {

namespace {

// Registered during static initialisation, before the tests run. Google Test takes ownership of
// the environment and deletes it, so nothing here may do so.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

using Resource::StyleBrushKind;
using Resource::StyleBrushSet;
using Platform::Draw::Color;
using Platform::Draw::LinearGradientBrush;
using Platform::Draw::SolidColorBrush;

// Straight 8-bit channels.
struct Rgba {
    int r, g, b, a;
};

// Reads RRGGBB or RRGGBBAA; without the last pair alpha is 255. "fedcba80" gives 254, 220, 186,
// 128. Text that is too short or does not start with a hex digit where a pair is expected makes
// substr or stoi throw.
Rgba parseHex(const std::string& text)
{
    const auto byte = [&](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16); };
    return Rgba{byte(0), byte(2), byte(4), text.size() == 8 ? byte(6) : 255};
}

Rgba toRgba(const Color& c)
{
    // Adding 0.5 before the cast rounds to the nearest level for values from 0 to 1: 0.5 gives
    // 128.
    const auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return Rgba{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

void expectColor(const Color& actual, const Rgba& expected, const std::string& what)
{
    const Rgba got = toRgba(actual);
    EXPECT_EQ(got.r, expected.r) << what;
    EXPECT_EQ(got.g, expected.g) << what;
    EXPECT_EQ(got.b, expected.b) << what;
    EXPECT_EQ(got.a, expected.a) << what;
}

// The "Color" section of a style file, read here without the program's ini reader.
std::map<std::string, std::vector<Rgba>> readColorSection(const std::string& text)
{
    std::map<std::string, std::vector<Rgba>> colors;
    std::istringstream in(text);
    std::string line;
    bool inColor = false;
    while (std::getline(in, line)) {
        // The style text can have CRLF line ends, and shippedStyle opens its file in binary mode,
        // so the carriage return has to go before the header comparison and the hex parsing.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            // Any other section header switches collection off again, so an equal key in another
            // section cannot replace a colour.
            inColor = line == "[Color]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inColor || equals == std::string::npos) {
            continue;
        }
        std::vector<Rgba> list;
        std::istringstream values(line.substr(equals + 1));
        std::string piece;
        while (std::getline(values, piece, ',')) {
            list.push_back(parseHex(piece));
        }
        // A key that appears twice keeps its last list. Spaces around keys and values are not
        // trimmed.
        colors[line.substr(0, equals)] = list;
    }
    return colors;
}

// Looks below QV_SOURCE_DIR, or below the working directory if that is not set. A file that cannot
// be opened gives an empty string, which shows up later as a missing key in the fill test.
std::string shippedStyle()
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/data/style.conf", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The two stop colours the style rule gives an entry (equal for solid brushes).
std::pair<Rgba, Rgba> expectedStops(const StyleBrushSet::Entry& entry, const std::vector<Rgba>& list)
{
    // The list must hold at least one colour: front and back need one, and size() - 1 would wrap
    // around on an empty list.
    switch (entry.kind) {
    case StyleBrushKind::Indexed: {
        // An index past the end falls back to the last colour, so a list of one colour serves
        // index 1 as well.
        const Rgba c = list[std::min(entry.index, list.size() - 1)];
        return {c, c};
    }
    case StyleBrushKind::HalfAlpha: {
        Rgba c = list.front();
        c.a = (c.a + 1) / 2;  // 255 * 0.5 rounds up, as the float conversion does
        return {c, c};
    }
    case StyleBrushKind::Gradient:
        return {list.front(), list.back()};
    case StyleBrushKind::Fade: {
        // Only alpha drops to zero. The colour channels stay those of the last list entry, so both
        // stops differ in alpha alone.
        Rgba clear = list.back();
        clear.a = 0;
        return {list.back(), clear};
    }
    default:
        return {list.front(), list.front()};
    }
}

// Several entries can share one key, such as the three made from ObjectVideo or Border with its
// half-alpha partner. The suffix tells them apart in the expected order and in failure messages.
std::string entryName(const StyleBrushSet::Entry& entry)
{
    switch (entry.kind) {
    case StyleBrushKind::Indexed:
        return std::string(entry.key) + "/" + std::to_string(entry.index);
    case StyleBrushKind::HalfAlpha:
        return std::string(entry.key) + "/half";
    case StyleBrushKind::Gradient:
        return std::string(entry.key) + "/gradient";
    case StyleBrushKind::Fade:
        return std::string(entry.key) + "/fade";
    default:
        return entry.key;
    }
}

// Goes through the pointer to member that the entry holds, so one table serves any set. The result
// is the common base pointer, which lets callers compare solid and gradient brushes alike.
Platform::Draw::Brush* createAt(StyleBrushSet& set, const StyleBrushSet::Entry& entry)
{
    if (entry.solid) {
        return (set.*entry.solid).createResource();
    }
    return (set.*entry.gradient).createResource();
}

// Reads the holder without making anything, so a null result means that the brush has not been
// made yet.
Platform::Draw::Brush* madeAt(const StyleBrushSet& set, const StyleBrushSet::Entry& entry)
{
    if (entry.solid) {
        return (set.*entry.solid).get();
    }
    return (set.*entry.gradient).get();
}

// Pins the order of the table by name. Another test in this file picks entries by index, so
// inserting or moving an entry here means checking those indices too.
TEST(StyleBrushSet, NinetyTwoBrushesInTheirOrder)
{
    const std::vector<std::string> expected = {
        "Background", "WindowBorder", "WindowSeparator", "Grouping", "GroupingHover", "GroupingSelect",
        "GroupingSeparator", "Border", "BorderFocus", "BorderSelect", "Border/half", "Footer", "FooterProgress/0",
        "FooterProgress/1", "TitleHeader", "Text", "TextDisable", "TextSelect", "ButtonBody", "ButtonBodyHover",
        "ButtonBodyPress", "ButtonBodyDisable", "ButtonBodySelect", "SliderCursor", "SliderThumbBody",
        "SliderThumbBodyFocus", "SliderThumbBorder", "TrackBarRange", "ZoomGauge", "ZoomGaugeHover", "ZoomGaugeOff",
        "ZoomGaugeOffHover", "Layer", "LayerHeader", "LayerHover", "LayerDisable", "LayerSelect", "LayerRange",
        "LayerRangeFrame", "ObjectVideo/gradient", "ObjectVideoSelect", "ObjectVideoFilter/gradient",
        "ObjectVideoFilterSelect", "ObjectVideoEffect/gradient", "ObjectVideoEffectSelect", "ObjectAudio/gradient",
        "ObjectAudioSelect", "ObjectAudioFilter/gradient", "ObjectAudioFilterSelect", "ObjectAudioEffect/gradient",
        "ObjectAudioEffectSelect", "ObjectControl/gradient", "ObjectControlSelect", "ObjectAudio/fade",
        "ObjectVideo/fade", "ClippingObject/fade", "ObjectTempBuffer/fade", "ClippingObjectMask", "ObjectHover",
        "ObjectSection", "ObjectWaveform/0", "ObjectWaveform/1", "FrameRangeSelect", "FrameRangeOutside",
        "FrameCursor", "FrameCursorWide", "PlayerCursor", "GuideLine", "GridLine", "Anchor", "AnchorLine", "AnchorIn",
        "AnchorOut", "AnchorSelect", "AnchorHover", "AnchorEdge", "HandleX", "HandleY", "HandleZ", "HandleXHover",
        "HandleYHover", "HandleZHover", "HandleX/half", "HandleY/half", "HandleZ/half", "OutsideDisplay",
        "LevelMeterRed/0", "LevelMeterRed/1", "LevelMeterYellow/0", "LevelMeterYellow/1", "LevelMeterGreen/0",
        "LevelMeterGreen/1",
    };
    std::vector<std::string> names;
    std::set<const void*> holders;
    int gradients = 0;
    StyleBrushSet set;
    for (const auto& entry : StyleBrushSet::entries()) {
        names.push_back(entryName(entry));
        const bool gradientKind = entry.kind == StyleBrushKind::Gradient || entry.kind == StyleBrushKind::Fade;
        // Exactly one holder, of the type its kind makes.
        EXPECT_NE(entry.solid == nullptr, entry.gradient == nullptr) << entry.key;
        EXPECT_EQ(entry.gradient != nullptr, gradientKind) << entry.key;
        gradients += entry.gradient ? 1 : 0;
        // Collects the address of each holder. Two entries that pointed to the same member would
        // leave the set smaller than kCount.
        holders.insert(entry.solid ? static_cast<const void*>(&(set.*entry.solid))
                                   : static_cast<const void*>(&(set.*entry.gradient)));
    }
    EXPECT_EQ(names, expected);
    // Seven gradients and four fades.
    EXPECT_EQ(gradients, 11);
    EXPECT_EQ(holders.size(), StyleBrushSet::kCount);
}

class StyleBrushFill : public ::testing::Test {
protected:
    // Four rows are enough: two for the black backdrop and two for the white one.
    void SetUp() override
    {
        window.createRenderTarget(nullptr);
        window.resize(kWidth, 4);
    }

    static constexpr int kWidth = 200;
    // Declared before the window so that the settings are there first and are destroyed last.
    TestSupport::StyleSettings settings;
    Media::RenderTargetWindow window;
    SolidColorBrush black{Color{0, 0, 0, 1}};
    SolidColorBrush white{Color{1, 1, 1, 1}};
};

// Rows 0-1 over black show the premultiplied colour, rows 2-3 over white pin its alpha.
TEST_F(StyleBrushFill, EveryBrushFillsWithItsStyleColourPremultiplied)
{
    // The expected colours come straight from the shipped file, so the settings of the fixture
    // must carry the same values.
    const auto colors = readColorSection(shippedStyle());
    for (const auto& entry : StyleBrushSet::entries()) {
        const std::string name = entryName(entry);
        // Ends the test at a missing key, since colors.at would throw for it on the next line.
        ASSERT_TRUE(colors.count(entry.key)) << name;
        const auto [left, right] = expectedStops(entry, colors.at(entry.key));
        {
            // The inner block closes the draw scope before getPixel reads the target.
            Media::RenderTarget::DrawScope scope(window);
            // Both backdrops are repainted for each entry; otherwise a translucent brush would
            // blend with the one before it.
            window.fillRectangle(0, 0, kWidth, 2, &black);
            window.fillRectangle(0, 2, kWidth, 4, &white);
            if (entry.solid) {
                const auto* brush = (window.brushes.*entry.solid).createResource();
                window.fillRectangle(0, 0, kWidth, 4, brush);
            } else {
                auto* brush = (window.brushes.*entry.gradient).createResource();
                window.fillRectHorizontalGradient(0, 0, kWidth, 4, brush);
            }
        }
        // The end pixels' centres lie half a pixel inside the gradient's ends.
        const int tolerance = entry.solid ? 1 : 2;
        // A solid brush has the same colour at both ends. A gradient is sampled 0.5 / 200 of the
        // way in, which can shift a channel by about 0.64 levels when it spans the full range,
        // hence the wider tolerance.
        for (const auto& [x, c] : {std::pair{0, left}, std::pair{kWidth - 1, right}}) {
            const std::uint32_t overBlack = window.target->getPixel(x, 0);
            const std::uint32_t overWhite = window.target->getPixel(x, 3);
            const int channels[3] = {c.r, c.g, c.b};
            for (int i = 0; i < 3; ++i) {
                // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
                const int shift = 16 - 8 * i;
                // Adding 127 rounds the division to nearest. Channel 128 with alpha 128 gives
                // 16511 / 255 = 64 over black, and 64 + 255 - 128 = 191 over white.
                const int premultiplied = (channels[i] * c.a + 127) / 255;
                EXPECT_NEAR(static_cast<int>((overBlack >> shift) & 0xFF), premultiplied, tolerance)
                    << name << " x=" << x << " channel " << i;
                EXPECT_NEAR(static_cast<int>((overWhite >> shift) & 0xFF), premultiplied + 255 - c.a, tolerance)
                    << name << " x=" << x << " channel " << i;
            }
        }
    }
}

class StyleBrushRules : public ::testing::Test {
protected:
    // The lists are chosen for their lengths: one colour, two, and three, with and without alpha.
    // The tests also read Background and ObjectControl, which are not set here, so StyleSettings
    // has to supply values for keys this text leaves out.
    TestSupport::StyleSettings settings{
        "[Color]\r\n"
        "FooterProgress=123456\r\n"
        "LevelMeterRed=ff0000,00ff00,0000ff\r\n"
        "ObjectVideo=abcdef\r\n"
        "ObjectAudio=fedcba80\r\n"
        "ClippingObject=ff000080,00ff0040\r\n"
        "Border=80808080\r\n"};
    StyleBrushSet set;
};

// Each row holds two colours to check. For a gradient they are its two stops; for solid brushes
// they are two related brushes, such as index 0 and index 1 of one key.
TEST_F(StyleBrushRules, ListsGiveTheirColoursByKind)
{
    struct Row {
        const char* what;
        Color color0, color1;
        Rgba expected0, expected1;
    };
    auto gradient = [&](StyleBrushSet::Gradient& holder) { return holder.createResource(); };
    // The colour is copied out of the brush, whereas the gradient helper returns the brush itself
    // so that both stops can be read.
    auto solid = [&](StyleBrushSet::Solid& holder) { return holder.createResource()->getColor(); };
    const std::vector<Row> rows = {
        // One colour serves colour 0 and colour 1.
        {"FooterProgress one colour", solid(set.footerProgress0), solid(set.footerProgress1),
         {0x12, 0x34, 0x56, 255}, {0x12, 0x34, 0x56, 255}},
        // A longer list gives colour 1 itself, not its last colour.
        {"LevelMeterRed three colours", solid(set.levelMeterRed0), solid(set.levelMeterRed1),
         {255, 0, 0, 255}, {0, 255, 0, 255}},
        // One colour is a flat gradient.
        {"ObjectVideo gradient", gradient(set.objectVideo)->getColor0(), gradient(set.objectVideo)->getColor1(),
         {0xab, 0xcd, 0xef, 255}, {0xab, 0xcd, 0xef, 255}},
        {"ObjectVideo fade", gradient(set.objectVideoFade)->getColor0(), gradient(set.objectVideoFade)->getColor1(),
         {0xab, 0xcd, 0xef, 255}, {0xab, 0xcd, 0xef, 0}},
        {"ObjectAudio fade", gradient(set.objectAudioFade)->getColor0(), gradient(set.objectAudioFade)->getColor1(),
         {0xfe, 0xdc, 0xba, 0x80}, {0xfe, 0xdc, 0xba, 0}},
        // A fade starts from the last colour of a list.
        {"ClippingObject fade", gradient(set.clippingObjectFade)->getColor0(),
         gradient(set.clippingObjectFade)->getColor1(), {0, 255, 0, 0x40}, {0, 255, 0, 0}},
        {"Border half alpha", solid(set.borderHalf), solid(set.border), {0x80, 0x80, 0x80, 0x40},
         {0x80, 0x80, 0x80, 0x80}},
        // The shipped two-colour gradient runs from the first to the last colour.
        {"ObjectControl gradient", gradient(set.objectControl)->getColor0(), gradient(set.objectControl)->getColor1(),
         {0x5c, 0x5c, 0x5c, 255}, {0x40, 0x40, 0x40, 255}},
    };
    // Half alpha works on the alpha from the list: 0x80 is 128, and half of it rounds to 64, the
    // 0x40 expected above.
    for (const auto& row : rows) {
        expectColor(row.color0, row.expected0, std::string(row.what) + " stop 0");
        expectColor(row.color1, row.expected1, std::string(row.what) + " stop 1");
    }
}

// The value is parsed when the brush is made, so the error appears at createResource and not when
// the setting changes. The failed attempt must leave the holder empty, so that the same holder can
// make its brush once the text is valid.
TEST_F(StyleBrushRules, BadValueRaisesAtFirstUseAndLeavesTheBrushToBeMadeLater)
{
    auto& settingService = *System::Singleton<Setting::SettingService>::getInstance();
    // Changes the text in the live settings service, which has to happen before the first
    // createResource for this brush.
    settingService.color.getValue("Background").text = "zz";
    try {
        set.background.createResource();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message has to name both the format problem and the key, so a user can find the bad
        // entry in the style file.
        const std::string text = e.what();
        EXPECT_NE(text.find("ini file parameter invalid format(RGB)"), std::string::npos) << text;
        EXPECT_NE(text.find("key=Background"), std::string::npos) << text;
    }
    // If a failed attempt left something in the holder, the next createResource could return that
    // instead of reading the new text.
    EXPECT_EQ(set.background.get(), nullptr);
    settingService.color.getValue("Background").text = "010203";
    expectColor(set.background.createResource()->getColor(), {1, 2, 3, 255}, "after the fix");
}

TEST_F(StyleBrushRules, BrushesAreMadeOnFirstUseOnce)
{
    // Sized once and never grown, because each wrapper below keeps a reference to its own element.
    std::vector<int> runs(StyleBrushSet::kCount, 0);
    for (std::size_t i = 0; i < StyleBrushSet::kCount; ++i) {
        const auto& entry = StyleBrushSet::entries()[i];
        EXPECT_EQ(madeAt(set, entry), nullptr) << entry.key;
        // Count each generator's runs around the set's own generator.
        if (entry.solid) {
            auto& holder = set.*entry.solid;
            // The capture copies the old generator before the assignment replaces it, so the
            // wrapper calls the original and not itself. The parameter is auto because solid and
            // gradient generators take different slot types.
            holder.generator = [inner = holder.generator, &count = runs[i]](auto slot) {
                ++count;
                inner(slot);
            };
        } else {
            auto& holder = set.*entry.gradient;
            holder.generator = [inner = holder.generator, &count = runs[i]](auto slot) {
                ++count;
                inner(slot);
            };
        }
    }
    // These are positions in entries(), two solid and two gradient, so both holder types are
    // covered.
    const std::set<std::size_t> used = {1, 11, 39, 53};  // WindowBorder, Footer, ObjectVideo, its fade
    for (std::size_t i : used) {
        const auto& entry = StyleBrushSet::entries()[i];
        Platform::Draw::Brush* first = createAt(set, entry);
        ASSERT_NE(first, nullptr) << entry.key;
        // The second call must return the same pointer; the run count below shows that it did not
        // generate the brush again.
        EXPECT_EQ(createAt(set, entry), first) << entry.key;
    }
    // Checks the whole table, not just the used entries: a brush that nobody asked for must show
    // no run and no object, so making one does not make its neighbours.
    for (std::size_t i = 0; i < StyleBrushSet::kCount; ++i) {
        const auto& entry = StyleBrushSet::entries()[i];
        EXPECT_EQ(runs[i], used.count(i) ? 1 : 0) << entryName(entry);
        EXPECT_EQ(madeAt(set, entry) != nullptr, used.count(i) == 1) << entryName(entry);
    }
}

// Brushes keep the colour they were made with. A changed setting is seen by holders that are still
// empty, in an old window as well as in a new one.
TEST_F(StyleBrushRules, LaterColourReachesOnlyBrushesNotYetMade)
{
    auto& settingService = *System::Singleton<Setting::SettingService>::getInstance();
    Media::RenderTargetWindow first;
    // These two are made before the settings change, while text is left unmade on purpose so that
    // the same window shows both behaviours.
    const auto* firstBackground = first.brushes.background.createResource();
    const auto* firstGradient = first.brushes.objectVideo.createResource();

    settingService.color.getValue("Background").text = "ff0000";
    settingService.color.getValue("Text").text = "00ff00";
    settingService.color.getValue("ObjectVideo").text = "0000ff";

    // The first window keeps what it made and reads the new colour for what it had not.
    EXPECT_EQ(first.brushes.background.createResource(), firstBackground);
    expectColor(firstBackground->getColor(), {0x20, 0x20, 0x20, 255}, "kept background");
    expectColor(firstGradient->getColor0(), {0xab, 0xcd, 0xef, 255}, "kept gradient");
    expectColor(first.brushes.text.createResource()->getColor(), {0, 255, 0, 255}, "text made later");

    // A window made now has its own brushes, of the new colours.
    Media::RenderTargetWindow second;
    const auto* secondBackground = second.brushes.background.createResource();
    // Both windows are alive here, so different addresses prove separate brushes and not a reused
    // allocation.
    EXPECT_NE(secondBackground, firstBackground);
    expectColor(secondBackground->getColor(), {255, 0, 0, 255}, "second window's background");
    expectColor(second.brushes.objectVideo.createResource()->getColor1(), {0, 0, 255, 255}, "second gradient");
}

// Only addresses are compared and no brush is made, which is why this test needs no style
// settings.
TEST(StyleBrushObjectKind, BodyAndSelectedBrushByKindAndControlFlag)
{
    StyleBrushSet set;
    struct Case {
        int kind;
        bool control;
        StyleBrushSet::Gradient* body;
        StyleBrushSet::Solid* select;
    };
    // The control flag moves kind 1 from the video pair to the control pair but leaves kind 2 on
    // audio, and kind 10 gives the control pair without it. Kinds 3, 6 and 9 share the video,
    // video filter and video effect pairs with kinds 1, 4 and 7.
    const std::vector<Case> cases = {
        {1, false, &set.objectVideo, &set.objectVideoSelect},
        {1, true, &set.objectControl, &set.objectControlSelect},
        {2, false, &set.objectAudio, &set.objectAudioSelect},
        {2, true, &set.objectAudio, &set.objectAudioSelect},
        {3, false, &set.objectVideo, &set.objectVideoSelect},
        {4, false, &set.objectVideoFilter, &set.objectVideoFilterSelect},
        {5, false, &set.objectAudioFilter, &set.objectAudioFilterSelect},
        {6, false, &set.objectVideoFilter, &set.objectVideoFilterSelect},
        {7, false, &set.objectVideoEffect, &set.objectVideoEffectSelect},
        {8, false, &set.objectAudioEffect, &set.objectAudioEffectSelect},
        {9, false, &set.objectVideoEffect, &set.objectVideoEffectSelect},
        {10, false, &set.objectControl, &set.objectControlSelect},
    };
    for (const auto& c : cases) {
        // The two lookups are separate functions, so each case checks that body and selected brush
        // stay in step. A failure prints the kind followed by the flag as 0 or 1.
        EXPECT_EQ(&Resource::getObjectGradientBrush(set, c.kind, c.control), c.body) << c.kind << c.control;
        EXPECT_EQ(&Resource::getObjectColorBrush(set, c.kind, c.control), c.select) << c.kind << c.control;
    }
}

TEST(StyleBrushMakers, MissingKeyOrNoSettingsRaise)
{
    // Must come before the settings are constructed, and relies on no other StyleSettings being
    // alive; the fixtures destroy theirs at the end of each test.
    EXPECT_THROW(Resource::ColorBrush::createFromStyle("Background"), std::runtime_error);
    TestSupport::StyleSettings settings;
    EXPECT_THROW(Resource::ColorBrush::createFromStyle("NoSuchKey"), std::runtime_error);
    EXPECT_THROW(Resource::GradientBrush::createFadeFromStyle("NoSuchKey", 0.0f), std::runtime_error);
    // The same key that failed at the start works now, which shows that the first error came from
    // the absent settings and not from the key.
    EXPECT_NE(Resource::ColorBrush::createFromStyle("Background"), nullptr);
}

}  // namespace

}  // namespace style_brush_set_test
