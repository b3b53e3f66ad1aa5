/*
 * Checks what the timeline paints, from the arithmetic up to single pixels. Tests without a
 * fixture call static functions of the strip, the ruler and the waveform source and compare bar
 * places, grid lines, ticks and envelopes as numbers. Tests on the fixture build a scene and a
 * panel, paint into an image and compare chosen pixels with brush colours, blending the expected
 * colour themselves where a brush is translucent. Others change the layout or the tempo through a
 * menu, a dialog or a direct call and read the result back. Zoom counts ten-thousandths of a pixel
 * per frame: 10000 is one pixel, 1000 a tenth and 40000 four.
 */
#include "TimelineFixture.h"

#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "panel/timeline/GridTempDialog.h"
#include "panel/timeline/TimelineGeometry.h"
#include "panel/timeline/WaveformSource.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/PopupMenu.h"
#include "platform/ui/Menu.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/ScrollBarControl.h"
#include "window/widget/ZoomGaugeControl.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTimer>

namespace TimelineTest {
namespace {

using Strip = Component::EditLayerObjectControl;

// Turns inclusive (start, end) pairs into objects on layer 0, in the order given. The bar rules
// below rely on that order being by start frame.
std::vector<std::shared_ptr<Edit::Object>> objects(const std::vector<std::pair<int, int>>& ranges)
{
    std::vector<std::shared_ptr<Edit::Object>> list;
    for (const auto& [start, end] : ranges) {
        list.push_back(std::make_shared<Edit::Object>(0, start, end));
    }
    return list;
}

// Left is inclusive and right exclusive, so frames 0 to 9 at one pixel per frame give 0 to 10. In
// the scrolled case the expected left is -4 and not the -5 of plain subtraction, so the rounding
// of frames before the view is fixed here too.
TEST(TimelineBarsTest, BarsAreAtLeastOnePixelAndNeverOverlap)
{
    struct BarCase {
        const char* name;
        std::vector<std::pair<int, int>> ranges;
        int first;
        int zoom;
        int last;
        // (index, left, right) of each bar drawn.
        std::vector<std::tuple<int, int, int>> bars;
    };
    const std::vector<BarCase> cases = {
        {"one pixel per frame", {{0, 9}, {20, 29}}, 0, 10000, 1000, {{0, 0, 10}, {1, 20, 30}}},
        {"scrolled: the first bar starts left of the strip", {{0, 9}, {20, 29}}, 5, 10000, 1000,
         {{0, -4, 5}, {1, 15, 25}}},
        {"a one-frame object at a tenth of a pixel", {{0, 0}}, 0, 1000, 1000, {{0, 0, 1}}},
        {"objects under the bar before are skipped", {{0, 0}, {1, 1}, {2, 2}, {30, 30}}, 0, 1000, 1000,
         {{0, 0, 1}, {3, 3, 4}}},
        {"a bar starting under the one before starts at its end", {{0, 0}, {1, 20}}, 0, 1000, 1000,
         {{0, 0, 1}, {1, 1, 2}}},
        {"objects before the view are not drawn", {{0, 9}, {100, 109}}, 50, 10000, 1000, {{1, 50, 60}}},
        {"objects after the last visible frame are not drawn", {{0, 9}, {100, 109}}, 0, 10000, 50, {{0, 0, 10}}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = objects(c.ranges);
        const auto bars = Strip::placeBars(list, c.first, c.zoom, c.last);
        // Must hold before the loop, which indexes both lists with the same i.
        ASSERT_EQ(bars.size(), c.bars.size());
        for (std::size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(int(bars[i].index), std::get<0>(c.bars[i]));
            EXPECT_EQ(bars[i].left, std::get<1>(c.bars[i]));
            EXPECT_EQ(bars[i].right, std::get<2>(c.bars[i]));
        }
    }
}

// The skip rule object by object, as the oracle of the searching form.
std::vector<Strip::BarPlace> placeBarsOneByOne(const std::vector<std::shared_ptr<Edit::Object>>& list, int first,
                                                int zoom, int last)
{
    std::vector<Strip::BarPlace> bars;
    // Right edge of the bar drawn last. It begins far to the left so that the first bar is not cut
    // by a predecessor.
    int limit = -100000;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Edit::Object& object = *list[i];
        if (object.frame.end < first) {
            continue;
        }
        // Objects come in order of their start, so those after this one cannot be visible either.
        if (object.frame.start > last) {
            break;
        }
        int p = Component::Timeline::frameToX(object.frame.start, first, zoom);
        // The end frame is inclusive, so the bar reaches to where the next frame begins. Widening
        // to 64 bits first keeps the addition from overflowing at the largest frame number.
        int q = Component::Timeline::frameToX(std::int64_t(object.frame.end) + 1, first, zoom);
        // The bar would begin under the previous one. If it also ends there it is dropped;
        // otherwise the visible rest is kept. At a tenth of a pixel per frame, with limit 1,
        // frames 1-1 give 0 and 0 and are dropped, while frames 1-20 give 0 and 2 and become 1 to
        // 2.
        if (p < limit) {
            if (q <= limit) {
                continue;
            }
            p = limit;
        }
        // An object narrower than a pixel still gets one, which also pushes the limit on, so later
        // objects inside that pixel are dropped.
        if (p == q) {
            q = p + 1;
        }
        limit = q;
        bars.push_back({i, &object, p, q});
    }
    return bars;
}

// Compares the strip's placement with the plain walk above on rows dense enough that many objects
// share a pixel, and on rows with gaps, a scrolled view and full zoom.
TEST(TimelineBarsTest, DenseRowsSkipHiddenObjectsExactlyAsTheRuleOneByOne)
{
    struct DenseCase {
        int objects;
        int length;
        int gap;
        int first;
        int zoom;
    };
    for (const DenseCase& c : std::vector<DenseCase>{{100000, 5, 0, 0, 20},
                                                      {1000, 500, 0, 0, 20},
                                                      {20000, 3, 4, 1234, 37},
                                                      {5000, 1, 0, 100, 10000},
                                                      {30000, 2, 1, 0, 333}}) {
        std::vector<std::pair<int, int>> ranges;
        for (int i = 0; i < c.objects; ++i) {
            // Objects repeat every length plus gap frames: length 3 and gap 4 start at 0, 7, 14
            // and so on. A gap of 0 makes them touch.
            const int start = i * (c.length + c.gap);
            ranges.emplace_back(start, start + c.length - 1);
        }
        const auto list = objects(ranges);
        // Last frame of a view 1000 pixels wide: at zoom 20 a pixel holds 500 frames, so 500000
        // frames and one more.
        const int last = c.first + int(1000LL * 10000 / c.zoom) + 1;
        const auto bars = Strip::placeBars(list, c.first, c.zoom, last);
        const auto expected = placeBarsOneByOne(list, c.first, c.zoom, last);
        ASSERT_EQ(bars.size(), expected.size()) << c.objects << " " << c.zoom;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            ASSERT_EQ(bars[i].index, expected[i].index) << i;
            ASSERT_EQ(bars[i].left, expected[i].left) << i;
            ASSERT_EQ(bars[i].right, expected[i].right) << i;
            // Independent of the comparison: a bar is at least a pixel wide and begins no earlier
            // than the one before it ends.
            ASSERT_GE(bars[i].right - bars[i].left, 1);
            if (i > 0) {
                ASSERT_GE(bars[i].left, bars[i - 1].right);
            }
        }
    }
    // A thousand pixels of dense row hold one bar per pixel (and the edge pixel).
    std::vector<std::pair<int, int>> ranges;
    // At zoom 20 a pixel holds 500 frames, which is 100 of these five-frame objects, so all but
    // one in a hundred have to be dropped.
    for (int i = 0; i < 100000; ++i) {
        ranges.emplace_back(i * 5, i * 5 + 4);
    }
    const auto list = objects(ranges);
    EXPECT_LE(Strip::placeBars(list, 0, 20, 500001).size(), 1001u);
}

TEST(TimelineWaveformTest, TheScaleIsRealForEveryRowHeight)
{
    // The expected values fit the row height less the second argument less 2, over 256: 30 - 6 - 2
    // = 22 and 22 - 6 - 2 = 14. Divided as integers they would come out as 0, which the last check
    // rules out.
    EXPECT_DOUBLE_EQ(Strip::waveformScale(30, 6), 22.0 / 256.0);
    EXPECT_DOUBLE_EQ(Strip::waveformScale(22, 6), 14.0 / 256.0);
    EXPECT_GT(Strip::waveformScale(30, 6), 0.0);
}

TEST(TimelineWaveformTest, TheColumnEnvelopeSamplesFourPlacesOrInterpolates)
{
    // Pairs of (minimum, maximum).
    const std::vector<std::uint8_t> pairs = {100, 150, 90, 200, 120, 130, 10, 250, 128, 128, 128, 128};
    Component::WaveformSource::Envelope e;
    // Four pairs wide, so the pairs at 0, 1, 2 and 3 are sampled. The highest maximum and the
    // lowest minimum both come from the pair (10, 250).
    ASSERT_TRUE(Component::WaveformSource::envelopeAt(pairs.data(), 6, 0.0, 4.0, e));
    EXPECT_EQ(e.high, 250.0);
    EXPECT_EQ(e.low, 10.0);
    // Narrower than one pair, so the values are interpolated at 0.5 between the first two: high is
    // midway between 150 and 200, low midway between 100 and 90.
    ASSERT_TRUE(Component::WaveformSource::envelopeAt(pairs.data(), 6, 0.5, 0.75, e));
    EXPECT_DOUBLE_EQ(e.high, 175.0);
    EXPECT_DOUBLE_EQ(e.low, 95.0);
    // A range reaching past the 6 pairs or starting before the first gives false and no envelope.
    EXPECT_FALSE(Component::WaveformSource::envelopeAt(pairs.data(), 6, 5.0, 6.5, e));
    EXPECT_FALSE(Component::WaveformSource::envelopeAt(pairs.data(), 6, -1.0, 1.0, e));
}

TEST(TimelineTempoGridTest, BeatsThenBarsThenNothingAsTheyCrowd)
{
    // 30 fps, 120 beats per minute: a beat every 15 frames, the grid from frame 3 (0.1 s).
    const auto beats = Strip::tempoGridLines(0, 100, 10000, 30, 1, 120.0, 4, 0.1);
    // Frames 3, 18, 33, 48, 63, 78 and 93; the next beat, 108, is past the last frame, 100. With
    // four beats to a bar the lines at index 0 and 4 are bars.
    ASSERT_EQ(beats.size(), 7u);
    EXPECT_EQ(beats[0].frame, 3);
    EXPECT_TRUE(beats[0].bar);
    EXPECT_EQ(beats[1].frame, 18);
    EXPECT_FALSE(beats[1].bar);
    EXPECT_EQ(beats[4].frame, 63);
    EXPECT_TRUE(beats[4].bar);
    // At a tenth of a pixel per frame beats lie 1.5 pixels apart: bars (6 pixels) only.
    const auto bars = Strip::tempoGridLines(0, 1000, 1000, 30, 1, 120.0, 4, 0.0);
    ASSERT_FALSE(bars.empty());
    // A bar is four beats of 15 frames.
    EXPECT_EQ(bars[1].frame - bars[0].frame, 60);
    for (const auto& line : bars) {
        EXPECT_TRUE(line.bar);
    }
    // One beat per bar, or bars too close: no grid.
    EXPECT_TRUE(Strip::tempoGridLines(0, 1000, 1000, 30, 1, 120.0, 1, 0.0).empty());
    // At a hundredth of a pixel per frame even the bars are 0.6 pixels apart.
    EXPECT_TRUE(Strip::tempoGridLines(0, 1000, 100, 30, 1, 120.0, 4, 0.0).empty());
}

// In the cases below a minor step covers 10 pixels times the display scale, whatever the zoom, and
// a major step is ten minor ones. At zoom 20, for example, 5000 frames are 10 pixels.
TEST(TimelineRulerTest, TicksAndLabelsFollowTheZoomAndTheDisplayScale)
{
    using Ruler = Component::TimeGaugeControl;
    struct RulerCase {
        const char* name;
        int zoom;
        float scale;
        int first;
        int width;
        int minorStep;
        int majorStep;
        // Rounded down to a major step, so it can lie left of the ruler: a view from frame 150
        // with major step 100 starts its ticks at 100.
        int firstTick;
    };
    const std::vector<RulerCase> cases = {
        {"one pixel per frame", 10000, 1.0f, 0, 300, 10, 100, 0},
        {"a tenth of a pixel per frame", 1000, 1.0f, 0, 300, 100, 1000, 0},
        {"ten pixels per frame", 100000, 1.0f, 0, 300, 1, 10, 0},
        {"double display scale", 10000, 2.0f, 0, 300, 20, 200, 0},
        {"the smallest zoom", 20, 1.0f, 0, 300, 5000, 50000, 0},
        {"labels align to the major step left of the ruler", 10000, 1.0f, 150, 300, 10, 100, 100},
    };
    for (const RulerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ticks = Ruler::computeTicks(c.zoom, c.scale, c.first, c.width, 30, 1);
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_EQ(ticks[0].frame, c.firstTick);
        EXPECT_EQ(ticks[1].frame - ticks[0].frame, c.minorStep);
        for (const auto& tick : ticks) {
            EXPECT_EQ(tick.major, tick.frame % c.majorStep == 0);
            EXPECT_EQ(tick.x, Component::Timeline::frameToX(tick.frame, c.first, c.zoom));
            EXPECT_LT(tick.x, c.width);
            EXPECT_EQ(tick.label.empty(), !tick.major);
        }
        // Together with the width check inside the loop this fixes the end of the list: the last
        // tick is inside and one more step would reach the edge.
        EXPECT_GE(Component::Timeline::frameToX(ticks.back().frame + c.minorStep, c.first, c.zoom), c.width);
    }
    EXPECT_EQ(Ruler::formatLabel(100, 30, 1), L"00:00:03.33");
    EXPECT_EQ(Ruler::formatLabel(0, 30, 1), L"00:00:00.00");
    // 3661 seconds are one hour, one minute and one second.
    EXPECT_EQ(Ruler::formatLabel(30 * 3661, 30, 1), L"01:01:01.00");
    // A fractional rate is 30000 / 1001 frames per second, so 1001 frames last 1001 * 1001 / 30000
    // = 33.40 seconds.
    EXPECT_EQ(Ruler::formatLabel(1001, 30000, 1001), L"00:00:33.40");
}

class TimelineDrawTest : public TimelineFixture {
protected:
    // The brush's colour drawn over an opaque colour.
    std::uint32_t over(Resource::StyleBrushSet::Solid& brush, std::uint32_t below)
    {
        const auto c = brush.createResource()->getColor();
        // Plain alpha blending of one 8-bit channel; adding 0.5 rounds to nearest. White at alpha
        // 0.5 over black gives 128. The result is shifted back into place so that the three
        // channels can be joined.
        const auto channel = [&](float top, int shift) {
            const float under = float(below >> shift & 0xff) / 255.0f;
            return std::uint32_t((top * c.a + under * (1.0f - c.a)) * 255.0f + 0.5f) << shift;
        };
        return channel(c.r, 16) | channel(c.g, 8) | channel(c.b, 0);
    }
    // Each channel within two steps.
    static bool near(std::uint32_t a, std::uint32_t b)
    {
        // Channels are compared one by one because packed values mislead: 0x0000ff and 0x000100
        // differ by 1 as numbers but by 255 in blue.
        for (int shift : {0, 8, 16}) {
            if (std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)) > 2) {
                return false;
            }
        }
        return true;
    }
    // Rows 0 and 1 hold bars, row 2 is hidden, row 3 is empty and row 4 is the cursor's layer, so
    // the tests can probe each kind. The scene ends with frame 79. View values are set before the
    // panel is made; the zoom gives four pixels per frame.
    TimelineDrawTest()
    {
        buildScene("L0: 10-59 @30 | L1: 70-79 | L2: 10-59");
        scene().layers.ensureLayer(2).layer->hide = true;
        scene().view.cursorLayer = 4;
        scene().view.zoom.setValue(40000);
        makePanel();
    }
    int px(std::int32_t frame) { return stripX(frame); }
};

