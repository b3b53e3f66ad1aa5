/*
 * Draws an object's frames as a bar with its section points and turns pointer positions into frame
 * cursor moves, hover marks and menu entries. The owner supplies the state through setObject and
 * setCursorFrame and repaints afterwards; procMove derives the margins from the height, and
 * getGeometry joins both into the mapping between frames and pixels. The mouse handlers keep
 * hoveredPoint and hoveredSection, which getPicture combines with the panel's values into
 * coordinates for procPaint. Cursor moves go to the EditService and not into cursorFrame, so the
 * gauge shows a new position once setCursorFrame has been called.
 */
#include "panel/property/SettingHeaderGaugeControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "command/EditCommand.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "media/resource/FontList.h"
#include "media/resource/StyleBrushSet.h"
#include "media/resource/TextFormat.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"

namespace Control {

namespace {

constexpr std::int32_t kPointReach = 8;
constexpr Window::CursorShape kPointCursor = Window::CursorShape::SizeWE;
constexpr Window::CursorShape kDragCursor = Window::CursorShape::Arrow;

// Null without an edit service or a current scene. The pointer does not own the scene, so use it
// at once and do not store it.
Edit::Scene* currentScene()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    return edit != nullptr ? edit->getCurrentScene().get() : nullptr;
}

float widthOf(Resource::TextFormat& format, const std::wstring& text)
{
    Resource::TextLayout layout([&format, &text](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, text.c_str(), std::uint32_t(text.size()));
    });
    return layout.getSize().width;
}

}  // namespace

// Sets just the three margins; bar size and frame range stay 0 until getGeometry fills them in. A
// height of 48 gives a marker height of 6 + 2 = 8, a side margin of 12 and a top margin of 11
// (10.67 rounded).
SettingHeaderGaugeControl::Geometry SettingHeaderGaugeControl::Geometry::ofHeight(std::int32_t height)
{
    Geometry geometry;
    geometry.markerHeight = std::int32_t(std::lround(double(height) * 0.125)) + 2;
    geometry.sideMargin = std::int32_t(std::lround(double(height) * 0.25));
    geometry.topMargin = std::int32_t(std::lround(double(height) / 4.5));
    return geometry;
}

std::int32_t SettingHeaderGaugeControl::Geometry::frameToX(std::int64_t frame) const
{
    const std::int64_t offset = frame - start;
    if (offset < 0 || offset >= length) {
        return -1;
    }
    // A length of 1 would divide by zero below.
    if (isDegenerate()) {
        return 0;
    }
    // Spreads the first to the last frame over the first to the last pixel. With start 100, length
    // 11 and a bar 101 wide, frame 105 gives 5 * 100 / 10 = 50 and frame 110 gives 100. The
    // product is formed in 64 bits.
    return std::int32_t(offset * (barWidth - 1) / (length - 1));
}

std::int32_t SettingHeaderGaugeControl::Geometry::xToFrame(std::int32_t x) const
{
    if (isDegenerate()) {
        return start;
    }
    // The inverse of frameToX, except that x still includes the side margin. Adding half a bar
    // width rounds to the nearest frame: with start 100, length 11, a bar 101 wide and a margin of
    // 12, x 66 gives 590 / 100 = 5, frame 105, and x 67 gives 600 / 100 = 6, frame 106. Positions
    // beside the bar give frames outside the object, so callers clamp or check the result.
    const std::int64_t offset = (std::int64_t(x - sideMargin) * (length - 1) + barWidth / 2) / (barWidth - 1);
    return std::int32_t(start + offset);
}

SettingHeaderGaugeControl::SettingHeaderGaugeControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                                                     std::int32_t width, std::int32_t height, PanelAccess panel)
    : WindowControlRenderTarget(parent, x, y, width, height), panel(std::move(panel))
{
    acceptContextMenu = 1;
}

