/*
 * Shows and edits one colour, kept in the panel's state, through a hue ring with a
 * saturation/value square, RGB sliders, HSV sliders and a preview swatch. An edit writes the new
 * colour into that state and then calls the panel's applyColor; drags and slider edits are
 * bracketed by beginGesture and endGesture. The controls read the state again when they paint or
 * when updateValues runs, so a change made in one can show in the others. The ring also caches its
 * picture by hue and size.
 */
#include "panel/tool/EffectColorControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/ImageBuffer.h"
#include "media/resource/StyleBrushSet.h"
#include "panel/property/EffectItemColorValue.h"
#include "panel/property/PanelSliderSettings.h"
#include "panel/property/SettingComponent.h"
#include "panel/tool/EffectColorSettingComponent.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "window/MouseCursor.h"
#include "window/widget/EditFocusGroup.h"

namespace Component {

namespace {

// The RGBA bytes format of the drawing bitmaps made from CPU pictures.
constexpr std::uint32_t kRgbaFormat = 28;

// Alpha is fixed at 1, so a translucent colour still shows as a solid swatch.
Platform::Draw::SolidColorBrush swatchBrush(const Media::ColorF& color)
{
    return Platform::Draw::SolidColorBrush(Platform::Draw::Color{color.r, color.g, color.b, 1.0f});
}

Platform::Draw::SolidColorBrush outlineBrush(const Media::ColorF& color)
{
    const float grey = contrastGrey(color);
    return Platform::Draw::SolidColorBrush(Platform::Draw::Color{grey, grey, grey, 1.0f});
}

void drawQuad(Media::RenderTarget& target, const Platform::Draw::PointF (&corners)[4],
              const Platform::Draw::Brush* brush, float width)
{
    // The first corner is repeated as a fifth point to close the outline.
    const Platform::Draw::PointF closed[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    target.drawPath(closed, 5, brush, width, nullptr);
}

}  // namespace

EffectColorCircleControl::EffectColorCircleControl(Window::WindowControlList* list, EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(list, 0, 0, 0, 0), panel(owner)
{
}

EffectColorCircleControl::~EffectColorCircleControl() = default;

// The layout comes first, because updateImage compares the cached picture with the new side
// length.
void EffectColorCircleControl::procMove()
{
    geometry = EffectColorCircleGeometry::layout(fullRect.width, fullRect.height);
    updateImage();
}

void EffectColorCircleControl::updateImage()
{
    if (geometry.c == 0) {
        return;
    }
    // The base angle is not part of this test. A change of it has to go through invalidateImage,
    // whose cached hue of -1 matches no hue from 0 to 1 and so forces a rebuild.
    if (panel.state.hue == cachedHue && image && imageSide == geometry.c) {
        return;
    }
    cachedHue = panel.state.hue;
    const std::vector<std::uint8_t> pixels = geometry.buildImage(panel.state.hue, panel.baseAngle);
    const auto side = static_cast<std::uint32_t>(geometry.c);
    Media::ImageBuffer buffer(kRgbaFormat, side, side, side * 4);
    // Rows are copied one at a time because the target steps by its own pitch while the source is
    // packed: with a side of 200, each source row is 800 bytes and row 3 starts at byte 2400.
    for (std::uint32_t row = 0; row < side; ++row) {
        std::memcpy(buffer.pixels.data + std::size_t(row) * buffer.pitch,
                    pixels.data() + std::size_t(row) * side * 4, std::size_t(side) * 4);
    }
    // The bitmap is declared premultiplied, so the bytes from buildImage must have their colour
    // already scaled by alpha.
    image = buffer.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
    imageSide = geometry.c;
}

void EffectColorCircleControl::onMouseMove(std::int32_t x, std::int32_t y)
{
    // Part 1 is the ring, 2 the square and 0 neither. A repaint happens only when the part
    // changes, not for each move.
    const std::int32_t part = geometry.hoverPartAt(x, y);
    if (part != hoverPart) {
        hoverPart = part;
        procPaint();
    }
}

void EffectColorCircleControl::onMouseLeave()
{
    hoverPart = 0;
    procPaint();
}

void EffectColorCircleControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    // The part comes from the last hover, not from the press point. A press during a running drag
    // is ignored, so beginGesture is not called twice for one endGesture.
    if (hoverPart == 0 || dragPart != 0) {
        return;
    }
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, mouseCursor->getCursor());
    }
    dragPart = hoverPart;
    dragX = x;
    dragY = y;
    // The gesture opens before the first pick, so the colour change made by the press itself falls
    // inside it.
    panel.beginGesture();
    pickAt(x, y);
}

