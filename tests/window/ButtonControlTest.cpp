/*
 * Checks how the button controls choose their brushes, draw their faces and answer the pointer.
 * One group of tests writes the state fields of a control directly and asks which brush it would
 * use, comparing brushes by the key they have in the host's style set. A second group paints the
 * controls and compares the grabbed pixels with rectangles in the style colours. The rest sends
 * moves, presses and releases through the fixture and looks at callbacks, state fields, repainting
 * and tooltips. Controls are built on the fixture's list, at positions and sizes the expected
 * pixels are worked out from.
 */
#include "window/widget/BitmapButtonControl.h"
#include "window/widget/ButtonControl.h"
#include "window/widget/CheckBitmapButtonControl.h"
#include "window/widget/CheckButtonControl.h"
#include "window/widget/CheckTextButtonControl.h"
#include "window/widget/IconButtonControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/ToolTip.h"

namespace {

using Control::ButtonControl;
using Control::CheckButtonControl;
using Control::IconButtonControl;
using Resource::StyleBrushSet;
using WidgetTest::Expected;
using WidgetTest::mismatches;
using WidgetTest::solidBitmap;
namespace Rgb = WidgetTest::Rgb;

using BrushMember = StyleBrushSet::Solid StyleBrushSet::*;

// A square in the middle half of the box.
const std::vector<Platform::Draw::RectF> kSquare = {{0.25f, 0.25f, 0.75f, 0.75f}};
// Holds a pointer to kSquare, so both live at namespace scope. The corners are fractions of the
// box: on a 20 pixel button at (10, 10), 0.25 and 0.75 give 5 and 15, so the square covers 15 to
// 25 on both axes.
const Media::Icon kSquareIcon{nullptr, &kSquare, nullptr};

// The tables below fill this by position: {true, false, true} is enabled, not pressed, hovered.
struct State {
    bool enabled, pressed, hovered;
};

// Writes the fields that pointer input would otherwise change, so a brush can be asked for in
// combinations such as disabled, pressed and hovered at once. A press is kept in the target's
// dragging field.
void setState(Window::WindowMouse& target, const State& s)
{
    target.enabled = s.enabled ? 1 : 0;
    target.dragging = s.pressed ? 1 : 0;
    target.hovered = s.hovered ? 1 : 0;
}

// Finds the brush by address, not by colour, so two style entries of equal colour are still told
// apart. A null pointer gives "none"; a brush that lies outside the given set, such as a copy,
// gives "?".
std::string nameOf(StyleBrushSet& set, const StyleBrushSet::Solid* brush)
{
    if (brush == nullptr) {
        return "none";
    }
    // Entries whose solid member is null have no solid brush to compare, and applying a null
    // member pointer to the set would be undefined, so they are passed over first.
    for (const StyleBrushSet::Entry& entry : StyleBrushSet::entries()) {
        if (entry.solid != nullptr && &(set.*entry.solid) == brush) {
            return entry.key;
        }
    }
    return "?";
}

// Looks brushes up in the host's own set, the one the controls take theirs from, since the address
// comparison works only within one set. Failed expectations then show style keys instead of
// addresses.
class ButtonControlTest : public WidgetTest::WidgetFixture {
public:
    std::string name(const StyleBrushSet::Solid* brush) { return nameOf(host.brushes, brush); }
    std::string name(BrushMember member) { return member ? nameOf(host.brushes, &(host.brushes.*member)) : "none"; }
};

TEST_F(ButtonControlTest, BodyBrushFollowsTheState)
{
    IconButtonControl button(list.get(), 10, 10, 20, 20);
    struct Case {
        State state;
        const char* expected;
    };
    // The rows rank the states: disabled, then pressed, then hovered, then rest. The first two
    // rows set several flags together, which is what pins the order down.
    const std::vector<Case> cases = {
        {{false, true, true}, "ButtonBodyDisable"},  // disabled wins over everything
        {{true, true, true}, "ButtonBodyPress"},     // pressed wins over hovered
        {{true, true, false}, "ButtonBodyPress"},
        {{true, false, true}, "ButtonBodyHover"},
        {{true, false, false}, "ButtonBody"},
    };
    for (const Case& c : cases) {
        setState(button, c.state);
        EXPECT_EQ(name(&ButtonControl::getBodyBrush(button, host.brushes)), c.expected)
            << c.state.enabled << c.state.pressed << c.state.hovered;
        // The overload without arguments must return the very same brush object, not merely one of
        // the same colour, because the addresses are compared.
        EXPECT_EQ(&button.getBodyBrush(), &ButtonControl::getBodyBrush(button, host.brushes));
    }
}

TEST_F(ButtonControlTest, IconButtonBackgroundAndIconColour)
{
    IconButtonControl button(list.get(), 10, 10, 20, 20);
    struct Case {
        const char* name;
        bool framed;
        BrushMember background;
        BrushMember icon;
        State state;
        const char* expectedBackground;
        const char* expectedIcon;
    };
    // Typed as a member pointer so that it fits the same columns as header and text and can be
    // tested for null in the loop.
    const auto none = BrushMember{nullptr};
    const auto header = &StyleBrushSet::titleHeader;
    const auto text = &StyleBrushSet::text;
    // The background brush gives way to the body brush under hover or press only if an icon brush
    // is set too; alone it stays, and the icon shows the state instead. With a frame, the
    // background brush counts at rest only beside an icon brush: header alone gives "ButtonBody",
    // header with text gives "TitleHeader".
    const std::vector<Case> cases = {
        {"bare: no body, icon in the body colours", false, none, none, {true, false, false}, "none", "ButtonBody"},
        {"bare and hovered", false, none, none, {true, false, true}, "none", "ButtonBodyHover"},
        {"bare and pressed", false, none, none, {true, true, true}, "none", "ButtonBodyPress"},
        {"bare and disabled", false, none, none, {false, false, false}, "none", "ButtonBodyDisable"},
        {"background only", false, header, none, {true, false, true}, "TitleHeader", "ButtonBodyHover"},
        {"both brushes at rest", false, header, text, {true, false, false}, "TitleHeader", "Text"},
        {"both brushes hovered", false, header, text, {true, false, true}, "ButtonBodyHover", "Text"},
        {"both brushes pressed", false, header, text, {true, true, false}, "ButtonBodyPress", "Text"},
        {"icon brush only", false, none, text, {true, false, false}, "ButtonBody", "Text"},
        {"framed", true, none, none, {true, false, false}, "ButtonBody", "Text"},
        {"framed and disabled", true, none, none, {false, false, false}, "ButtonBodyDisable", "TextDisable"},
        {"framed with a background at rest", true, header, none, {true, false, false}, "ButtonBody", "Text"},
        {"framed with both brushes at rest", true, header, text, {true, false, false}, "TitleHeader", "Text"},
    };
    for (const Case& c : cases) {
        button.framed = c.framed;
        // A null member pointer must not be applied to the brush set, so "none" is turned into a
        // null brush here. Framing, both brushes and the state are written on each pass, which
        // keeps one row from leaking into the next.
        button.backgroundBrush = c.background ? &(host.brushes.*c.background) : nullptr;
        button.iconBrush = c.icon ? &(host.brushes.*c.icon) : nullptr;
        setState(button, c.state);
        EXPECT_EQ(name(button.getBackground()), c.expectedBackground) << c.name;
        EXPECT_EQ(name(&button.getIconColor()), c.expectedIcon) << c.name;
    }
}

TEST_F(ButtonControlTest, CheckButtonBackground)
{
    CheckButtonControl button(list.get(), 10, 10, 20, 20);
    // The constructor's defaults are checked before the loop overwrites framed. The background
    // brush is never changed afterwards, so "Grouping" in the table is this default.
    EXPECT_TRUE(button.framed);
    EXPECT_EQ(name(button.backgroundBrush), "Grouping");
    struct Case {
        const char* name;
        bool framed, checked, function;
        State state;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"framed and on keeps the body colour", true, true, false, {true, false, false}, "ButtonBody"},
        {"framed and off", true, false, false, {true, false, false}, "Grouping"},
        {"unframed and on shows the state only in its face", false, true, false, {true, false, false}, "Grouping"},
        {"hovered", false, false, false, {true, false, true}, "ButtonBodyHover"},
        {"pressed", false, true, false, {true, true, false}, "ButtonBodyPress"},
        {"the function replaces the background", false, false, true, {true, false, false}, "GroupingSelect"},
        {"but not the body while on and framed", true, true, true, {true, false, false}, "ButtonBody"},
        {"disabled and on", true, true, false, {false, false, false}, "ButtonBodyDisable"},
    };
    for (const Case& c : cases) {
        button.framed = c.framed;
        button.checkState = c.checked;
        // Cleared on each pass, or the function set for one row would still supply the background
        // in the rows after it.
        button.backgroundBrushFunction = nullptr;
        if (c.function) {
            button.backgroundBrushFunction = [this] { return &host.brushes.groupingSelect; };
        }
        setState(button, c.state);
        EXPECT_EQ(name(button.getBackground()), c.expected) << c.name;
    }
}