TEST_F(TimelineDrawTest, RowsBarsSceneEndAndCursorsShowTheirColours)
{
    scene().view.cursorFrame = 65;
    const auto picture = paintAndGrab();
    ASSERT_NE(picture, nullptr);
    const int h = panel().getLayerHeight();
    const int top = strip().fullRect.y;
    const int band = strip().getSectionSize();
    const auto at = [&](int x, int y) { return rgb(picture->getPixel(x, y)); };
    // A selected body is solid; an unselected one is a gradient, so probe the hidden row's
    // background and the rows around the bars instead.
    EXPECT_EQ(at(px(5), top + 2 * h + h / 2), colorOf(brushes().layerDisable));
    EXPECT_EQ(at(px(5), top + h / 2), colorOf(brushes().layer));
    EXPECT_EQ(at(px(5), top + 4 * h + h / 2), colorOf(brushes().layerSelect));
    // After the scene's end (frame 80) the rows are shaded.
    EXPECT_EQ(at(px(85), top + h / 2), colorOf(brushes().layerDisable));
    // The cursor's layer keeps its own colour past the scene's end, where an ordinary row is
    // shaded.
    EXPECT_EQ(at(px(85), top + 4 * h + h / 2), colorOf(brushes().layerSelect));
    // The wide frame cursor covers its frame (4 pixels at this zoom) in every row.
    EXPECT_PRED2(near, at(px(65) + 2, top + 3 * h + h / 2), over(brushes().frameCursorWide, colorOf(brushes().layer)));
    // The section mark sits in the band above the bar at the middle of frame 30.
    EXPECT_PRED2(near, at(px(30) + 2, top + 3), over(brushes().objectSection, colorOf(brushes().layer)));
    // Same height, but frame 20 has no point, so the row shows through above the bar.
    EXPECT_EQ(at(px(20), top + 3), colorOf(brushes().layer));
    // Keeps the band in the upper half of the row, so the probes near the row's bottom hit the bar
    // and not the band.
    EXPECT_LT(band, h / 2);
    // The bar itself lies below the band.
    EXPECT_NE(at(px(20), top + h - 3), colorOf(brushes().layer));

    // A selected bar is filled with its solid brush.
    edit().selectObject(objectAt(0, 20), false);
    // Selecting changes what will be drawn, not the picture already grabbed, so the panel has to
    // be painted again.
    const auto selectedPicture = paintAndGrab();
    EXPECT_EQ(rgb(selectedPicture->getPixel(px(20), top + h - 3)), colorOf(brushes().objectControlSelect));
}

