#include "panel/preview/AnchorPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "media/resource/StyleImageSet.h"
#include "panel/preview/PreviewControl.h"
#include "panel/preview/PreviewVideoControl.h"
#include "panel/preview/XyGridLines.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "project/Object.h"
#include "window/WindowControlRenderTarget.h"

namespace {

using Component::AnchorPainter;
using Component::AnchorPaintState;
using ServiceWidgetTest::ServiceWidgetFixture;
using Vector4 = Platform::Math::Vector4;

constexpr float kCanvasWidth = 480.0f;
constexpr float kCanvasHeight = 300.0f;
constexpr std::uint32_t kGrey = 0xff808080u;

// The painter alone on a canvas the size of the client area, with the frame laid over all of it
// (one frame pixel a canvas pixel), on a grey frame so that the black edges show.
class PainterProbe : public Window::WindowControlRenderTarget {
public:
    explicit PainterProbe(Window::WindowControlList* list)
        : WindowControlRenderTarget(list, 0, 0, static_cast<std::int32_t>(kCanvasWidth),
                                    static_cast<std::int32_t>(kCanvasHeight))
    {
    }
    void procPaint() override
    {
        if (!preparePaint()) {
            return;
        }
        const PaintScope scope(*this);
        const Platform::Draw::SolidColorBrush grey({0.5f, 0.5f, 0.5f, 1.0f});
        fillArea(&grey);
        // Placed as the canvas places them for picking.
        anchors.layout({0.0f, 0.0f, kCanvasWidth, kCanvasHeight}, kCanvasWidth);
        Component::AnchorPainter painter(*this);
        painter.draw(anchors, hovered, state);
    }
    Anchor::AnchorList anchors;
    const Anchor::AnchorItem* hovered = nullptr;
    AnchorPaintState state;
};

// A clip-space point in front of the view that lands on the canvas pixel (x, y).
Vector4 painterAt(float x, float y)
{
    return {(x - kCanvasWidth / 2.0f) / (kCanvasWidth / 2.0f), (kCanvasHeight / 2.0f - y) / (kCanvasHeight / 2.0f),
            0.5f, 1.0f};
}

Anchor::AnchorItem painterItem(std::int32_t kind, float x, float y, std::int32_t index = 0, std::uint32_t flags = 0)
{
    Anchor::AnchorItem item;
    item.kind = kind;
    item.point = index;
    item.flags = flags;
    item.screen = painterAt(x, y);
    return item;
}

bool painterNear(QRgb pixel, const QColor& colour, int tolerance = 6)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Whether a pixel shows the colour: near it for a grey-like colour, else of its hue and at
// least a third of its brightness (a thin stroke blends with the black edge beneath it, which
// keeps the hue; the grey frame does not).
bool painterShows(QRgb pixel, const QColor& colour)
{
    const int spread = std::max({colour.red(), colour.green(), colour.blue()}) -
                       std::min({colour.red(), colour.green(), colour.blue()});
    if (spread < 40) {
        return painterNear(pixel, colour, 16);
    }
    const double pr = qRed(pixel), pg = qGreen(pixel), pb = qBlue(pixel);
    const double cr = colour.red(), cg = colour.green(), cb = colour.blue();
    const double lp = std::sqrt(pr * pr + pg * pg + pb * pb);
    const double lc = std::sqrt(cr * cr + cg * cg + cb * cb);
    if (lp < lc / 3.0) {
        return false;
    }
    return (pr * cr + pg * cg + pb * cb) / (lp * lc) > 0.995;
}

bool painterDark(QRgb pixel)
{
    return qRed(pixel) < 48 && qGreen(pixel) < 48 && qBlue(pixel) < 48;
}

// Of 720 points round a circle of that radius, how many show the colour in one of the pixels
// across the stroke (from radius - 1 to radius + 1), and how many show only the dark edge there.
struct PainterRing {
    int on = 0;
    int dark = 0;
};
PainterRing painterRing(const QImage& shown, float cx, float cy, float radius, const QColor& colour)
{
    PainterRing ring;
    for (int k = 0; k < 720; ++k) {
        const double angle = std::numbers::pi * k / 360.0;
        bool on = false;
        bool dark = false;
        for (const double r : {radius - 1.0, radius - 0.5, static_cast<double>(radius), radius + 0.5, radius + 1.0}) {
            const QRgb pixel = shown.pixel(static_cast<int>(std::floor(cx + r * std::cos(angle))),
                                           static_cast<int>(std::floor(cy + r * std::sin(angle))));
            on = on || painterShows(pixel, colour);
            dark = dark || (r == radius && painterDark(pixel));
        }
        ring.on += on ? 1 : 0;
        ring.dark += !on && dark ? 1 : 0;
    }
    return ring;
}
int painterRingCount(const QImage& shown, float cx, float cy, float radius, const QColor& colour)
{
    return painterRing(shown, cx, cy, radius, colour).on;
}

// An effect identity for the owner comparisons: a record of its own, no effect behind it.
std::shared_ptr<Effect::EffectBase> painterOwner()
{
    return std::shared_ptr<Effect::EffectBase>(std::make_shared<int>(0), static_cast<Effect::EffectBase*>(nullptr));
}

class AnchorPainterTest : public ServiceWidgetFixture {
public:
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        probe = std::make_unique<PainterProbe>(&list());
    }
    void TearDown() override
    {
        probe.reset();
        ServiceWidgetFixture::TearDown();
    }
    // A style colour as it shows over the grey frame, at its alpha times the factor.
    QColor onGrey(const std::string& key, double factor = 1.0) const
    {
        const QColor top = style(key);
        const double a = top.alphaF() * factor;
        const auto mix = [a](int t) { return static_cast<int>(t * a + 128 * (1.0 - a) + 0.5); };
        return QColor(mix(top.red()), mix(top.green()), mix(top.blue()));
    }
    std::string at(const QImage& shown, int x, int y) const
    {
        return QColor(shown.pixel(x, y)).name().toStdString();
    }
    std::unique_ptr<PainterProbe> probe;
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 10);
};