TEST_F(ButtonControlTest, BitmapButtonBackground)
{
    Control::BitmapButtonControl button(list.get(), 10, 10, 20, 20);
    EXPECT_FALSE(button.framed);
    EXPECT_EQ(name(button.backgroundBrush), "Background");
    struct Case {
        const char* name;
        bool framed, background;
        State state;
        const char* expected;
    };
    // Unlike the icon button, a null background brush here means no background in any row that has
    // one, neither when hovered nor when framed. With a brush set, hover and press replace it by
    // the body brush, and a frame does so even at rest.
    const std::vector<Case> cases = {
        {"at rest", false, true, {true, false, false}, "Background"},
        {"hovered", false, true, {true, false, true}, "ButtonBodyHover"},
        {"pressed", false, true, {true, true, false}, "ButtonBodyPress"},
        {"framed at rest", true, true, {true, false, false}, "ButtonBody"},
        {"framed and disabled", true, true, {false, false, false}, "ButtonBodyDisable"},
        {"no background even when hovered", false, false, {true, false, true}, "none"},
        {"no background framed", true, false, {true, false, false}, "none"},
    };
    for (const Case& c : cases) {
        button.framed = c.framed;
        button.backgroundBrush = c.background ? &host.brushes.background : nullptr;
        setState(button, c.state);
        EXPECT_EQ(name(button.getBackground()), c.expected) << c.name;
    }
}