// A video-and-audio input that refers to the scene it is given, and an output of both.
class SceneInput final : public Effect::EffectBase {
public:
    SceneInput() : EffectBase(L"シーン", Effect::EffectKind::Input, Effect::EffectMedia::VideoAudio) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    std::int32_t getReferenceSceneIndex() const override { return scene; }
    // Public so that a test can change the scene between two paintings while the object stays the
    // same.
    std::int32_t scene = 0;
};
class BothOutput final : public Effect::EffectBase {
public:
    BothOutput() : EffectBase(L"映像再生", Effect::EffectKind::Output, Effect::EffectMedia::VideoAudio) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
};

// Paints the same object twice with nothing changed but the input's scene number, so a differing
// pixel must come from the fade.
TEST_F(TimelineDrawTest, AScenePlayedWithItsSoundFadesTheLowerHalfOfItsBar)
{
    auto input = std::make_shared<SceneInput>();
    const auto object = objectAt(0, 20);
    ASSERT_NE(object, nullptr);
    object->effects.list = {input, std::make_shared<BothOutput>()};
    const int h = panel().getLayerHeight();
    const int top = strip().fullRect.y;
    // Two pixels below the section band, in the upper half of the bar.
    const int upper = top + strip().getSectionSize() + 2;
    // The band's top, where its colour is strongest.
    const int lower = top + (strip().getSectionSize() + 1 + h) / 2 + 2;
    // Scene 0 chooses no scene: no band.
    input->scene = 0;
    const auto plain = paintAndGrab();
    input->scene = 1;
    const auto faded = paintAndGrab();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(faded, nullptr);
    EXPECT_EQ(rgb(faded->getPixel(px(20), upper)), rgb(plain->getPixel(px(20), upper)));
    EXPECT_NE(rgb(faded->getPixel(px(20), lower)), rgb(plain->getPixel(px(20), lower)));
}