// One item of each kind, each away from the others, none hovered: every kind in its own shape
// and colour, the display-only kinds included; corner handles and the camera view not at all.
TEST_F(AnchorPainterTest, EveryKindInItsShapeAndColour)
{
    Anchor::AnchorList& list = probe->anchors;
    list.add(painterItem(2, 40.5f, 40.5f));
    Anchor::AnchorItem dot = painterItem(3, 80.5f, 40.5f);
    std::copy_n(std::array<float, 4>{0.0f, 1.0f, 1.0f, 1.0f}.data(), 4, dot.colour);
    list.add(dot);
    // Axis arrows from base to tip along x, one per axis flag.
    for (const auto& [flag, y] : {std::pair{0x4u, 30.5f}, std::pair{0x8u, 50.5f}, std::pair{0x10u, 70.5f}}) {
        Anchor::AnchorItem arrow = painterItem(4, 0.0f, 0.0f, 0, flag);
        arrow.line = {painterAt(120.5f, y), painterAt(150.5f, y)};
        list.add(arrow);
    }
    list.add(painterItem(5, 200.5f, 50.5f));
    list.add(painterItem(6, 260.5f, 40.5f));
    list.add(painterItem(7, 320.5f, 50.5f, 3));
    list.add(painterItem(8, 380.5f, 50.5f, 3));
    list.add(painterItem(9, 60.5f, 150.5f, 3));
    Anchor::AnchorItem quad = painterItem(10, 0.0f, 0.0f, 3);
    quad.line = {painterAt(120.5f, 120.5f), painterAt(180.5f, 120.5f), painterAt(180.5f, 180.5f),
                 painterAt(120.5f, 180.5f)};
    list.add(quad);
    Anchor::AnchorItem coloured = painterItem(11, 0.0f, 0.0f);
    coloured.line = {painterAt(220.5f, 120.5f), painterAt(280.5f, 120.5f)};
    std::copy_n(std::array<float, 4>{1.0f, 0.0f, 1.0f, 1.0f}.data(), 4, coloured.colour);
    list.add(coloured);
    Anchor::AnchorItem path = painterItem(12, 0.0f, 0.0f);
    path.line = {painterAt(220.5f, 160.5f), painterAt(280.5f, 160.5f), painterAt(280.5f, 190.5f)};
    list.add(path);
    list.add(painterItem(13, 320.5f, 150.5f));
    Anchor::AnchorItem grid = painterItem(14, 0.0f, 0.0f);
    grid.line = {painterAt(400.5f, 100.0f), painterAt(400.5f, 200.0f)};
    list.add(grid);
    list.add(painterItem(15, 440.5f, 150.5f));
    // Never drawn, whatever its kind.
    list.add(painterItem(9, 60.5f, 250.5f, 3, 0x8000000));

    const QImage shown = paintAndGrab(*probe);
    const QColor anchor = style("Anchor");
    const QColor grey(kGrey);
    // The path line's translucent white over its black edge.
    const int lineGrey = qRound(style("AnchorLine").alphaF() * 255.0);
    const QColor pathLine(lineGrey, lineGrey, lineGrey);
    struct Probe {
        const char* rule;
        int x, y;
        QColor colour;
    };
    const std::vector<Probe> probes = {
        {"cross: arm at 7 pixels", 47, 40, anchor},
        {"cross: arm upwards", 40, 33, anchor},
        {"cross: past the arm", 50, 40, grey},
        {"cross: circle 4 at 45 degrees", 43, 43, anchor},
        {"colour dot: its own colour on circle 4", 84, 40, QColor(0, 255, 255)},
        {"colour dot: nothing inside", 80, 38, grey},
        {"X arrow", 135, 30, style("HandleX")},
        {"Y arrow", 135, 50, style("HandleY")},
        {"Z arrow", 135, 70, style("HandleZ")},
        {"X arrow: disc 5 at the tip", 153, 30, style("HandleX")},
        {"X arrow: nothing past the disc", 157, 30, grey},
        {"rotation ring: circle 16", 216, 50, anchor},
        {"rotation ring: no axis rings unhovered", 260, 50, grey},
        {"corner handle: not drawn unhovered", 260, 40, grey},
        {"position point: nothing inside", 70, 150, grey},
        {"frame outline: its middle", 150, 150, grey},
        {"coloured line: its own colour", 250, 120, QColor(255, 0, 255)},
        {"path line", 250, 160, pathLine},
        {"path line: second segment", 280, 175, pathLine},
        {"path dot: disc 3", 321, 150, anchor},
        {"path dot: nothing past 3.3", 324, 150, grey},
        {"grid line", 400, 150, onGrey("GridLine")},
        {"grid line: one pixel wide", 401, 150, grey},
        {"camera view: nothing", 440, 150, grey},
        {"never drawn", 96, 250, grey},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(painterNear(shown.pixel(p.x, p.y), p.colour))
            << p.rule << ": " << at(shown, p.x, p.y) << " not " << p.colour.name().toStdString();
    }
    // Dashed circles, the filter point (20), the small point (10) and the position point (36):
    // their colour with gaps where the solid edge shows beneath, nothing 4 pixels off.
    for (const auto& [name, x, y, radius] :
         {std::tuple{"filter point", 320.5f, 50.5f, 20.0f}, std::tuple{"small point", 380.5f, 50.5f, 10.0f},
          std::tuple{"position point", 60.5f, 150.5f, 36.0f}}) {
        const PainterRing ring = painterRing(shown, x, y, radius, anchor);
        EXPECT_GT(ring.on, 200) << name;
        EXPECT_LT(ring.on, 600) << name << " is not dashed";
        EXPECT_GT(ring.dark, 60) << name << " shows no edge in its gaps";
        EXPECT_EQ(painterRingCount(shown, x, y, radius + 4.0f, anchor), 0) << name;
        EXPECT_EQ(painterRingCount(shown, x, y, radius - 4.0f, anchor), 0) << name;
    }
    // The frame outline: dashed over its solid edge.
    int outlineOn = 0;
    int outlineDark = 0;
    for (int x = 125; x < 176; ++x) {
        outlineOn += painterNear(shown.pixel(x, 120), anchor) ? 1 : 0;
        outlineDark += painterDark(shown.pixel(x, 120)) ? 1 : 0;
    }
    EXPECT_GT(outlineOn, 15);
    EXPECT_GT(outlineDark, 15);
    // The rotation ring's circle is solid.
    EXPECT_GE(painterRingCount(shown, 200.5f, 50.5f, 16.0f, anchor), 715);
}