std::wstring SettingHeaderGaugeControl::formatObjectTime(std::int64_t frames, std::int32_t rate, std::int32_t scale)
{
    // A frame lasts scale / rate seconds; a rate of 0 or less gives a time of zero.
    const double seconds = rate > 0 ? double(frames) * double(scale) / double(rate) : 0.0;
    const double magnitude = std::fabs(seconds);
    const auto whole = std::int64_t(magnitude);
    // Hundredths are cut off, not rounded: 95 frames at 30/1 are 3.166 s and read 00:03.16. The
    // sign is printed apart from the magnitude, so -45 frames read -00:01.50. Minutes run on past
    // 59, as there is no hour field.
    const auto hundredths = std::int64_t(magnitude * 100.0) % 100;
    wchar_t text[64];
    std::swprintf(text, 64, L"%ls%02lld:%02lld.%02lld", seconds < 0 ? L"-" : L"", (long long)(whole / 60),
                  (long long)(whole % 60), (long long)hundredths);
    return text;
}

void SettingHeaderGaugeControl::setObject(const std::shared_ptr<Edit::Object>& target, std::int32_t start,
                                          std::int32_t frames)
{
    object = target;
    viewStart = start;
    length = frames;
    // Without an object there is nothing to hover. When one object replaces another the hover
    // indices stay until the next mouse event, so code that uses them checks their range.
    if (!object) {
        hoveredPoint = -1;
        hoveredSection = -1;
    }
}

float SettingHeaderGaugeControl::lineHeight()
{
    return (*Font)[textFormat].getHeight();
}

SettingHeaderGaugeControl::Geometry SettingHeaderGaugeControl::getGeometry()
{
    Geometry geometry;
    geometry.markerHeight = markerHeight;
    geometry.sideMargin = sideMargin;
    geometry.topMargin = topMargin;
    geometry.barWidth = std::max(fullRect.width - 2 * sideMargin, 0);
    // Leaves one line of text below the bar. barBottom counts from topMargin: a height of 48, a
    // top margin of 11 and a line of 15.2 give 48 - 11 - 16 = 21. A gauge that is too small gets 0
    // instead of a negative size.
    geometry.barBottom = std::max(fullRect.height - topMargin - std::int32_t(std::ceil(lineHeight())), 0);
    geometry.start = viewStart;
    geometry.length = length;
    return geometry;
}

// Point 0 is the start, points 1 to n are the midpoints and n + 1 is the end, one frame past the
// last. With a start of 100, a length of 50 and offsets 10 and 30, points 0 to 3 lie at 100, 110,
// 130 and 150.
std::int32_t SettingHeaderGaugeControl::getPointFrame(std::int32_t point) const
{
    if (point <= 0 || !object) {
        return viewStart;
    }
    const auto& offsets = object->frame.sectionOffsets;
    if (std::size_t(point) <= offsets.size()) {
        return viewStart + offsets[std::size_t(point) - 1];
    }
    return viewStart + length;
}

std::int32_t SettingHeaderGaugeControl::hitTestPoint(std::int32_t x)
{
    if (!object) {
        return -1;
    }
    const Geometry geometry = getGeometry();
    const std::int32_t frame = geometry.xToFrame(x);
    const std::int32_t k = object->frame.getSectionIndex(frame);
    const auto distance = [frame](std::int32_t point) { return std::llabs(std::int64_t(frame) - point); };
    // Section k lies between points k and k + 1, so only these two can be nearest; a tie goes to
    // the left one.
    const std::int32_t candidate = distance(getPointFrame(k)) <= distance(getPointFrame(k + 1)) ? k : k + 1;
    // The reach is fixed in pixels and compared in frames, so it spans more frames on a denser
    // bar. With points at 110 and 130 and the pointer on frame 118, point 1 is nearer; at one
    // pixel a frame the reach is 110 to 126 and it is hit, at ten pixels a frame it is 117 to 119
    // and the result is -1.
    const std::int32_t low = geometry.xToFrame(x - kPointReach);
    const std::int32_t high = geometry.xToFrame(x + kPointReach);
    const std::int32_t at = getPointFrame(candidate);
    return low <= at && at <= high ? candidate : -1;
}