void EffectColorCircleControl::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    if (dragPart != 0) {
        // Offsets are added to the press point, which stays fixed during the drag: pressed at x
        // 50, a dx of 12 picks at 62. The part stays fixed too, so a drag begun on the ring keeps
        // picking for the ring when it crosses the square.
        pickAt(dragX + dx, dragY + dy);
    }
}

void EffectColorCircleControl::onCaptureEnd()
{
    endDrag();
}

// Cancelling ends the drag just like a release; no earlier colour is put back here.
void EffectColorCircleControl::onCaptureCancel()
{
    endDrag();
}

void EffectColorCircleControl::pickAt(std::int32_t x, std::int32_t y)
{
    if (geometry.pickAt(dragPart, x, y, panel.baseAngle, panel.state)) {
        panel.applyColor();
    }
}

void EffectColorCircleControl::endDrag()
{
    // This guard pairs each endGesture with a drag that was really started, even if both capture
    // callbacks arrive.
    if (dragPart == 0) {
        return;
    }
    dragPart = 0;
    panel.endGesture();
    // The highlight is cleared and comes back with the next mouse move over a part.
    hoverPart = 0;
    procPaint();
}

void EffectColorCircleControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    fillArea(brushes->grouping.createResource());
    if (geometry.c == 0) {
        return;
    }
    // The hue may have been changed by a slider since the last paint, so the picture is checked
    // again before it is drawn.
    updateImage();
    const std::int32_t c = geometry.c;
    const std::int32_t t = geometry.t;
    drawBitmap(image.get(), geometry.left, geometry.top, geometry.left + c, geometry.top + c, 1.0f,
               Platform::Draw::Interpolation::NearestNeighbor);
    const float cx = geometry.left + c / 2.0f;
    const float cy = geometry.top + c / 2.0f;
    const Platform::Draw::Brush* hover = brushes->anchorHover.createResource();
    if (hoverPart == 1) {
        // The ring lies between two circles, t apart: with c 200 and t 20 the radii are 100 and
        // 80.
        drawCircle(cx, cy, c / 2.0f, hover, 1.5f);
        drawCircle(cx, cy, (c - 2 * t) / 2.0f, hover, 1.5f);
    } else if (hoverPart == 2) {
        const float q = geometry.side / 2.0f + 0.5f;
        const Platform::Draw::PointF square[4] = {{cx - q, cy - q}, {cx + q, cy - q}, {cx + q, cy + q}, {cx - q, cy + q}};
        drawQuad(*this, square, hover, 1.2f);
    }
    // Hue counts in turns and the base angle in degrees, hence the division by 360. Angle 0 points
    // up and grows clockwise: hue 0.25 with base angle 0 gives s = 1 and k = 0, which puts the
    // marker at the right of the ring.
    const double phi = (panel.state.hue - panel.baseAngle / 360.0) * 2.0 * std::numbers::pi;
    const auto s = static_cast<float>(std::sin(phi));
    const auto k = static_cast<float>(std::cos(phi));
    const Platform::Draw::PointF p{cx + (c - t) / 2.0f * s, cy - (c - t) / 2.0f * k};
    // u runs along the radius for half the marker's length, one pixel short of each ring edge, and
    // n runs across it for half the width. The four sums and differences of the two are the
    // corners of the turned rectangle.
    const Platform::Draw::PointF u{(t - 2) / 2.0f * s, -(t - 2) / 2.0f * k};
    const Platform::Draw::PointF n{1.5f * -k, 1.5f * -s};
    const Platform::Draw::PointF marker[4] = {{p.x + u.x + n.x, p.y + u.y + n.y},
                                              {p.x - u.x + n.x, p.y - u.y + n.y},
                                              {p.x - u.x - n.x, p.y - u.y - n.y},
                                              {p.x + u.x - n.x, p.y + u.y - n.y}};
    drawQuad(*this, marker, brushes->anchor.createResource(), 2.0f);
    // Saturation grows to the right and value grows upward: with a side of 100, saturation 0.75
    // and value 0.75 lie 25 pixels right of and 25 above the centre.
    const float mx = cx + (panel.state.saturation - 0.5f) * geometry.side;
    const float my = cy + (0.5f - panel.state.value) * geometry.side;
    // The wider stroke goes first, so one pixel of the edge colour remains on either side of the
    // narrower one.
    drawCircle(mx, my, 3.5f, brushes->anchorEdge.createResource(), 4.0f);
    drawCircle(mx, my, 3.5f, brushes->anchor.createResource(), 2.0f);
}