// The handles show where picking finds them: an arrow 100 pixels long is drawn cut to 40 with
// its disc at the cut tip, and an outline 2 pixels tall is drawn as the 16-pixel box picked.
TEST_F(AnchorPainterTest, HandlesShowWherePickingFindsThem)
{
    Anchor::AnchorList& list = probe->anchors;
    Anchor::AnchorItem arrow = painterItem(4, 0.0f, 0.0f, 0, 0x4);
    arrow.line = {painterAt(100.5f, 60.5f), painterAt(200.5f, 60.5f)};
    list.add(arrow);
    Anchor::AnchorItem sliver = painterItem(10, 0.0f, 0.0f, 3);
    sliver.line = {painterAt(200.5f, 199.5f), painterAt(260.5f, 199.5f), painterAt(260.5f, 201.5f),
                   painterAt(200.5f, 201.5f)};
    list.add(sliver);
    const QImage shown = paintAndGrab(*probe);
    const Anchor::AnchorItem& placed = list.getItems()[0];
    ASSERT_EQ(placed.screenPoints.size(), 2u);
    EXPECT_NEAR(placed.screenPoints[1].x, 140.5f, 1e-3);
    EXPECT_TRUE(placed.hitTest(140.5f, 60.5f));
    EXPECT_TRUE(painterNear(shown.pixel(120, 60), style("HandleX"))) << at(shown, 120, 60);
    EXPECT_TRUE(painterNear(shown.pixel(144, 60), style("HandleX"))) << "the disc at the tip: " << at(shown, 144, 60);
    EXPECT_TRUE(painterNear(shown.pixel(160, 60), QColor(kGrey))) << "past the tip: " << at(shown, 160, 60);
    // The box's long sides lie 8 pixels above and below the middle; the sliver itself is inside.
    EXPECT_TRUE(list.getItems()[1].hitTest(230.5f, 194.5f));
    for (const int y : {192, 208}) {
        // Solid edge in the dashes' gaps: either shows on most pixels of the row.
        int drawn = 0;
        for (int x = 205; x < 256; ++x) {
            drawn += painterNear(shown.pixel(x, y), style("Anchor")) || painterDark(shown.pixel(x, y)) ? 1 : 0;
        }
        EXPECT_GT(drawn, 30) << "row " << y;
    }
    EXPECT_TRUE(painterNear(shown.pixel(230, 200), QColor(kGrey))) << at(shown, 230, 200);
    EXPECT_TRUE(painterNear(shown.pixel(230, 186), QColor(kGrey))) << at(shown, 230, 186);
}