TEST_F(ButtonControlTest, PicturesOnScreen)
{
    // The controls get raw pointers to these pictures, so the owners are declared before them and
    // are destroyed after them.
    const auto red = solidBitmap(0xc00000);
    const auto blue = solidBitmap(0x0000c0);
    Control::BitmapButtonControl plain(list.get(), 10, 10, 20, 20);
    plain.bitmap = red.get();
    Control::BitmapButtonControl framed(list.get(), 40, 10, 20, 20);
    framed.bitmap = blue.get();
    framed.framed = true;
    Control::CheckBitmapButtonControl on(list.get(), 70, 10, 20, 20, false);
    on.onBitmap = red.get();
    on.offBitmap = blue.get();
    on.checkState = true;
    // checkState is left at its default, which is expected to show offBitmap. The last constructor
    // argument is true here and false for the button before, and only this one is expected to have
    // a border.
    Control::CheckBitmapButtonControl off(list.get(), 100, 10, 20, 20, true);
    off.onBitmap = red.get();
    off.offBitmap = blue.get();
    // Only one picture set: the other state shows the body alone.
    Control::CheckBitmapButtonControl missing(list.get(), 130, 10, 20, 20, false);
    missing.onBitmap = red.get();
    paintAll();
    Expected expected(WidgetFixture::kWidth, WidgetFixture::kHeight, Rgb::background);
    // The picture fills the whole 20 by 20 box, and the 2 pixel frame lies over its edge, so the
    // frame is added after the rectangle.
    expected.rect(10, 10, 30, 30, 0xc00000);
    expected.rect(40, 10, 60, 30, 0x0000c0).frame(40, 10, 60, 30, 2, Rgb::border);
    expected.rect(70, 10, 90, 30, 0xc00000);
    expected.rect(100, 10, 120, 30, 0x0000c0).frame(100, 10, 120, 30, 2, Rgb::border);
    expected.rect(130, 10, 150, 30, Rgb::grouping);
    // The compared area takes in the gaps between the buttons as well, so a control that paints
    // beyond its box fails too.
    EXPECT_EQ(mismatches(*grab(), expected, 0, 0, 200, 40), std::vector<std::string>{});
}