std::int32_t SettingHeaderGaugeControl::hitTestSection(std::int32_t x)
{
    if (!object || panelValue(panel.sectionViewMode) == 2) {
        return -1;
    }
    const std::int32_t frame = getGeometry().xToFrame(x);
    // xToFrame does not clamp, so a pointer beside the bar is turned away here.
    if (frame < viewStart || std::int64_t(frame) >= std::int64_t(viewStart) + length) {
        return -1;
    }
    // Keeps the index within the panel's section count; a count of 0 still allows section 0.
    const std::int32_t last = std::max(panelValue(panel.sectionCount) - 1, 0);
    return std::clamp(object->frame.getSectionIndex(frame), 0, last);
}

void SettingHeaderGaugeControl::setCursorInObject(std::int32_t frame)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return;
    }
    const Edit::Scene& scene = *edit->getCurrentScene();
    // The clamp serves the comparison alone: with a last frame of 80 and the cursor there, a
    // request for 100 changes nothing and is dropped. The service itself receives the frame as
    // asked. Keeping it within the object is up to the callers.
    if (std::clamp(frame, 0, std::max(scene.layers.lastFrame, 0)) != scene.view.cursorFrame) {
        edit->setCursorFrame(frame);
    }
}

void SettingHeaderGaugeControl::moveCursorFrom(std::int32_t x)
{
    const Geometry geometry = getGeometry();
    // On a degenerate bar each x maps to the start frame, so a click there would tell nothing
    // about the wanted frame.
    if (!object || geometry.isDegenerate()) {
        return;
    }
    const std::int32_t end = viewStart + length - 1;
    setCursorInObject(std::clamp(geometry.xToFrame(x), viewStart, end));
}

void SettingHeaderGaugeControl::repaint()
{
    if (preparePaint()) {
        procPaint();
    }
}

// Point and section are tracked separately and may both be set. Each repaints only when its value
// changes, so moving within one section costs no painting.
void SettingHeaderGaugeControl::onMouseMove(std::int32_t x, std::int32_t)
{
    if (!object) {
        return;
    }
    const std::int32_t point = hitTestPoint(x);
    if (point != hoveredPoint) {
        hoveredPoint = point;
        repaint();
    }
    if (point >= 0) {
        trackMouseHover();
        if (mouseCursor != nullptr) {
            mouseCursor->setCursor(kPointCursor);
        }
    }
    const std::int32_t section = hitTestSection(x);
    if (section != hoveredSection) {
        hoveredSection = section;
        repaint();
    }
}

// Relies on the hoveredPoint left by the last mouse move and does not test x again. On a point the
// cursor jumps to that point's exact frame, elsewhere to the frame under the pointer.
void SettingHeaderGaugeControl::onLButtonDown(std::int32_t x, std::int32_t)
{
    if (!object) {
        return;
    }
    // The drag reports the pointer from the gauge's origin.
    if (hoveredPoint < 0) {
        if (mouseCursor != nullptr) {
            mouseCursor->beginCapture(0, 0, kDragCursor);
        }
        moveCursorFrom(x);
        return;
    }
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(0, 0, kPointCursor);
    }
    // The end point lies one past the object: its last frame stands for it.
    setCursorInObject(std::clamp(getPointFrame(hoveredPoint), viewStart, viewStart + length - 1));
}

// A drag that began on a section point moves the frame cursor too; the point itself stays where it
// is.
void SettingHeaderGaugeControl::onMouseDrag(std::int32_t dx, std::int32_t)
{
    if (!object) {
        return;
    }
    if (mouseCursor != nullptr) {
        mouseCursor->setCursor(kDragCursor);
    }
    moveCursorFrom(dx);
}