TEST_F(AnchorPainterTest, SectionColoursAndTheSectionViewMode)
{
    struct Case {
        const char* name;
        std::int32_t kind, index, section, mode;
        const char* colour;
    };
    const std::vector<Case> cases = {
        {"point of the shown section", 9, 1, 1, 0, "AnchorIn"},
        {"outline of the shown section", 10, 1, 1, 0, "AnchorIn"},
        {"next point in section view mode", 9, 2, 1, 2, "AnchorOut"},
        {"next outline in section view mode", 10, 2, 1, 2, "AnchorOut"},
        {"next point outside that mode", 9, 2, 1, 1, "Anchor"},
        {"another point", 9, 3, 1, 2, "Anchor"},
        {"the whole object is no section", 9, Anchor::AnchorItem::wholeObject, Anchor::AnchorItem::wholeObject, 0,
         "Anchor"},
        {"no section shown", 9, 0, -1, 2, "Anchor"},
        {"other kinds keep the plain colour", 7, 1, 1, 0, "Anchor"},
    };
    for (const Case& c : cases) {
        probe->anchors.clear();
        Anchor::AnchorItem item = painterItem(c.kind, 240.5f, 150.5f, c.index);
        if (c.kind == 10) {
            item.line = {painterAt(200.5f, 110.5f), painterAt(280.5f, 110.5f), painterAt(280.5f, 190.5f),
                         painterAt(200.5f, 190.5f)};
        }
        probe->anchors.add(item);
        probe->state.sectionIndex = c.section;
        probe->state.sectionViewMode = c.mode;
        const QImage shown = paintAndGrab(*probe);
        int count = 0;
        if (c.kind == 10) {
            for (int x = 205; x < 276; ++x) {
                count += painterNear(shown.pixel(x, 110), style(c.colour)) ? 1 : 0;
            }
        } else {
            count = painterRingCount(shown, 240.5f, 150.5f, c.kind == 7 ? 20.0f : 36.0f, style(c.colour));
        }
        EXPECT_GT(count, 20) << c.name;
    }
}