EffectColorInputBase::EffectColorInputBase(Window::WindowControlList* list, EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(list, 0, 0, 0, 0),
      panel(owner),
      rows(list->host, &fullRect, &clippedRect, list->depth + 1)
{
}

EffectColorInputBase::~EffectColorInputBase()
{
    // The children were built with a pointer to rows, so they are released while rows still
    // exists.
    for (auto& slider : sliders) {
        slider.reset();
    }
    for (auto& label : labels) {
        label.reset();
    }
}

// Called from the derived constructors, once per control. Each row is a square label with its
// slider to the right: for an item height of 24 the rows start at y 2, 28 and 54.
void EffectColorInputBase::build(const std::array<const wchar_t*, 3>& names, double maximum, double step)
{
    const std::int32_t l = Setting::Metric::settingItemHeight;
    const auto group = std::make_shared<Control::EditFocusGroup::Group>();
    for (std::size_t k = 0; k < 3; ++k) {
        const std::int32_t y = 2 + static_cast<std::int32_t>(k) * (l + 2);
        labels[k] = std::make_unique<Control::TextControl>(&rows, 0, y, l, l, names[k], 1);
        sliders[k] = std::make_unique<Control::SliderInputControl>(&rows, l, y, l);
        Control::SliderInputControl& slider = *sliders[k];
        slider.layoutWidth = 0;
        slider.setRange(0.0, 0.0, maximum, step);
        slider.edit->joinGroup(group);
        slider.beginCallback = [this](Control::SliderInputControl&) { panel.beginGesture(); };
        slider.endCallback = [this](Control::SliderInputControl&) { panel.endGesture(); };
        // k is captured by value, so each slider keeps reporting its own row to onValue after the
        // loop has ended.
        slider.changeCallback = [this, k](Control::SliderInputControl& changed) { onValue(k, changed.getValue()); };
    }
    rows.updateRect();
}

void EffectColorInputBase::copySliderOptions()
{
    for (auto& slider : sliders) {
        applyPanelSliderSettings(System::Singleton<SettingComponent>::getInstance(), *slider);
        // Set after the panel settings, so the step buttons stay on whatever those settings say.
        slider->alwaysShowStepButtons = true;
    }
}

void EffectColorInputBase::procMove()
{
    rows.updateRect();
}

void EffectColorInputBase::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    {
        const PaintScope paint(*this);
        fillArea(brushes->grouping.createResource());
    }
    for (std::size_t k = 0; k < 3; ++k) {
        labels[k]->procPaint();
        sliders[k]->procPaint();
    }
}

EffectColorInputRGBControl::EffectColorInputRGBControl(Window::WindowControlList* list,
                                                       EffectColorSettingComponent& owner)
    : EffectColorInputBase(list, owner)
{
    build({L"R", L"G", L"B"}, 255.0, 1.0);
    // The first fill happens here because updateValues is pure virtual in the base and cannot be
    // reached from its constructor.
    updateValues();
}

void EffectColorInputRGBControl::updateValues()
{
    copySliderOptions();
    const Media::RGB8 bytes = Media::convertColorToRGB8(panel.state.current);
    const std::uint8_t values[3] = {bytes.r, bytes.g, bytes.b};
    for (std::size_t k = 0; k < 3; ++k) {
        sliders[k]->setValue(values[k]);
    }
}