TEST(TimelineWaveformTest, AudioInputsAndScenesPlayedWithTheirSoundCarryAWaveform)
{
    // An effect reduced to what the waveform rule looks at: its kind, its media and the scene it
    // refers to, 0 meaning none.
    class Stage final : public Effect::EffectBase {
    public:
        Stage(std::uint8_t kind, std::uint8_t media, std::int32_t scene = 0)
            : EffectBase(L"e", kind, media), scene(scene)
        {
        }
        std::shared_ptr<EffectBase> create() override { return nullptr; }
        std::int32_t getReferenceSceneIndex() const override { return scene; }
        std::int32_t scene;
    };
    namespace K = Effect::EffectKind;
    namespace M = Effect::EffectMedia;
    // An audio input is enough by itself. A video-and-audio input counts when it refers to a scene
    // and the object also has an output for both; leaving out the scene or the output, or drawing
    // the picture alone, gives false.
    const struct {
        const char* name;
        std::vector<std::shared_ptr<Effect::EffectBase>> list;
        bool carries;
    } cases[] = {
        {"an audio input", {std::make_shared<Stage>(K::Input, M::Audio)}, true},
        {"a video input", {std::make_shared<Stage>(K::Input, M::Video)}, false},
        {"a movie without a scene",
         {std::make_shared<Stage>(K::Input, M::VideoAudio), std::make_shared<Stage>(K::Output, M::VideoAudio)},
         false},
        {"a scene with sound",
         {std::make_shared<Stage>(K::Input, M::VideoAudio, 2), std::make_shared<Stage>(K::Output, M::VideoAudio)},
         true},
        {"a scene drawn only",
         {std::make_shared<Stage>(K::Input, M::VideoAudio, 2), std::make_shared<Stage>(K::Output, M::Video)},
         false},
        {"a scene without its output", {std::make_shared<Stage>(K::Input, M::VideoAudio, 2)}, false},
        {"an audio filter", {std::make_shared<Stage>(K::Filter, M::Audio)}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        Edit::Object object(0, 0, 9);
        object.effects.list = c.list;
        EXPECT_EQ(Component::WaveformSource::carriesAudio(object), c.carries) << c.name;
    }
}

TEST_F(TimelineDrawTest, WithoutTheWideCursorTheCursorIsOneLine)
{
    panel().displayFrameCursorWide = 0;
    scene().view.cursorFrame = 65;
    const auto picture = paintAndGrab();
    // Row 3 holds no object, so the background is the same on both sides of the cursor.
    const int y = strip().fullRect.y + 3 * panel().getLayerHeight() + 5;
    EXPECT_EQ(rgb(picture->getPixel(px(65), y)), colorOf(brushes().frameCursor));
    // Two pixels on, but still inside frame 65, which is four pixels wide here; the wide cursor
    // would cover it.
    EXPECT_NE(rgb(picture->getPixel(px(65) + 2, y)), colorOf(brushes().frameCursor));
}

TEST_F(TimelineDrawTest, ThePlaybackCursorsPixelsAreRestoredExactly)
{
    // Keeps the ordinary cursor away from frame 40, where the playback cursor is drawn.
    scene().view.cursorFrame = 0;
    const auto before = paintAndGrab();
    scene().view.playFrame = 40;
    {
        // The braces end this scope before the window is grabbed, so the drawing is complete by
        // then.
        const Media::RenderTarget::DrawScope draw(*panel().getHostTarget());
        strip().drawPlayerCursor();
    }
    const auto playing = panel().getHostTarget()->getWindowTarget()->grabWidget();
    const int y = strip().fullRect.y + 3 * panel().getLayerHeight() + 5;
    EXPECT_EQ(rgb(playing->getPixel(px(40) + 1, y)), colorOf(brushes().playerCursor));
    {
        const Media::RenderTarget::DrawScope draw(*panel().getHostTarget());
        // Puts back the pixels that were saved under the cursor; true tells that there was
        // something to restore.
        EXPECT_TRUE(strip().restoreSavedImage());
    }
    const auto after = panel().getHostTarget()->getWindowTarget()->grabWidget();
    // Covers frame 40 and two pixels on either side, to catch a restored area that is too narrow
    // or displaced. Every seventh row is enough of a sample for a vertical line.
    for (int x = px(40) - 2; x <= px(41) + 2; ++x) {
        for (int row = strip().fullRect.y; row < strip().fullRect.y + strip().fullRect.height; row += 7) {
            ASSERT_EQ(after->getPixel(x, row), before->getPixel(x, row)) << x << "," << row;
        }
    }
}

TEST_F(TimelineDrawTest, TheRulerShowsTheRangeAndTheCursor)
{
    scene().view.selectedFrameStart = 20;
    scene().view.selectedFrameEnd = 29;
    scene().view.cursorFrame = 60;
    const auto picture = paintAndGrab();
    const int bottom = ruler().fullRect.y + ruler().fullRect.height - 2;
    // The lower half is shaded first, and the range and the cursor are blended over that shade, so
    // it serves as the base colour for both.
    const std::uint32_t outside = over(brushes().frameRangeOutside, colorOf(brushes().background));
    EXPECT_PRED2(near, rgb(picture->getPixel(px(25), bottom)), over(brushes().frameRangeSelect, outside));
    EXPECT_PRED2(near, rgb(picture->getPixel(px(35) + 1, bottom)), outside);
    EXPECT_PRED2(near, rgb(picture->getPixel(px(60) + 2, bottom)), over(brushes().frameCursorWide, outside));
    // Above the lower half: no range.
    EXPECT_PRED2(near, rgb(picture->getPixel(px(25), ruler().fullRect.y + 1)), colorOf(brushes().background));
}

TEST_F(TimelineDrawTest, TheOptionMenuMovesTheBarsToTheTopAndBack)
{
    // Runs the option sub-menu's entry of that caption as a choice would.
    const auto choose = [this](const std::wstring& caption) {
        // Built anew for each choice, so the check mark reflects the option as it stands now.
        Window::PopupMenu menu;
        panel().createWindowMenu(menu);
        for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
            if (Platform::Ui::positionText(menu.menu, i) != L"オプション") {
                continue;
            }
            const Platform::Ui::MenuHandle options = Platform::Ui::subMenuAt(menu.menu, i);
            for (int j = 0; j < Platform::Ui::itemCount(options); ++j) {
                if (Platform::Ui::positionText(options, j) == caption) {
                    const std::int32_t id = Platform::Ui::positionCommand(options, j);
                    // Compared before the command runs, because running it flips the option.
                    EXPECT_TRUE(Platform::Ui::isItemChecked(options, id) == (panel().displayScrollBarUp != 0));
                    menu.commands.at(id)();
                    return;
                }
            }
        }
        // Reached when no entry has the caption; a match returns from inside the loop.
        ADD_FAILURE() << "no entry";
    };
    const int bottom = panel().rectangle.y + panel().rectangle.height;
    EXPECT_EQ(panel().getZoomGauge()->fullRect.y + panel().getZoomGauge()->fullRect.height, bottom);
    choose(L"スクロールバーを上側に表示");
    EXPECT_EQ(panel().displayScrollBarUp, 1);
    EXPECT_EQ(panel().getZoomGauge()->fullRect.y, panel().rectangle.y);
    EXPECT_EQ(panel().getHorizontalScrollBar()->fullRect.y, panel().rectangle.y);
    // With the bars on top the ruler has to make room and starts lower than the panel's edge.
    EXPECT_GT(ruler().fullRect.y, panel().rectangle.y);
    choose(L"スクロールバーを上側に表示");
    EXPECT_EQ(panel().displayScrollBarUp, 0);
    EXPECT_EQ(panel().getZoomGauge()->fullRect.y + panel().getZoomGauge()->fullRect.height, bottom);
    EXPECT_EQ(ruler().fullRect.y, panel().rectangle.y);
}

