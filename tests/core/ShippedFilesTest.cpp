/*
 * Checks the shipped configuration files by reading them through the program's own INI parser and
 * testing what the values mean, not just that they exist. The fixture loads system.conf,
 * style.conf and effect.conf afresh from the source tree before each test, so the tests pass no
 * state to one another through it. Most tests fetch a section and then parse its keys as numbers,
 * colours, ratios, matrices or templates. The last two reach further: one asks fontconfig about
 * the default font, and the other starts the setting service on the copies beside the test
 * programs, putting back the overrides it sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"

namespace {

namespace fs = std::filesystem;
using Matrix = std::array<double, 9>;

// Resolves against QV_SOURCE_DIR, or against the working directory when that is unset, which gives
// "./data/system.conf" for "system.conf".
fs::path dataFile(const char* name)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    return fs::path(source ? source : ".") / "data" / name;
}

class ShippedFilesTest : public testing::Test {
protected:
    // A failed ASSERT here returns before any file is loaded, and GoogleTest then skips the test
    // body, so a missing file shows up by name instead of as a series of wrong values.
    void SetUp() override
    {
        for (const char* name : {"system.conf", "style.conf", "effect.conf"}) {
            ASSERT_TRUE(fs::exists(dataFile(name))) << name;
        }
        system.loadFile(dataFile("system.conf").wstring());
        style.loadFile(dataFile("style.conf").wstring());
        effect.loadFile(dataFile("effect.conf").wstring());
    }

    System::IniFile system, style, effect;
};

TEST_F(ShippedFilesTest, FilesAreUtf8WithoutByteOrderMark)
{
    for (const char* name : {"system.conf", "style.conf", "effect.conf"}) {
        std::ifstream in(dataFile(name), std::ios::binary);
        // Zeroed first, so a file shorter than three bytes leaves zeros behind and cannot look
        // like a mark.
        char head[3] = {};
        in.read(head, 3);
        // Both sides are plain char, so the comparison holds whether or not char is signed on the
        // platform.
        EXPECT_FALSE(head[0] == '\xEF' && head[1] == '\xBB' && head[2] == '\xBF') << name;
    }
}

TEST_F(ShippedFilesTest, SystemConfigKeys)
{
    auto config = system.getSection("Config");
    EXPECT_EQ(config.getValue("PixelFormat").toInt(10), 10);
    EXPECT_EQ(config.getValue("MaskFormat").toInt(65), 65);
    EXPECT_EQ(config.getValue("ShadowBufferSize").toInt(), 1024);
    // The product is 16588800, well inside the range of int.
    EXPECT_EQ(config.getValue("TemporaryImageCacheSize").toInt(), 8 * 1920 * 1080);
    EXPECT_EQ(config.getValue("IniFileCacheSize").toInt(65536), 65536);
    EXPECT_EQ(config.getValue("MainThreadPriority").toInt(0), 0);
    EXPECT_EQ(config.getValue("WorkerThreadPriority").toInt(0), 0);

    std::vector<int> speeds;
    for (const auto& piece : config.getValue("PreviewSpeed").split(",")) {
        speeds.push_back(piece.toInt(100));
    }
    // The list may grow or be reordered freely; it has to keep at least three speeds, with 100
    // among them.
    EXPECT_GE(speeds.size(), 3u);
    EXPECT_NE(std::find(speeds.begin(), speeds.end(), 100), speeds.end());
    std::vector<int> zooms;
    for (const auto& piece : config.getValue("PreviewZoom").split(",")) {
        zooms.push_back(piece.toInt(-1));
    }
    EXPECT_NE(std::find(zooms.begin(), zooms.end(), 0), zooms.end());  // the "WindowSize" entry
    EXPECT_NE(std::find(zooms.begin(), zooms.end(), 100), zooms.end());
}

TEST_F(ShippedFilesTest, FrameRatePresetsMatchTheirKeys)
{
    // Each key is the rate as shown and each value is the exact rate, either a whole number or a
    // ratio written "rate/scale".
    const auto section = system.getSection("FrameRate");
    std::set<std::string> keys;
    for (const auto& [key, value] : section.map()) {
        keys.insert(key);
        System::IniFile::VALUE keyValue;
        keyValue.text = key;
        const auto parts = value.split("/");
        const int rate = parts[0].toInt();
        // A value without a slash has scale 1, so "24" would mean 24/1.
        const int scale = parts.size() > 1 ? parts[1].toInt() : 1;
        // The cast keeps the fraction: 24000/1001 is 23.97602, within 0.0005 of "23.976", while
        // integer division would give 23.
        EXPECT_NEAR(keyValue.toDouble(), static_cast<double>(rate) / scale, 0.0005) << key;
    }
    // The loop above checks just the keys it finds, so a preset that has been removed is caught
    // here.
    for (const char* key : {"23.976", "24", "25", "29.97", "30", "50", "59.94", "60"}) {
        EXPECT_TRUE(keys.count(key)) << key;
    }
    // Compared as text because the tolerance above would also accept another ratio, such as
    // 2997/125, which is 23.976.
    EXPECT_EQ(section.findValue("23.976").text, "24000/1001");
}

TEST_F(ShippedFilesTest, PunctuationKeysHaveNames)
{
    // Entries are keyed by the decimal text of the code, so 186 is looked up as "186".
    const auto section = system.getSection("KeyCode");
    for (int code : {186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222}) {
        EXPECT_FALSE(section.findValue(std::to_string(code)).toString(L"").empty()) << code;
    }
}

// Name, threshold and the nine coefficients, as the YUV tables read them.
std::vector<std::pair<std::string, Matrix>> colorSpaces(System::IniFile& ini, const char* name)
{
    std::vector<std::pair<std::string, Matrix>> spaces;
    auto section = ini.getSection(name);
    // Entries are numbered from "0" without gaps; the first missing number ends the list, so an
    // entry placed after a gap is not read. The count check comes before the lookup.
    for (int i = 0; i < 100 && section.map().count(std::to_string(i)); ++i) {
        const auto fields = section.getValue(std::to_string(i)).split(",");
        EXPECT_EQ(fields.size(), 11u);
        // EXPECT_EQ does not stop the function, so this break is what keeps fields[2 + k] in
        // bounds. With 11 fields the highest index used is 2 + 8 = 10.
        if (fields.size() != 11) {
            break;
        }
        Matrix m{};
        for (int k = 0; k < 9; ++k) {
            // Fields 0 and 1 are the name and the threshold, so the coefficients start at field 2,
            // stored row by row.
            m[k] = fields[2 + k].toDouble();
        }
        // Joins name and threshold into one label, such as "BT.709@720", so that a single
        // comparison covers both.
        spaces.push_back({fields[0].text + "@" + std::to_string(fields[1].toInt()), m});
    }
    return spaces;
}

// Multiplies each YUV-to-RGB matrix by its RGB-to-YUV partner and expects the identity within
// 1e-4, which leaves room for rounded coefficients. Changing a coefficient in one table therefore
// means changing the other table too.
TEST_F(ShippedFilesTest, ColourSpacesInvertEachOther)
{
    const auto toRgb = colorSpaces(system, "YUV2RGB");
    const auto toYuv = colorSpaces(system, "RGB2YUV");
    // These two must be fatal, since the code below indexes both lists at 0 and 1.
    ASSERT_EQ(toRgb.size(), 2u);
    ASSERT_EQ(toYuv.size(), 2u);
    EXPECT_EQ(toRgb[0].first, "BT.601@0");
    EXPECT_EQ(toRgb[1].first, "BT.709@720");
    for (std::size_t s = 0; s < 2; ++s) {
        // The tables are paired by position, so both sections have to list the colour spaces in
        // the same order.
        EXPECT_EQ(toRgb[s].first, toYuv[s].first);
        const Matrix& a = toRgb[s].second;
        const Matrix& b = toYuv[s].second;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                double sum = 0.0;
                for (int k = 0; k < 3; ++k) {
                    // Row r of a times column c of b: for r = 1 and c = 2 this adds a[3]*b[2],
                    // a[4]*b[5] and a[5]*b[8].
                    sum += a[r * 3 + k] * b[k * 3 + c];
                }
                EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-4) << toRgb[s].first << " " << r << "," << c;
            }
        }
    }
}

TEST_F(ShippedFilesTest, StyleColours)
{
    auto color = style.getSection("Color");
    // Keys whose whole value is one colour; the lists further down hold several, separated by
    // commas.
    const char* single[] = {"Anchor", "AnchorEdge", "AnchorHover", "AnchorIn", "AnchorLine", "AnchorOut",
                            "AnchorSelect", "Background", "Border", "BorderFocus", "BorderSelect", "ButtonBody",
                            "ButtonBodyDisable", "ButtonBodyHover", "ButtonBodyPress", "ButtonBodySelect",
                            "CenterGroup", "ClippingObjectMask", "Footer", "FrameCursor", "FrameCursorWide",
                            "FrameRangeOutside", "FrameRangeSelect", "GridLine", "Grouping", "GroupingHover",
                            "GroupingSelect", "GroupingSeparator", "GuideLine", "HandleX", "HandleXHover", "HandleY",
                            "HandleYHover", "HandleZ", "HandleZHover", "Layer", "LayerDisable", "LayerHeader",
                            "LayerHover", "LayerRange", "LayerRangeFrame", "LayerSelect", "ObjectAudioEffectSelect",
                            "ObjectAudioFilterSelect", "ObjectAudioSelect", "ObjectControlSelect", "ObjectHover",
                            "ObjectSection", "ObjectVideoEffectSelect", "ObjectVideoFilterSelect", "ObjectVideoSelect",
                            "OutsideDisplay", "PlayerCursor", "SliderCursor", "SliderThumbBody", "SliderThumbBodyFocus",
                            "SliderThumbBorder", "Text", "TextDisable", "TextSelect", "TitleHeader", "TrackBarRange",
                            "WindowBorder", "WindowSeparator", "ZoomGauge", "ZoomGaugeHover", "ZoomGaugeOff",
                            "ZoomGaugeOffHover", "LogVerbose", "LogInfo", "LogScript", "LogPlugin", "LogWarn",
                            "LogError"};
    for (const char* key : single) {
        // The parsed colour is dropped, because what matters is that the text parses. The key is
        // printed to show which entry failed.
        EXPECT_NO_THROW(color.getValue(key).toRGBA()) << key;
    }
    const char* lists[] = {"ObjectAudio",    "ObjectAudioEffect", "ObjectAudioFilter", "ObjectControl",
                           "ObjectVideo",    "ObjectVideoEffect", "ObjectVideoFilter", "ClippingObject",
                           "ObjectTempBuffer", "FooterProgress",  "LevelMeterGreen",   "LevelMeterRed",
                           "LevelMeterYellow", "ObjectWaveform"};
    for (const char* key : lists) {
        // Each piece is parsed by itself, so a list may have any number of colours, but one bad
        // piece fails its key.
        for (const auto& piece : color.getValue(key).split(",")) {
            EXPECT_NO_THROW(piece.toRGBA()) << key;
        }
    }
}

// Selected text in an edit box ("Text" over "TextSelect" over the box's "Background") reads at
// the contrast asked of ordinary text, 4.5 : 1.
TEST_F(ShippedFilesTest, SelectedTextStaysReadable)
{
    auto color = style.getSection("Color");
    const Media::ColorF text = color.getValue("Text").toRGBA();
    const Media::ColorF select = color.getValue("TextSelect").toRGBA();
    const Media::ColorF background = color.getValue("Background").toRGBA();
    // The relative luminance of a colour of 0..1 sRGB channels.
    const auto luminance = [](float r, float g, float b) {
        // Undoes the sRGB curve, which is linear near black and a power above 0.03928. The weights
        // below add up to 1, so white has luminance 1 and black 0.
        const auto linear = [](float c) {
            return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
    };
    // Blends one channel of the selection over the background by the selection's alpha: with alpha
    // 0.5, 1 over 0 gives 0.5. The blend works on the encoded channels, so it has to come before
    // luminance() linearises them.
    const auto over = [&](float top, float below) { return top * select.a + below * (1.0f - select.a); };
    const float fill = luminance(over(select.r, background.r), over(select.g, background.g),
                                 over(select.b, background.b));
    const float letters = luminance(text.r, text.g, text.b);
    // Taking max over min keeps the ratio at 1 or more whether the letters are lighter or darker
    // than the fill. Black on white gives 1.05 / 0.05 = 21.
    EXPECT_GE((std::max(fill, letters) + 0.05f) / (std::min(fill, letters) + 0.05f), 4.5f);
}

TEST_F(ShippedFilesTest, StyleLayoutFontAndFormat)
{
    auto layout = style.getSection("Layout");
    for (const char* key : {"ExplorerHeaderHeight", "LayerHeaderWidth", "LayerHeight", "LayerSectionSize",
                            "LevelMeterWidth", "ListItemHeight", "PlayerControlHeight", "SettingHeaderHeight",
                            "SettingItemHeaderWidth", "SettingItemHeight", "SettingItemMarginWidth", "TimeGaugeHeight",
                            "FooterHeight", "GroupTabHeight", "ScrollBarSize", "TitleHeaderHeight",
                            "WindowSeparatorSize"}) {
        EXPECT_GT(layout.getValue(key).toInt(), 0) << key;
    }
    EXPECT_EQ(layout.getValue("ExplorerWindowNum").toInt(1), 1);
    int menuEntries = 0;
    // Menu entries are numbered from 0, and the first value that does not split into exactly two
    // fields, a label and a height, ends the list. A broken entry 1 therefore leaves a count of 1
    // and fails the check below.
    for (int i = 0; i < 10; ++i) {
        const auto fields = layout.findValue("LayerHeightMenu" + std::to_string(i)).split(",");
        if (fields.size() != 2) {
            break;
        }
        EXPECT_FALSE(fields[0].toString().empty());
        EXPECT_GT(fields[1].toInt(), 0);
        ++menuEntries;
    }
    EXPECT_GE(menuEntries, 2);

    auto font = style.getSection("Font");
    for (const char* key :
         {"Control", "EditControl", "Footer", "LayerObject", "LevelMeter", "Log", "PreviewTime", "TextEdit", "TimeGauge"}) {
        // The size is the first comma-separated field of a font entry; further fields are not
        // checked here.
        EXPECT_GT(font.getValue(key).split(",")[0].toFloat(), 0.0f) << key;
    }
    EXPECT_EQ(font.getValue("DefaultFamily").toString(), L"Noto Sans CJK JP");

    // Footer templates use only the footer's own variables.
    const std::set<std::string> variables = {"ProjectName",  "SceneName",   "Resolution",   "FrameRate", "SamplingRate",
                                             "CurrentTime", "TotalTime", "CurrentFrame", "TotalFrame"};
    auto format = style.getSection("Format");
    // The lazy +? stops at the nearest closing brace, so "{A}/{B}" yields A and B. A greedy match
    // would yield the single name "A}/{B".
    const std::regex placeholder(R"(\{(.+?)\})");
    for (const char* key : {"FooterLeft", "FooterRight"}) {
        // The regex iterator points into this string, so it has to be a named object that outlives
        // the loop.
        const std::string text = format.getValue(key).text;
        int count = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it, ++count) {
            EXPECT_TRUE(variables.count((*it)[1].str())) << key << ": " << (*it)[1].str();
        }
        // Without this, a template with no placeholder at all would pass, since the loop would
        // have nothing to check.
        EXPECT_GT(count, 0) << key;
    }
}

TEST_F(ShippedFilesTest, EffectSettingsHoldOldScript)
{
    EXPECT_TRUE(effect.hasSection("OldScript"));
}

// fc-match answers with the closest font even when the requested one is absent, so the printed
// family has to be examined. It may list several names for one font, hence the search instead of
// an equality test.
TEST_F(ShippedFilesTest, DefaultFamilyIsInstalled)
{
    FILE* pipe = popen("fc-match -f '%{family}' 'Noto Sans CJK JP'", "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512] = {};
    // Reading one byte less than the zeroed buffer holds keeps a terminator in place for printing
    // it on failure.
    const std::size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, pipe);
    pclose(pipe);
    EXPECT_NE(std::string(buffer, n).find("Noto Sans CJK JP"), std::string::npos) << buffer;
}

TEST_F(ShippedFilesTest, SettingServiceStartsOnTheShippedFiles)
{
    // The data files are copied beside the test programs: that is %AppInstall% here.
    const char* binary = std::getenv("QV_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    System::FileName::resetVariableList((fs::path(binary) / "bin").wstring());
    // Default facts replace those of the desktop the test runs on, so the metrics do not depend on
    // the machine.
    Platform::Ui::setDesktopFactsOverride(Platform::Ui::DesktopFacts{});
    {
        // The inner scope releases this holder before the overrides below are withdrawn. The
        // checks inside are EXPECTs, so a failure still reaches that clean-up.
        System::Singleton<Setting::SettingService> settings;
        EXPECT_EQ(Setting::Metric::footerHeight, 24);
        // The row height is derived from the item height, so it is compared with that and not with
        // a fixed number.
        EXPECT_EQ(Setting::Metric::settingRowHeight, Setting::Metric::settingItemHeight + 2);
        EXPECT_GT(Setting::Metric::explorerHeaderHeight, 0);
        EXPECT_GT(Setting::Metric::listItemHeight, 0);
        EXPECT_EQ(Setting::Metric::defaultFamily, L"Noto Sans CJK JP");
        EXPECT_EQ(settings.getInstance()->system.config.getValue("ShadowBufferSize").toInt(), 1024);
    }
    Platform::Ui::setDesktopFactsOverride(std::nullopt);
    System::FileName::resetVariableList();
}

}  // namespace