TEST_F(ButtonControlTest, CheckTextLabelIsCentredButNeverNearerThanTwoPixels)
{
    Control::CheckTextButtonControl button(list.get(), 10, 10, 200, 30);
    EXPECT_TRUE(button.framed);
    button.text = L"表示";
    // Measures the label with the button's own first font, so the expected offsets follow whatever
    // font the machine provides instead of fixed numbers.
    Resource::TextLayout layout([&](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create((*button.Font)[0], button.text.c_str(), 0);
    });
    const Resource::TextLayout::Size size = layout.getSize();
    // The size is rounded up before centring. A label 32.4 wide counts as 33 and starts at (200 -
    // 33) / 2 = 83, the integer division dropping the half.
    const auto tw = static_cast<int>(std::ceil(size.width));
    const auto th = static_cast<int>(std::ceil(size.height));
    EXPECT_EQ(button.getTextOffset().x, (200 - tw) / 2);
    EXPECT_EQ(button.getTextOffset().y, (30 - th) / 2);
    // Wider and higher than the button.
    button.text = L"とても長いラベルの文字列がボタンの幅を越える";
    // Centring a label wider than 40 and higher than 8 would give a negative offset, for instance
    // (40 - 200) / 2 = -80, and lose the start of the text. The offset must stop at 2 on both
    // axes.
    button.layoutWidth = 40;
    button.layoutHeight = 8;
    list->updateRect();
    EXPECT_EQ(button.getTextOffset().x, 2);
    EXPECT_EQ(button.getTextOffset().y, 2);
}