// The hovered handle is drawn again at width 2.4, solid, in the hover colour of its kind.
TEST_F(AnchorPainterTest, HoverEmphasisAndRotationRings)
{
    Anchor::AnchorList& list = probe->anchors;
    list.add(painterItem(9, 100.5f, 100.5f, 3));
    const QImage before = paintAndGrab(*probe);
    EXPECT_EQ(painterRingCount(before, 100.5f, 100.5f, 36.0f, style("AnchorHover")), 0);
    probe->hovered = &list.getItems()[0];
    const QImage hovered = paintAndGrab(*probe);
    EXPECT_GE(painterRingCount(hovered, 100.5f, 100.5f, 36.0f, style("AnchorHover")), 715) << "solid when hovered";

    // Each axis arrow takes its own hover colour.
    for (const auto& [flag, key] : {std::pair{0x4u, "HandleXHover"}, std::pair{0x8u, "HandleYHover"},
                                    std::pair{0x10u, "HandleZHover"}, std::pair{0x0u, "AnchorHover"}}) {
        probe->anchors.clear();
        Anchor::AnchorItem arrow = painterItem(4, 0.0f, 0.0f, 0, flag);
        arrow.line = {painterAt(100.5f, 100.5f), painterAt(140.5f, 100.5f)};
        probe->anchors.add(arrow);
        probe->hovered = &probe->anchors.getItems()[0];
        const QImage shown = paintAndGrab(*probe);
        EXPECT_TRUE(painterNear(shown.pixel(120, 100), style(key))) << key << ": " << at(shown, 120, 100);
    }

    // A corner handle shows only while hovered: a filled disc of radius 6 with its circle.
    probe->anchors.clear();
    probe->anchors.add(painterItem(6, 100.5f, 100.5f));
    probe->hovered = &probe->anchors.getItems()[0];
    QImage shown = paintAndGrab(*probe);
    EXPECT_TRUE(painterNear(shown.pixel(100, 100), style("AnchorHover"))) << at(shown, 100, 100);
    EXPECT_TRUE(painterNear(shown.pixel(106, 100), style("AnchorHover"))) << at(shown, 106, 100);
    EXPECT_TRUE(painterNear(shown.pixel(100, 109), QColor(kGrey))) << at(shown, 100, 109);

    // A rotation ring turned 90 degrees about y: its x axis points into the screen, its z axis
    // across. Hovered, the ring about Z (through x and y) shows edge-on as a vertical line,
    // the one about Y (through z and x) as a horizontal line, the one about X as a circle.
    probe->anchors.clear();
    Anchor::AnchorItem ball = painterItem(5, 240.5f, 150.5f);
    const std::array<float, 12> turned = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    std::copy(turned.begin(), turned.end(), ball.values.begin() + 16);
    const std::array<float, 6> screen = {1, 0, 0, 0, 1, 0};
    std::copy(screen.begin(), screen.end(), ball.values.begin() + 4);
    probe->anchors.add(ball);
    probe->hovered = nullptr;
    shown = paintAndGrab(*probe);
    EXPECT_TRUE(painterNear(shown.pixel(270, 150), QColor(kGrey))) << at(shown, 270, 150);
    EXPECT_TRUE(painterNear(shown.pixel(240, 120), QColor(kGrey))) << at(shown, 240, 120);
    EXPECT_EQ(painterRingCount(shown, 240.5f, 150.5f, 60.0f, onGrey("HandleX", 0.5)), 0);
    probe->hovered = &probe->anchors.getItems()[0];
    shown = paintAndGrab(*probe);
    for (const auto& [x, y, key] : {std::tuple{270, 150, "HandleY"}, std::tuple{210, 150, "HandleY"},
                                    std::tuple{240, 120, "HandleZ"}, std::tuple{240, 182, "HandleZ"}}) {
        EXPECT_TRUE(painterNear(shown.pixel(x, y), onGrey(key, 0.5), 8)) << key << ": " << at(shown, x, y);
    }
    // The ring about X lies on the two others where they cross it, where their colours blend.
    EXPECT_GE(painterRingCount(shown, 240.5f, 150.5f, 60.0f, onGrey("HandleX", 0.5)), 650);
    // The 16-pixel circle, emphasised, between the rings.
    EXPECT_TRUE(painterNear(shown.pixel(251, 161), style("AnchorHover"), 12)) << at(shown, 251, 161);
}