void SettingHeaderGaugeControl::onMouseLeave()
{
    if (hoveredPoint >= 0) {
        hoveredPoint = -1;
        repaint();
    }
    // The section the context menu was opened for stays marked while it is open.
    if (hoveredSection >= 0 && !Window::PopupMenu::active) {
        hoveredSection = -1;
        repaint();
    }
}

void SettingHeaderGaugeControl::onMouseHover()
{
    if (!object || object->layer == -1 || hoveredPoint < 0) {
        return;
    }
    const Edit::Scene* scene = currentScene();
    const std::int32_t rate = scene != nullptr ? scene->videoRate : 0;
    const std::int32_t scale = scene != nullptr ? scene->videoScale : 1;
    // The tooltip gives the point's time in the scene, then its time from the object's start. For
    // the end point the second one equals the object's whole length, because that point lies one
    // past the last frame.
    const std::int32_t frame = getPointFrame(hoveredPoint);
    const double seconds = rate > 0 ? double(frame) * double(scale) / double(rate) : 0.0;
    Window::ToolTips::showAtCursor(
        System::formatTimeCentiseconds(seconds) + L" ( " + formatObjectTime(frame - viewStart, rate, scale) + L" )", -1);
}

void SettingHeaderGaugeControl::onContextMenu(std::int32_t, std::int32_t)
{
    showContextMenu();
}

void SettingHeaderGaugeControl::buildContextMenu(Window::PopupMenu& menu)
{
    if (object) {
        const auto target = object;
        // The entries capture these values and a shared pointer to the object, so a later change
        // of cursor, hover or target does not alter what a chosen entry acts on.
        const std::int32_t frame = cursorFrame;
        const std::int32_t index = panelValue(panel.currentSectionIndex);
        const std::int32_t count = panelValue(panel.sectionCount);
        const std::int32_t points = std::int32_t(target->frame.sectionOffsets.size());
        // In mode 2 hitTestSection reports no section, so the panel's current index stands in for
        // the hovered one.
        const std::int32_t chosen = panelValue(panel.sectionViewMode) == 2 ? index : hoveredSection;
        const auto enable = [&menu](const Window::MenuItem& item, bool enabled) {
            Platform::Ui::setItemEnabled(item.menu, item.commandId, enabled);
        };
        enable(menu.insertItem(L"カーソル位置に中間点を追加",
                               [target, frame] { Edit::EditCommand::createSection(target, frame); }),
               target->isInsideSection(frame));
        enable(menu.insertItem(L"中間点を削除", [target, index] { Edit::EditCommand::deleteSection(target, index); }),
               index >= 1 && index <= points);
        menu.insertSeparator();
        enable(menu.insertItem(L"中間点を均等配置", [target] { Edit::EditCommand::changeSectionSpaceEvenly(target); }),
               count >= 2);
        enable(menu.insertItem(L"選択区間の長さを変更",
                               [target, chosen] { Edit::EditCommand::changeSectionLength(target, chosen); }),
               chosen != -1);
        menu.insertSeparator();
    }
    if (panel.createWindowMenu) {
        panel.createWindowMenu(menu);
    }
}

void SettingHeaderGaugeControl::showContextMenu()
{
    Window::PopupMenu menu;
    buildContextMenu(menu);
    // Drops the section mark that onMouseLeave keeps while a menu is active. The entries hold
    // their own copy of the section index and do not depend on it.
    menu.show([this] {
        hoveredSection = -1;
        repaint();
    });
}