TEST_F(ButtonControlTest, CheckTextLabelOnScreen)
{
    Control::CheckTextButtonControl button(list.get(), 10, 10, 40, 24);
    button.framed = false;
    button.text = L"とても長いラベルの文字列";
    // Columns with ink: pixels that go from the body colour at least 3/4 of the way to the colour.
    const auto textColumns = [&](std::uint32_t colour) {
        const auto shown = grab();
        // Tests the three colour channels one by one, and one that falls short rejects the pixel.
        // Antialiased edges are thus left out, as they are mixtures of ink and body colour.
        const auto toward = [](std::uint32_t pixel, std::uint32_t base, std::uint32_t ink) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int p = static_cast<int>((pixel >> shift) & 0xff);
                const int b = static_cast<int>((base >> shift) & 0xff);
                const int i = static_cast<int>((ink >> shift) & 0xff);
                // The sign makes one comparison serve lighter and darker ink, and the factors 4
                // and 3 avoid fractions. From base 40 to ink 240 the limit is 190: 4 * 150 = 600
                // is not below 3 * 200 = 600, while 189 gives 596 and fails. A channel equal in
                // base and ink must match exactly.
                if (b == i ? p != b : 4 * (p - b) * (i > b ? 1 : -1) < 3 * (i - b) * (i > b ? 1 : -1)) {
                    return false;
                }
            }
            return true;
        };
        std::vector<int> columns;
        // Scans 80 by 40 pixels, more than the button covers, so ink that escapes on the right
        // shows up as a column beyond 49. Columns are added once each and from left to right, so
        // front() and back() are the outermost ones.
        for (int x = 0; x < 80; ++x) {
            for (int y = 0; y < 40; ++y) {
                if (toward(shown->getPixel(x, y) & 0xffffffu, Rgb::grouping, colour)) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    };
    // Off: greyed; it starts at x = 2 and is cut at the button's right edge.
    paintAll();
    std::vector<int> grey = textColumns(Rgb::textDisable);
    ASSERT_FALSE(grey.empty());
    // The label starts 2 pixels into the button, at 12; up to 3 more are allowed for the blank
    // space in front of the first glyph.
    EXPECT_GE(grey.front(), 10 + 2);
    EXPECT_LE(grey.front(), 10 + 5);
    // The button covers columns 10 to 49, so ink in column 49 and none after it shows that the
    // label runs to the edge and is cut there.
    EXPECT_EQ(grey.back(), 10 + 39);
    EXPECT_TRUE(textColumns(Rgb::text).empty());
    // On: drawn in the text colour.
    button.checkState = true;
    paintAll();
    const std::vector<int> bright = textColumns(Rgb::text);
    ASSERT_FALSE(bright.empty());
    EXPECT_GE(bright.front(), 10 + 2);
    EXPECT_EQ(bright.back(), 10 + 39);
}

// The click comes with the press, and the press stays the button's until the release.
TEST_F(ButtonControlTest, ClickFiresOnThePressEvenWhenThePointerLeavesBeforeTheRelease)
{
    IconButtonControl button(list.get(), 10, 10, 20, 20);
    IconButtonControl other(list.get(), 100, 10, 20, 20);
    std::vector<std::string> clicks;
    // Records the dragging field as it is during the call: "pressed=1" shows that the press is
    // stored before the callback runs.
    button.clickCallback = [&](ButtonControl& b) {
        clicks.push_back("button pressed=" + std::to_string(b.dragging));
    };
    other.clickCallback = [&](ButtonControl&) { clicks.push_back("other"); };

    move(15, 15);
    EXPECT_EQ(button.hovered, 1);
    press(15, 15);
    EXPECT_EQ(clicks, (std::vector<std::string>{"button pressed=1"}));
    // Out of the button, over the other one, then released there.
    move(110, 15);
    EXPECT_EQ(button.dragging, 1);
    release(110, 15);
    EXPECT_EQ(clicks, (std::vector<std::string>{"button pressed=1"}));
    EXPECT_EQ(button.dragging, 0);
    // The release belonged to the button: the window never sees it.
    EXPECT_EQ(proc.releasesSeen, 0);

    // A disabled button takes no press.
    button.enabled = 0;
    // Emptied so that a click taken by the disabled button would be noticed. The pointer was left
    // at 110 and is brought back over the button first.
    clicks.clear();
    move(15, 15);
    click(15, 15);
    EXPECT_TRUE(clicks.empty());
    // An owner that changes the callback from inside it does not cut its own call short.
    button.enabled = 1;
    int replaced = 0;
    // Assigning the callback destroys the stored function while its body is running, and the line
    // after still uses a captured reference. "first" must therefore be recorded by the first
    // click, and only the second click may reach the replacement.
    button.clickCallback = [&](ButtonControl& b) {
        b.clickCallback = [&](ButtonControl&) { ++replaced; };
        clicks.push_back("first");
    };
    move(16, 16);
    click(16, 16);
    click(17, 16);
    EXPECT_EQ(clicks, (std::vector<std::string>{"first"}));
    EXPECT_EQ(replaced, 1);
}