// A whole-object handle hidden unless selected shows, when selected, in "AnchorSelect", solid,
// also while hovered.
TEST_F(AnchorPainterTest, TheSelectedWholeObjectHandle)
{
    Anchor::AnchorList& list = probe->anchors;
    Anchor::AnchorItem whole = painterItem(9, 100.5f, 100.5f, Anchor::AnchorItem::wholeObject, 0x10000 | 0x20000000);
    whole.object = object;
    list.add(whole);
    QImage shown = paintAndGrab(*probe);
    EXPECT_EQ(painterRingCount(shown, 100.5f, 100.5f, 36.0f, style("Anchor")), 0) << "unselected: hidden";
    EXPECT_EQ(painterRing(shown, 100.5f, 100.5f, 36.0f, style("Anchor")).dark, 0) << "unselected: no edge";
    probe->state.selected = {object.get()};
    shown = paintAndGrab(*probe);
    EXPECT_GE(painterRingCount(shown, 100.5f, 100.5f, 36.0f, style("AnchorSelect")), 715) << "selected: solid";
    probe->hovered = &list.getItems()[0];
    shown = paintAndGrab(*probe);
    EXPECT_GE(painterRingCount(shown, 100.5f, 100.5f, 36.0f, style("AnchorSelect")), 715) << "hovered and selected";
    // A whole-object handle is solid also unselected; another index of a selected object is no
    // whole-object handle.
    for (const auto& [index, flags, solid] :
         {std::tuple{Anchor::AnchorItem::wholeObject, 0x10000u, true}, std::tuple{2, 0x10000u, false}}) {
        probe->anchors.clear();
        probe->hovered = nullptr;
        Anchor::AnchorItem point = painterItem(9, 100.5f, 100.5f, index, flags);
        point.object = object;
        probe->state.selected = index == 2 ? std::vector<const Edit::Object*>{object.get()}
                                           : std::vector<const Edit::Object*>{};
        probe->anchors.add(point);
        shown = paintAndGrab(*probe);
        EXPECT_EQ(painterRingCount(shown, 100.5f, 100.5f, 36.0f, style("AnchorSelect")), 0) << index;
        const int on = painterRingCount(shown, 100.5f, 100.5f, 36.0f, style("Anchor"));
        EXPECT_EQ(on >= 700, solid) << index << ": " << on;
    }
}