// Computes without drawing, from the stored state, the panel's values and the current scene.
// Without an object the default picture is returned, with -1 for each position.
SettingHeaderGaugeControl::Picture SettingHeaderGaugeControl::getPicture()
{
    Picture picture;
    if (!object) {
        return picture;
    }
    picture.hasObject = true;
    const Geometry geometry = getGeometry();
    const std::int32_t right = geometry.barWidth - 1;
    const std::int32_t points = std::int32_t(object->frame.sectionOffsets.size());
    const std::int32_t count = panelValue(panel.sectionCount);
    const std::int32_t mode = panelValue(panel.sectionViewMode);
    const std::int32_t index = panelValue(panel.currentSectionIndex);
    const auto pointX = [&](std::int32_t point) { return geometry.frameToX(getPointFrame(point)); };

    // A hovered section wins; otherwise mode 2 marks the panel's current section, provided there
    // are at least two.
    std::int32_t mark = hoveredSection;
    if (mark < 0 && count >= 2 && mode == 2 && index != -1) {
        mark = index;
    }
    if (mark >= 0 && mark <= points) {
        picture.markLeft = pointX(mark);
        // The last section ends at the bar's right pixel, since the end point lies outside the
        // object and frameToX would answer -1 for it.
        picture.markRight = mark < points ? pointX(mark + 1) : right;
    }

    // -2 is never a result of frameToX, so the first midpoint is always taken. Midpoints on the
    // same pixel are drawn once: with a length of 1001 on a bar 101 wide, offsets 10 and 12 both
    // fall on x 1.
    std::int32_t previous = -2;
    for (std::int32_t k = 1; k <= points; ++k) {
        const std::int32_t x = pointX(k);
        if (x != previous) {
            picture.midpoints.push_back(x);
        }
        previous = x;
    }

    if (hoveredPoint == 0) {
        picture.hoveredX = 0;
        picture.hoveredIsLine = true;
    } else if (hoveredPoint == points + 1) {
        picture.hoveredX = right;
        picture.hoveredIsLine = true;
    } else if (hoveredPoint > 0) {
        picture.hoveredX = pointX(hoveredPoint);
    }

    const auto triangle = [&](std::int32_t point) {
        // Point count is the end point, drawn at the right edge. In mode 2 a section gets a
        // triangle at both ends: with 3 sections and index 2 these are point 2 and the right edge.
        const std::int32_t x = point < count ? pointX(point) : right;
        if (x >= 0) {
            picture.triangles.push_back({x, point == hoveredPoint});
        }
    };
    triangle(index);
    if (mode == 2) {
        triangle(index + 1);
    }

    const Edit::Scene* scene = currentScene();
    const std::int32_t rate = scene != nullptr ? scene->videoRate : 0;
    const std::int32_t scale = scene != nullptr ? scene->videoScale : 1;
    picture.lengthText = L" " + formatObjectTime(length, rate, scale);
    // The two texts are drawn side by side and read as cursor / length. A cursor before the object
    // gives a negative time: 30 frames early at 30/1 is -00:01.00.
    picture.cursorText = formatObjectTime(std::int64_t(cursorFrame) - viewStart, rate, scale) + L" /";
    picture.cursorInside = cursorFrame >= viewStart && std::int64_t(cursorFrame) < std::int64_t(viewStart) + length;
    picture.cursorX = picture.cursorInside ? geometry.frameToX(cursorFrame) : -1;
    return picture;
}

void SettingHeaderGaugeControl::procMove()
{
    // The margins depend on the height alone, so they are worked out here and getGeometry reuses
    // them.
    const Geometry geometry = Geometry::ofHeight(fullRect.height);
    markerHeight = geometry.markerHeight;
    sideMargin = geometry.sideMargin;
    topMargin = geometry.topMargin;
    WindowControlRenderTarget::procMove();
}