// The face follows the real input: lit under the pointer, pressed until the release even
// outside, back to rest once the pointer has gone.
TEST_F(ButtonControlTest, FaceFollowsThePointerAndThePress)
{
    IconButtonControl button(list.get(), 10, 10, 20, 20);
    button.framed = true;
    const auto body = [&] {
        const auto shown = grab();
        // The point is 3 pixels inside the corner, just past the 2 pixel frame, so it shows the
        // body colour.
        return shown->getPixel(13, 13) & 0xffffffu;
    };
    struct Step {
        const char* name;
        std::function<void()> input;
        std::uint32_t expected;
    };
    // Each step starts from what the one before left behind, so the order matters: the press needs
    // the pointer over the button, and the move to (100, 100) needs the button still held.
    const std::vector<Step> steps = {
        {"at rest", [] {}, Rgb::buttonBody},
        {"pointer over it", [&] { move(15, 15); }, Rgb::buttonBodyHover},
        {"pressed", [&] { press(15, 15); }, Rgb::buttonBodyPress},
        {"pressed, pointer outside", [&] { move(100, 100); }, Rgb::buttonBodyPress},
        {"released outside, pointer moving on",
         [&] {
             release(100, 100);
             move(101, 100);
         },
         Rgb::buttonBody},
    };
    paintAll();
    for (const Step& step : steps) {
        step.input();
        // The button repaints itself; nothing else draws.
        QApplication::processEvents();
        EXPECT_EQ(body(), step.expected) << step.name;
    }
}

TEST_F(ButtonControlTest, CheckButtonFlipsAndTheCallbackSeesTheNewState)
{
    CheckButtonControl button(list.get(), 10, 10, 20, 20);
    std::vector<bool> seen;
    // Reads the state inside the callback. Starting from off, three clicks must give true, false,
    // true; a callback run before the flip would give the opposite values.
    button.setCheckCallback([&](CheckButtonControl& b) { seen.push_back(b.checkState); });
    move(15, 15);
    click(15, 15);
    move(16, 15);
    click(16, 15);
    move(17, 15);
    click(17, 15);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(button.checkState);
    // The owner shows a model value: nothing is called.
    button.checkState = false;
    // Painting after the direct write must not call the callback either: the count stays at the
    // three clicks.
    button.procPaint();
    EXPECT_EQ(seen.size(), 3u);
    // Without a callback the click still flips.
    button.checkCallback = nullptr;
    // The state was set to off above, so this one click has to bring it to true.
    move(15, 16);
    click(15, 16);
    EXPECT_TRUE(button.checkState);
}

TEST_F(ButtonControlTest, TooltipShowsBelowThePointerUntilItMoves)
{
    IconButtonControl quiet(list.get(), 10, 10, 20, 20);
    IconButtonControl talking(list.get(), 50, 10, 20, 20);
    talking.toolTipText = L"拡大";

    // This button has no tooltip text, so resting the pointer on it must show nothing.
    move(15, 15);
    hover();
    EXPECT_FALSE(Window::ToolTips::isShown());

    move(55, 15);
    hover();
    ASSERT_TRUE(Window::ToolTips::isShown());
    EXPECT_EQ(Window::ToolTips::getText(), L"拡大");
    EXPECT_EQ(Window::ToolTips::getDuration(), -1);
    // One pixel is enough to hide the tooltip, even though the pointer is still over the same
    // button.
    move(56, 15);
    EXPECT_FALSE(Window::ToolTips::isShown());
}