// "MouseHoverHideOtherAnchor": hovering a handle hides the handles of every other effect but
// keeps the buttons.
TEST_F(AnchorPainterTest, HoveringHidesTheHandlesOfOtherEffectsButKeepsButtons)
{
    const std::shared_ptr<Effect::EffectBase> ownerA = painterOwner();
    const std::shared_ptr<Effect::EffectBase> ownerB = painterOwner();
    Anchor::AnchorList& list = probe->anchors;
    Anchor::AnchorItem mine = painterItem(9, 100.5f, 100.5f, 3);
    mine.effect = ownerA;
    Anchor::AnchorItem sibling = painterItem(8, 100.5f, 200.5f, 3);
    sibling.effect = ownerA;
    Anchor::AnchorItem other = painterItem(9, 250.5f, 100.5f, 3);
    other.effect = ownerB;
    Anchor::AnchorItem button = painterItem(1, 0.0f, 0.0f, 200000000, 0x68000);
    button.effect = ownerB;
    list.add(mine);
    list.add(sibling);
    list.add(other);
    list.add(button);
    const Platform::Draw::Bitmap* picture = AnchorPainter::getImageBitmap(service().images, 0);
    // The button's picture lies at the top of the column at the right edge.
    const auto buttonShown = [&](const QImage& shown) {
        int opaque = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::uint32_t p = picture->getPixel(x, y);
                if ((p >> 24) != 0xff) {
                    continue;
                }
                ++opaque;
                if (!painterNear(shown.pixel(448 + x, y), QColor(QRgb(p)), 2)) {
                    return false;
                }
            }
        }
        return opaque > 0;
    };
    struct Case {
        const char* name;
        bool hide, hover, other;
    };
    for (const Case& c : {Case{"setting off", false, true, true}, Case{"nothing hovered", true, false, true},
                          Case{"hovering hides the other effect", true, true, false}}) {
        probe->state.hideOtherAnchors = c.hide;
        probe->hovered = c.hover ? &list.getItems()[0] : nullptr;
        const QImage shown = paintAndGrab(*probe);
        EXPECT_EQ(painterRingCount(shown, 250.5f, 100.5f, 36.0f, style("Anchor")) > 0, c.other) << c.name;
        EXPECT_GT(painterRingCount(shown, 100.5f, 200.5f, 10.0f, style("Anchor")), 0) << c.name << ": same effect";
        EXPECT_TRUE(buttonShown(shown)) << c.name;
    }
}

// Buttons stack at the right edge with their state's picture, sampled linearly onto whole
// pixels: the picture itself. Hovered, two outlines lie on top; a state outside 0-4 raises.
TEST_F(AnchorPainterTest, ButtonsShowTheirPictureAndAnInvalidStateRaises)
{
    Anchor::AnchorList& list = probe->anchors;
    for (std::int32_t state = 0; state < 5; ++state) {
        Anchor::AnchorItem button = painterItem(1, 0.0f, 0.0f, 200000000, 0x68000);
        button.values[0] = static_cast<float>(state);
        list.add(button);
    }
    QImage shown = paintAndGrab(*probe);
    const std::array<int, 5> ids = {137, 136, 138, 147, 148};
    const auto& all = Resource::StyleImageSet::resourceIds();
    for (std::int32_t state = 0; state < 5; ++state) {
        const Platform::Draw::Bitmap* picture = AnchorPainter::getImageBitmap(service().images, state);
        const auto place = static_cast<std::size_t>(std::find(all.begin(), all.end(), ids[state]) - all.begin());
        ASSERT_LT(place, all.size());
        EXPECT_EQ(picture, service().images.bitmaps[place].createResource()) << state;
        int differ = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::uint32_t p = picture->getPixel(x, y);
                const int a = static_cast<int>(p >> 24);
                // Premultiplied over the grey.
                const auto channel = [a](std::uint32_t value) {
                    return static_cast<int>(value & 0xff) + (128 * (255 - a) + 127) / 255;
                };
                const QColor expected(channel(p >> 16), channel(p >> 8), channel(p));
                differ += painterNear(shown.pixel(448 + x, state * 32 + y), expected, 2) ? 0 : 1;
            }
        }
        EXPECT_EQ(differ, 0) << "state " << state;
    }
    probe->hovered = &list.getItems()[1];
    shown = paintAndGrab(*probe);
    EXPECT_TRUE(painterNear(shown.pixel(460, 32), style("AnchorHover"))) << "top edge: " << at(shown, 460, 32);
    EXPECT_TRUE(painterNear(shown.pixel(448, 50), style("AnchorHover"))) << "left edge: " << at(shown, 448, 50);
    EXPECT_FALSE(painterNear(shown.pixel(460, 50), style("AnchorHover"), 2)) << "the picture stays";

    probe->hovered = nullptr;
    Anchor::AnchorItem invalid = painterItem(1, 0.0f, 0.0f, 200000000, 0x68000);
    invalid.values[0] = 5.0f;
    list.add(invalid);
    try {
        paintAndGrab(*probe);
        ADD_FAILURE() << "no error for state 5";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("invalid anchor image"), std::string::npos) << text;
        EXPECT_NE(text.find("Anchor::AnchorItem::getImageBitmap"), std::string::npos) << text;
    }
    EXPECT_THROW(AnchorPainter::getImageBitmap(service().images, -1), std::runtime_error);
}

}  // namespace