// The tempo dialog opens on the scene's values; OK applies the typed ones, Escape nothing.
TEST_F(TimelineDrawTest, TheTempoDialogShowsTheScenesValuesAndAppliesTheTypedOnes)
{
    scene().view.tempoBpm = 120.0f;
    scene().view.tempoBeat = 4;
    scene().view.tempoOffset = 0.0f;
    std::vector<std::wstring> shown;
    // Installed before the dialog opens, since it is called with the window while showGridDialog
    // is still running. It notes the texts shown, then types new ones.
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        // A failed assertion here leaves just the lambda and not the test, so the number of texts
        // is checked again after the dialog has closed.
        ASSERT_EQ(inputs.size(), 3u);
        for (auto* input : inputs) {
            shown.push_back(Platform::Ui::controlText(input));
        }
        Platform::Ui::setControlText(inputs[0], L"90");
        Platform::Ui::setControlText(inputs[1], L"3");
        Platform::Ui::setControlText(inputs[2], L"0.25");
        Platform::Ui::pressDialogCommand(window, 6);
    });
    panel().showGridDialog();
    // Removed at once: the driver refers to a local vector and must not be called for a later
    // dialog.
    Platform::Ui::setDialogDriver({});
    ASSERT_EQ(shown.size(), 3u);
    // Read as a number, so the check does not depend on how many decimals the dialog writes.
    EXPECT_EQ(std::stod(shown[0]), 120.0);
    EXPECT_EQ(shown[1], L"4");
    EXPECT_EQ(std::stod(shown[2]), 0.0);
    EXPECT_FLOAT_EQ(scene().view.tempoBpm, 90.0f);
    EXPECT_EQ(scene().view.tempoBeat, 3);
    EXPECT_FLOAT_EQ(scene().view.tempoOffset, 0.25f);

    Platform::Ui::setDialogDriver([](QDialog& window) {
        Platform::Ui::setControlText(Platform::Ui::dialogInputs(window)[0], L"200");
        // The typed 200 is discarded, so the tempo stays at the 90 applied before.
        Platform::Ui::sendDialogKey(window, Qt::Key_Escape, Qt::NoModifier);
    });
    panel().showGridDialog();
    Platform::Ui::setDialogDriver({});
    EXPECT_FLOAT_EQ(scene().view.tempoBpm, 90.0f);
}

TEST_F(TimelineDrawTest, TheTempoSettingReachesTheSceneAndTheSettingsWithoutAnUndoStep)
{
    // The values go both to the scene's view and to the settings service. They are view state, so
    // there must be nothing to undo afterwards.
    panel().applyTempo(150.0f, 3, 0.5f);
    EXPECT_FLOAT_EQ(scene().view.tempoBpm, 150.0f);
    EXPECT_EQ(scene().view.tempoBeat, 3);
    EXPECT_FLOAT_EQ(scene().view.tempoOffset, 0.5f);
    auto& settings = *System::Singleton<Setting::SettingService>::getInstance();
    EXPECT_FLOAT_EQ(settings.tempoBeatPerMinute, 150.0f);
    EXPECT_EQ(settings.tempoBeatTime, 3);
    EXPECT_FLOAT_EQ(settings.tempoOffsetTime, 0.5f);
    EXPECT_FALSE(undo().canUndo());
}

}  // namespace
}  // namespace TimelineTest