void EffectColorInputRGBControl::onValue(std::size_t row, double value)
{
    Media::ColorF color = panel.state.current;
    float* channels[3] = {&color.r, &color.g, &color.b};
    *channels[row] = static_cast<float>(std::trunc(value)) / 255.0f;
    panel.setColor(color);
    panel.applyColor();
}

EffectColorInputHSVControl::EffectColorInputHSVControl(Window::WindowControlList* list,
                                                       EffectColorSettingComponent& owner)
    : EffectColorInputBase(list, owner)
{
    build({L"H", L"S", L"V"}, 360.0, 0.1);
    // build gives all three rows the hue range up to 360; saturation and value are narrowed to
    // percent before the first values are set.
    sliders[1]->setRange(0.0, 0.0, 100.0, 0.1);
    sliders[2]->setRange(0.0, 0.0, 100.0, 0.1);
    updateValues();
}

void EffectColorInputHSVControl::updateValues()
{
    copySliderOptions();
    // The state holds all three as fractions: hue 0.5 shows as 180 and saturation 0.25 as 25.
    // onValue divides by the same factors.
    sliders[0]->setValue(panel.state.hue * 360.0);
    sliders[1]->setValue(panel.state.saturation * 100.0);
    sliders[2]->setValue(panel.state.value * 100.0);
}

void EffectColorInputHSVControl::onValue(std::size_t row, double value)
{
    // The fractions are written directly, not through an RGB colour as in the RGB control, because
    // a grey has no hue that could be recovered from its channels. applyCache has to run before
    // applyColor.
    EffectColorState& state = panel.state;
    if (row == 0) {
        state.hue = static_cast<float>(std::clamp(value / 360.0, 0.0, 1.0));
    } else if (row == 1) {
        state.saturation = static_cast<float>(std::clamp(value / 100.0, 0.0, 1.0));
    } else {
        state.value = static_cast<float>(std::clamp(value / 100.0, 0.0, 1.0));
    }
    state.applyCache();
    panel.applyColor();
}

EffectColorPreviewControl::EffectColorPreviewControl(Window::WindowControlList* list,
                                                     EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(list, 0, 0, 0, 0), panel(owner)
{
}

void EffectColorPreviewControl::procMove()
{
    // The previous swatch takes the last quarter of each axis: for 100 by 40 it starts at 75, 30.
    x0 = fullRect.width * 3 / 4;
    y0 = fullRect.height * 3 / 4;
}

void EffectColorPreviewControl::onMouseMove(std::int32_t x, std::int32_t y)
{
    const bool over = x >= x0 && y >= y0;
    if (over != hoveredPrevious) {
        hoveredPrevious = over;
        procPaint();
    }
}

void EffectColorPreviewControl::onMouseLeave()
{
    hoveredPrevious = false;
    procPaint();
}

void EffectColorPreviewControl::onLButtonDown(std::int32_t, std::int32_t)
{
    // The press position is ignored; the hover flag from the last mouse move decides.
    if (hoveredPrevious) {
        panel.swapPrevious();
    }
}

void EffectColorPreviewControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    const Media::ColorF& current = panel.state.current;
    const Media::ColorF& previous = panel.state.previous;
    const auto currentFill = swatchBrush(current);
    const auto currentLine = outlineBrush(current);
    // The current swatch stops 3 pixels short of the right and lower edges, while the previous one
    // reaches them and is painted later, so it overlaps the corner and sticks out.
    fillRectangle(0.0f, 0.0f, static_cast<float>(w - 3), static_cast<float>(h - 3), &currentFill);
    drawRectangle(0, 0, w - 3, h - 3, &currentLine, 1, nullptr);
    const auto previousFill = swatchBrush(previous);
    const auto previousLine = outlineBrush(previous);
    fillRectangle(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w), static_cast<float>(h),
                  &previousFill);
    drawRectangle(x0, y0, w, h, &previousLine, 2, nullptr);
    if (hoveredPrevious) {
        drawRectangle(x0 + 1, y0 + 1, w - 1, h - 1, brushes->anchorEdge.createResource(), 3, nullptr);
        drawRectangle(x0 + 1, y0 + 1, w - 1, h - 1, brushes->anchorHover.createResource(), 2, nullptr);
    }
}

}  // namespace Component