// Screens of the faces, against pictures made of the expected rectangles in the style colours.
TEST_F(ButtonControlTest, FacesOnScreen)
{
    IconButtonControl bare(list.get(), 10, 10, 20, 20);
    bare.icon = &kSquareIcon;
    IconButtonControl framed(list.get(), 40, 10, 20, 20);
    framed.icon = &kSquareIcon;
    framed.framed = true;
    CheckButtonControl on(list.get(), 70, 10, 20, 20);
    on.checkState = true;
    CheckButtonControl off(list.get(), 100, 10, 20, 20);
    CheckButtonControl unframedOn(list.get(), 130, 10, 20, 20);
    unframedOn.checkState = true;
    unframedOn.framed = false;
    // Half outside its list's area: drawn in place and cut at the edge.
    IconButtonControl cut(list.get(), -10, 10, 20, 20);
    cut.framed = true;

    // Later shapes cover earlier ones, so each box is filled first, then its icon, then its frame.
    // The button placed at x = -10 is expected at 310 to 330.
    const auto atRest = [](Expected& e) {
        e.rect(15, 15, 25, 25, Rgb::buttonBody);  // the bare icon, no body
        e.rect(40, 10, 60, 30, Rgb::buttonBody).rect(45, 15, 55, 25, Rgb::text).frame(40, 10, 60, 30, 2, Rgb::border);
        e.rect(70, 10, 90, 30, Rgb::buttonBody).frame(70, 10, 90, 30, 2, Rgb::border);
        e.rect(100, 10, 120, 30, Rgb::grouping).frame(100, 10, 120, 30, 2, Rgb::border);
        e.rect(130, 10, 150, 30, Rgb::grouping);
        e.rect(310, 10, 330, 30, Rgb::buttonBody).frame(310, 10, 330, 30, 2, Rgb::border);
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void(Expected&)> draw;
    };
    const std::vector<Case> cases = {
        {"at rest", [] {}, atRest},
        {"bare icon hovered lights up, framed one disabled greys",
         [&] {
             bare.hovered = 1;
             framed.enabled = 0;
         },
         [&](Expected& e) {
             atRest(e);
             // Draws over the two faces that changed and keeps the rest of the picture at rest,
             // which also checks that the other buttons are not affected.
             e.rect(15, 15, 25, 25, Rgb::buttonBodyHover);
             e.rect(40, 10, 60, 30, Rgb::buttonBodyDisable)
                 .rect(45, 15, 55, 25, Rgb::textDisable)
                 .frame(40, 10, 60, 30, 2, Rgb::border);
         }},
    };
    // The changes a case makes to the buttons are not undone, so a case added later starts from
    // the state the previous ones left.
    for (const Case& c : cases) {
        c.setUp();
        paintAll();
        const auto shown = grab();
        // The last comparison reads up to x = 320, so a narrower picture ends the test here. Of
        // the cut button only columns 310 to 319 are compared.
        ASSERT_GE(shown->getWidth(), 320);
        Expected expected(WidgetFixture::kWidth, WidgetFixture::kHeight, Rgb::background);
        c.draw(expected);
        // The ticks of the two "on" buttons are strokes; their boxes are compared apart from them.
        EXPECT_EQ(mismatches(*shown, expected, 0, 0, 70, 40), std::vector<std::string>{}) << c.name;
        // Begins at 100, past the first ticked button, and stops at 130, before the second.
        EXPECT_EQ(mismatches(*shown, expected, 100, 0, 130, 40), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(mismatches(*shown, expected, 150, 0, 320, 40), std::vector<std::string>{}) << c.name;
    }
    // The tick: text colour on its stroke, body colour elsewhere inside the frame.
    const auto shown = grab();
    // The last case altered only the bare and the framed icon button, so both ticked buttons are
    // still at rest in this picture. The mask drops the top byte, leaving the colour alone.
    const auto rgb = [&](int x, int y) { return shown->getPixel(x, y) & 0xffffffu; };
    // m = 20: the lines meet at (8, 15); the stroke is 2.2 wide.
    EXPECT_EQ(rgb(70 + 8, 10 + 14), Rgb::text);
    // Four pixels in from the corner is inside the 2 pixel frame and well away from the stroke, so
    // the body must show here. The unframed button below has the grouping colour at the same spot,
    // although it is on as well.
    EXPECT_EQ(rgb(70 + 4, 10 + 4), Rgb::buttonBody);
    EXPECT_EQ(rgb(130 + 8, 10 + 14), Rgb::text);
    EXPECT_EQ(rgb(130 + 4, 10 + 4), Rgb::grouping);
}

}  // namespace