// Paints from back to front: background, marker strip, bar, marked section, point lines, hovered
// point, triangles, texts and last the frame cursor. Moving a step changes what covers what.
void SettingHeaderGaugeControl::procPaint()
{
    if (!preparePaint() || fullRect.width <= 0 || fullRect.height <= 0) {
        return;
    }
    const PaintScope paint(*this);
    fillArea(brushes->grouping.createResource());
    const Geometry geometry = getGeometry();
    const std::int32_t bw = geometry.barWidth;
    if (bw == 0) {
        return;
    }
    const std::int32_t t = geometry.markerHeight;
    const std::int32_t bh = geometry.barBottom;
    const std::int32_t ox = geometry.sideMargin;
    const std::int32_t oy = geometry.topMargin;
    const auto line = [&](std::int32_t x, std::int32_t top, Resource::StyleBrushSet::Solid& brush) {
        drawLine(ox + x, oy + top, ox + x, oy + bh, brush.createResource(), 1, nullptr);
    };
    const auto midpointMark = [&](std::int32_t x, Resource::StyleBrushSet::Solid& brush) {
        line(x, t, brush);
        fillCircle(ox + x, oy + t / 2 - 1, 4, brush.createResource());
    };
    Resource::TextFormat& format = (*Font)[textFormat];
    // Right-aligned at the bar's last pixel; answers the text's left edge.
    const auto textLeftOf = [&](std::int32_t right, const std::wstring& text, Resource::StyleBrushSet::Solid& brush) {
        const auto left = std::int32_t(std::lround(float(right) - widthOf(format, text)));
        drawText(text.c_str(), format.get(), brush.createResource(), ox + left, oy + bh - 1, 0, 0);
        return left;
    };

    fillRectangle(float(ox), float(oy), float(ox + bw), float(oy + t), brushes->background.createResource());
    const Picture picture = getPicture();
    Resource::StyleBrushSet::Gradient* body = &brushes->objectVideo;
    if (object) {
        const auto& effects = object->effects;
        // An object without effects has no type to ask for, so a fixed 10 picks the brush.
        body = &Resource::getObjectGradientBrush(*brushes, effects.list.empty() ? 10 : effects.getObjectType(),
                                                 effects.controlObject);
    }
    fillRectHorizontalGradient(ox, oy + t, ox + bw, oy + bh, body->createResource());
    if (!picture.hasObject) {
        line(0, 0, brushes->border);
        line(bw - 1, 0, brushes->border);
        textLeftOf(bw - 1, L"--:--.-- / --:--.--", brushes->textDisable);
        return;
    }
    if (picture.markLeft >= 0) {
        auto& selected = Resource::getObjectColorBrush(
            *brushes, object->effects.list.empty() ? 10 : object->effects.getObjectType(),
            object->effects.controlObject);
        fillRectangle(float(ox + picture.markLeft), float(oy + t), float(ox + picture.markRight), float(oy + bh),
                      selected.createResource());
    }
    line(0, 0, brushes->border);
    line(bw - 1, 0, brushes->border);
    for (const std::int32_t x : picture.midpoints) {
        midpointMark(x, brushes->border);
    }
    // Drawn over the normal mark of the same point, so it has to follow the midpoints.
    if (picture.hoveredX >= 0) {
        if (picture.hoveredIsLine) {
            line(picture.hoveredX, 0, brushes->borderSelect);
        } else {
            midpointMark(picture.hoveredX, brushes->borderSelect);
        }
    }
    for (const auto& triangle : picture.triangles) {
        const float x = float(ox + triangle.x);
        // The tip points down at the pixel's centre. For x 50 and a marker height of 8 the upper
        // corners lie at 44 and 57, both 6.5 from the tip at 50.5.
        const Platform::Draw::PointF corners[3] = {{x - float(t) + 2.0f, float(oy + 1)},
                                                   {x + float(t) - 1.0f, float(oy + 1)},
                                                   {x + 0.5f, float(oy + t)}};
        fillPath(corners, (triangle.hovered ? brushes->borderSelect : brushes->objectSection).createResource());
    }
    // The length goes first, flush right; its left edge is then the right limit of the cursor
    // text.
    const std::int32_t left = textLeftOf(bw - 1, picture.lengthText, brushes->text);
    textLeftOf(left, picture.cursorText, picture.cursorInside ? brushes->text : brushes->textDisable);
    if (picture.cursorX >= 0) {
        line(picture.cursorX, 0, brushes->frameCursor);
    }
}

}  // namespace Control
