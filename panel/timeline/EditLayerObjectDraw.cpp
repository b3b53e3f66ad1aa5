/*
 * Paints the strip of layer rows and the cursors laid over it. procPaint covers the visible rows
 * and drawLayer a single one; both hand the row to drawRow, which puts down background, grid,
 * bars, hover and focus marks and the frame cursor in that order, so that later marks stay on top.
 * The bars come from placeBars, which turns frames into pixel spans, and drawBars fills them. The
 * player and drop cursors go a separate way: they save the pixels beneath them before drawing, and
 * restoreSavedImage puts these back. Both row painters clear savedImageValid, since saved pixels
 * would then be out of date.
 */
#include <algorithm>
#include <cmath>

#include "effect/EffectBase.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleBrushSet.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerHeaderControl.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "panel/timeline/ObjectSnap.h"
#include "panel/timeline/TimelineGeometry.h"
#include "panel/timeline/WaveformSource.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Component {

namespace {

using Gradient = Resource::StyleBrushSet::Gradient;
using Solid = Resource::StyleBrushSet::Solid;

// Both pointers refer into the StyleBrushSet passed to bodyBrushes and own nothing, so they must
// not outlive that set.
struct BodyBrushes {
    Gradient* body;
    Solid* selected;
};

BodyBrushes bodyBrushes(Resource::StyleBrushSet& brushes, const Edit::Object& object)
{
    // Matters for type 1 only: the same type takes the control colours when this flag is set and
    // the video colours otherwise.
    const bool range = object.effects.controlObject;
    // An object without effects (only ever a half-built one) draws as a control object.
    switch (object.effects.list.empty() ? 10 : object.effects.getObjectType()) {
    case 1:
        return range ? BodyBrushes{&brushes.objectControl, &brushes.objectControlSelect}
                     : BodyBrushes{&brushes.objectVideo, &brushes.objectVideoSelect};
    case 2:
        return {&brushes.objectAudio, &brushes.objectAudioSelect};
    case 3:
        return {&brushes.objectVideo, &brushes.objectVideoSelect};
    case 4:
    case 6:
        return {&brushes.objectVideoFilter, &brushes.objectVideoFilterSelect};
    case 5:
        return {&brushes.objectAudioFilter, &brushes.objectAudioFilterSelect};
    case 7:
    case 9:
        return {&brushes.objectVideoEffect, &brushes.objectVideoEffectSelect};
    case 8:
        return {&brushes.objectAudioEffect, &brushes.objectAudioEffectSelect};
    default:
        return {&brushes.objectControl, &brushes.objectControlSelect};
    }
}

// The effect whose name and switch stand for the object.
const Effect::EffectBase* decidingEffect(const Edit::Object& object)
{
    const auto& list = object.effects.list;
    if (list.empty()) {
        return nullptr;
    }
    // An object led by this filter-object entry is represented by the effect behind it. With
    // nothing behind it the entry stands for itself. The pointer returned stays owned by the list.
    if (std::wstring(list.front()->name) == L"フィルタオブジェクト" && list.size() >= 2) {
        return list[1].get();
    }
    return list.front().get();
}

// Decides whether the name is greyed. With a filter in front, one effect still switched on keeps
// the name normal, so two filters with only the first disabled do not grey it. For other kinds the
// front effect alone decides. An object without effects is not greyed.
bool nameDisabled(const Edit::Object& object)
{
    const auto& list = object.effects.list;
    if (list.empty()) {
        return false;
    }
    if (list.front()->kind == Effect::EffectKind::Filter) {
        return std::all_of(list.begin(), list.end(), [](const auto& effect) { return effect->disable; });
    }
    return list.front()->disable;
}

}  // namespace

// Returns spans from left to right that do not overlap and are at least one pixel wide, so even a
// very short object leaves a mark. Runs of objects hidden behind a bar are skipped by binary
// search, which keeps the work tied to the pixels rather than to the number of objects when zoomed
// far out.
std::vector<EditLayerObjectControl::BarPlace> EditLayerObjectControl::placeBars(
    const std::vector<std::shared_ptr<Edit::Object>>& objects, std::int32_t firstFrame, std::int32_t zoom,
    std::int32_t lastFrame)
{
    std::vector<BarPlace> bars;
    const auto x = [firstFrame, zoom](std::int64_t frame) { return Timeline::frameToX(frame, firstFrame, zoom); };
    // The first frame whose x reaches the pixel.
    const auto firstFrameAt = [&x, firstFrame, zoom](std::int32_t pixel) {
        // Worked in 64 bits, as a pixel times 10000 can exceed 32 bits. This gives only an
        // estimate, which the two loops below correct against frameToX itself.
        const std::int64_t wanted = std::int64_t(pixel) * 10000 - 5000;
        // Integer division cuts toward zero, so the positive case adds zoom - 1 to round up, while
        // the negative case rounds up by itself. Pixel 3 at zoom 2500 gives wanted = 25000 and
        // thus firstFrame + 10.
        std::int64_t frame = firstFrame + (wanted >= 0 ? (wanted + zoom - 1) / zoom : wanted / zoom);
        // Step back while the frame before also reaches the pixel, then forward while this one
        // falls short. The result therefore agrees with frameToX however that rounds.
        while (x(frame - 1) >= pixel) {
            --frame;
        }
        while (x(frame) < pixel) {
            ++frame;
        }
        return frame;
    };
    // Relies on the objects being ordered by frame. Objects that end before the first visible
    // frame are passed over; one that began earlier but is still running is kept.
    auto it = std::partition_point(objects.begin(), objects.end(),
                                   [firstFrame](const auto& object) { return object->frame.end < firstFrame; });
    // Limit is the right edge of the last bar placed. It starts far to the left of the strip, and
    // a bar beginning even further left is cut to it below.
    std::int32_t limit = -100000;
    while (it != objects.end() && (*it)->frame.start <= lastFrame) {
        const Edit::Object& object = **it;
        std::int32_t p = x(object.frame.start);
        std::int32_t q = x(std::int64_t(object.frame.end) + 1);
        // This can happen when the bar before was widened to one pixel. If that bar took 40 to 41,
        // a next object starting at pixel 40 is dropped when it ends by 41 and otherwise begins at
        // 41.
        if (p < limit) {
            if (q <= limit) {
                // Hidden under the bar before, and so is every following object that starts left
                // of the limit and ends before it: find the first other one by search.
                const std::int64_t endFrame = firstFrameAt(limit + 1) - 1;
                const std::int64_t startFrame = firstFrameAt(limit);
                // The predicate repeats the hidden test in frames: start < startFrame means
                // x(start) < limit, and end < endFrame means x(end + 1) <= limit. Beginning at the
                // next object guarantees that the loop moves on.
                it = std::partition_point(std::next(it), objects.end(), [endFrame, startFrame](const auto& other) {
                    return other->frame.start < startFrame && other->frame.end < endFrame;
                });
                continue;
            }
            p = limit;
        }
        // Both edges fell on the same pixel, so the bar is widened to stay visible. The new limit
        // then includes the extra pixel.
        if (p == q) {
            q = p + 1;
        }
        limit = q;
        // The index leads back to the shared pointer in the list, which drawWaveform needs; the
        // raw pointer is valid only as long as that list holds the object.
        bars.push_back({std::size_t(it - objects.begin()), &object, p, q});
        ++it;
    }
    return bars;
}

// Produces grid lines as frame numbers, leaving the conversion to pixels to drawRow. The result is
// empty when no spacing can be worked out.
std::vector<EditLayerObjectControl::GridLine> EditLayerObjectControl::tempoGridLines(
    std::int32_t first, std::int32_t last, std::int32_t zoom, std::int32_t rate, std::int32_t scale,
    double beatsPerMinute, std::int32_t beatsPerBar, double offsetSeconds)
{
    std::vector<GridLine> lines;
    const auto grid = Timeline::tempoGridSpacing(zoom, rate, scale, beatsPerMinute, beatsPerBar, offsetSeconds);
    if (!grid) {
        return lines;
    }
    const double spacing = grid->spacing;
    const double start = grid->start;
    const bool beats = grid->beats;
    // With start 0, spacing 15, first 100 and last 160, k runs from 6 to 10 and gives frames 90,
    // 105, 120, 135 and 150. The first line may thus lie left of the strip, where the clip removes
    // it.
    const auto from = std::int64_t(std::trunc((double(first) - start) / spacing));
    const auto to = std::int64_t(std::trunc((double(last) - start) / spacing));
    for (std::int64_t k = from; k <= to; ++k) {
        const double frame = std::ceil(double(k) * spacing + start);
        // When the lines are not single beats, each counts as a bar line. Otherwise every
        // beatsPerBar-th does: with 4 beats, k = 8 is a bar and k = 9 is not. The test for a
        // positive count also prevents a division by zero.
        const bool bar = !beats || (beatsPerBar > 0 && k % beatsPerBar == 0);
        lines.push_back({std::int32_t(frame), bar});
    }
    return lines;
}

// Gives the x of a section point. With the wide cursor setting on, it is the middle of the frame
// instead of its left edge: three frames past the first at zoom 40000 gives 7 * 40000 / 20000 =
// 14, halfway between 12 and 16.
std::int32_t EditLayerObjectControl::pointX(std::int32_t frame) const
{
    const Edit::Scene& s = scene();
    const std::int32_t first = s.view.displayFrame;
    const std::int32_t zoom = s.view.zoom.getValue();
    if (owner.displayFrameCursorWide != 0) {
        return std::int32_t(((std::int64_t(frame) - first) * 2 + 1) * zoom / 20000);
    }
    return Timeline::frameToX(frame, first, zoom);
}

void EditLayerObjectControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    owner.ensureLayerEntries();
    const PaintScope paint(*this);
    const Edit::Scene& s = scene();
    const std::int32_t first = s.view.displayLayer;
    for (std::int32_t layer = first; layer < first + owner.getVisibleLayerCount(); ++layer) {
        drawRow(layer);
    }
    // The band can be dragged in either direction, so its corners are sorted first. A band without
    // width or height is not drawn.
    const std::int32_t left = std::min(bandLeft, bandRight);
    const std::int32_t right = std::max(bandLeft, bandRight);
    const std::int32_t top = std::min(bandTop, bandBottom);
    const std::int32_t bottom = std::max(bandTop, bandBottom);
    if (dragMode == DragMode::Band && left != right && top != bottom) {
        drawRectangle(left, top, right, bottom, brushes->borderSelect.createResource(), 2,
                      StrokeStyle->strokeStyles.dashStyle.createResource());
    }
    savedImageValid = false;
}

// Repaints one row without touching the others. A layer scrolled out of view is rejected before
// preparePaint is called.
void EditLayerObjectControl::drawLayer(std::int32_t layer)
{
    const std::int32_t first = scene().view.displayLayer;
    if (layer < first || layer >= first + owner.getVisibleLayerCount() || !preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    drawRow(layer);
    savedImageValid = false;
}

// Draws one row in its own coordinates, where y runs from 0 to the layer height. It expects the
// caller to have prepared painting and opened a PaintScope.
void EditLayerObjectControl::drawRow(std::int32_t layer)
{
    Edit::Scene& s = scene();
    const auto& view = s.view;
    const std::int32_t width = fullRect.width;
    const std::int32_t h = layerHeight;
    const std::int32_t top = (layer - view.displayLayer) * h;
    const std::int32_t first = view.displayFrame;
    const std::int32_t zoom = view.zoom.getValue();
    const auto x = [first, zoom](std::int64_t frame) { return Timeline::frameToX(frame, first, zoom); };
    // One frame more than fits, so a partly visible frame at the right edge is included. Width 800
    // at zoom 20000 from frame 100 gives 100 + 400 + 1 = 501. The sum is 64-bit and capped at
    // MaxFrame before it is narrowed.
    const std::int32_t lastVisible = std::int32_t(std::min<std::int64_t>(
        std::int64_t(first) + std::int64_t(width) * 10000 / zoom + 1, Edit::LayerObjectManager::MaxFrame));
    // The row's own clip, inside the visible part of the strip.
    const std::int32_t clipTop = std::max(fullRect.y + top, clippedRect.y);
    const std::int32_t clipBottom = std::min(fullRect.y + top + h, clippedRect.y + clippedRect.height);
    // The row lies wholly outside the visible part, so it returns before a clip is set or the
    // origin is moved.
    if (clipBottom <= clipTop) {
        return;
    }
    const ClipScope clip(*this, clippedRect.x, clipTop, clippedRect.x + clippedRect.width, clipBottom, true);
    // From here on drawing calls are relative to the row's top left corner, so this has to precede
    // the first fill.
    originX = fullRect.x;
    originY = fullRect.y + top;

    const auto& entry = s.layers.getEntry(layer);
    const bool hidden = entry.layer && entry.layer->hide;
    const bool locked = entry.layer && entry.layer->lock;
    const EditLayerHeaderControl* header = owner.getHeader();
    // The first match wins: a row hovered in the header, then the cursor row, then a hidden one. A
    // hidden row that is also the cursor row therefore looks selected.
    Solid* background = &brushes->layer;
    if (header != nullptr && header->getHoveredLayer() == layer) {
        background = &brushes->layerHover;
    } else if (layer == view.cursorLayer) {
        background = &brushes->layerSelect;
    } else if (hidden) {
        background = &brushes->layerDisable;
    }
    fillRectangle(0.0f, 0.0f, float(width), float(h), background->createResource());

    if (owner.displayLayerRange != 0) {
        s.layers.forEachControlRange(layer, first, lastVisible, [&](std::int32_t start, std::int32_t end, bool last) {
            const std::int32_t left = x(start);
            const std::int32_t right = x(std::min<std::int64_t>(std::int64_t(end) + 1, lastVisible));
            fillRectangle(float(left), 0.0f, float(right), float(h), brushes->layerRange.createResource());
            auto* frame = brushes->layerRangeFrame.createResource();
            // The pen is 2 pixels wide, so the lines sit one pixel inside the range to keep their
            // full width within it.
            drawLine(left + 1, 0, left + 1, h, frame, 2, nullptr);
            drawLine(right - 1, 0, right - 1, h, frame, 2, nullptr);
            if (last) {
                drawLine(left + 2, h - 1, right - 2, h - 1, frame, 2, nullptr);
            }
        });
    }

    if (owner.tempoGrid != 0) {
        const auto* dash = StrokeStyle->strokeStyles.dashStyle.createResource();
        for (const GridLine& line : tempoGridLines(first, lastVisible, zoom, s.videoRate, s.videoScale,
                                                   double(view.tempoBpm), view.tempoBeat, double(view.tempoOffset))) {
            const std::int32_t at = x(line.frame);
            drawLine(at, 1, at, h, (line.bar ? brushes->border : brushes->guideLine).createResource(), 1, dash);
        }
    }

    // The area past the last frame is filled after the grid, covering grid lines there, but before
    // the bars. On the cursor row it keeps the selection colour.
    const std::int32_t sceneEnd = x(std::int64_t(s.layers.lastFrame) + 1);
    if (sceneEnd <= width) {
        fillRectangle(float(sceneEnd), 0.0f, float(width), float(h),
                      (layer == view.cursorLayer ? brushes->layerSelect : brushes->layerDisable).createResource());
        drawLine(sceneEnd, 1, sceneEnd, h, brushes->guideLine.createResource(), 1, nullptr);
    }
    drawLine(-1, 0, width + 1, 0, brushes->border.createResource(), 1, nullptr);

    drawBars(layer, top, hidden, locked);

    const std::int32_t section = sectionSize;
    // Hover marks.
    if (const auto& object = hover.object; object && object->layer == layer && object->frame.end >= first &&
                                           object->frame.start <= lastVisible) {
        const std::int32_t n = x(object->frame.start);
        const std::int32_t m = x(std::int64_t(object->frame.end) + 1);
        // Mirrors the one-pixel minimum of placeBars, so the outline of a very short object still
        // has a width.
        const std::int32_t wide = m == n ? m + 1 : m;
        // Selected objects get no hover outline; only the edge being dragged is marked on them.
        if (!object->selected) {
            drawRectangle(n, section + 1, wide, h, brushes->objectHover.createResource(), 2, nullptr);
        } else if (dragMode == DragMode::Edge && pressZone == Zone::StartEdge) {
            drawLine(n, section + 1, n, h, brushes->borderSelect.createResource(), 2, nullptr);
        } else if (dragMode == DragMode::Edge && pressZone == Zone::EndEdge) {
            // The end is exclusive, so the line is pulled back one pixel to stay on the bar,
            // though never left of its start.
            const std::int32_t at = std::max(n, m - 1);
            drawLine(at, section + 1, at, h, brushes->borderSelect.createResource(), 2, nullptr);
        }
        // Point numbers start at 1, so point 1 is sectionOffsets[0]. The upper bound guards
        // against a hover left over from before points were removed.
        if (hover.zone == Zone::Point && hover.point >= 1 &&
            std::size_t(hover.point) <= object->frame.sectionOffsets.size()) {
            const std::int32_t px = pointX(object->frame.start + object->frame.sectionOffsets[std::size_t(hover.point - 1)]);
            // The same width limit as in drawBars, so a highlight appears only where the plain
            // mark is drawn too.
            if (wide - n >= section) {
                drawSectionMark(float(px), 0, n, wide, brushes->borderSelect.createResource());
            }
            if (dragMode == DragMode::SectionPoint && object->selected) {
                drawLine(px, section + 1, px, h, brushes->borderSelect.createResource(), 2, nullptr);
            }
        }
    }
    // Focus marks.
    if (const auto& object = focus.object; object && object->layer == layer && object->frame.end >= first &&
                                           object->frame.start <= lastVisible) {
        const float a = float(x(object->frame.start));
        const float b = float(x(std::int64_t(object->frame.end) + 1));
        if (!object->selected) {
            const float right = a == b ? b + 1.0f : b;
            // The first corner is repeated at the end to close the outline.
            const std::vector<Platform::Draw::PointF> outline = {
                {a + 0.5f, float(section) + 2.5f}, {right - 0.5f, float(section) + 2.5f},
                {right - 0.5f, float(h) - 0.5f},   {a + 0.5f, float(h) - 0.5f},
                {a + 0.5f, float(section) + 2.5f}};
            drawPath(outline.data(), std::int32_t(outline.size()), brushes->borderSelect.createResource(), 2.0f,
                     StrokeStyle->strokeStyles.dotStyle.createResource());
        }
        const auto& offsets = object->frame.sectionOffsets;
        // Sections count from 0, and n offsets make n + 1 sections. With offsets 10 and 30,
        // section 0 runs from the start to 10, section 1 from 10 to 30 and section 2 from 30 to
        // the object's end.
        const std::int32_t s0 = focus.sectionIndex;
        if (!offsets.empty() && s0 >= 0 && std::size_t(s0) <= offsets.size()) {
            const std::int32_t left = s0 == 0 ? x(object->frame.start)
                                              : pointX(object->frame.start + offsets[std::size_t(s0 - 1)]) + section + 1;
            const std::int32_t right = std::size_t(s0) == offsets.size()
                                           ? x(std::int64_t(object->frame.end) + 1)
                                           : pointX(object->frame.start + offsets[std::size_t(s0)]) - section;
            // The margins around the neighbouring section marks can use up the whole space; a
            // section that narrow gets no highlight.
            if (left < right) {
                fillRoundedRectangle(float(left), 2.5f, float(right), float(section) + 0.5f, 2.0f,
                                     bodyBrushes(*brushes, *object).selected->createResource());
            }
        }
    }
    // Frame cursor.
    const std::int32_t c = view.cursorFrame;
    const std::int32_t cx = x(c);
    const std::int32_t cxNext = x(std::int64_t(c) + 1);
    if (cxNext >= 0 && cx <= width) {
        // A frame must be more than one pixel wide to be filled; otherwise the cursor is a plain
        // line even with the wide setting on.
        if (cxNext - cx > 1 && owner.displayFrameCursorWide != 0) {
            fillRectangle(float(cx), 1.0f, float(cxNext), float(h), brushes->frameCursorWide.createResource());
        } else {
            drawLine(cx, 1, cx, h, brushes->frameCursor.createResource(), 1, nullptr);
        }
    }
}

// Fills the bars of one row and puts waveform, name and section marks on them, in that order. It
// relies on the clip and origin set by drawRow.
void EditLayerObjectControl::drawBars(std::int32_t layer, std::int32_t, bool hidden, bool)
{
    Edit::Scene& s = scene();
    const auto& view = s.view;
    const std::int32_t width = fullRect.width;
    const std::int32_t h = layerHeight;
    const std::int32_t section = sectionSize;
    const std::int32_t first = view.displayFrame;
    const std::int32_t zoom = view.zoom.getValue();
    const std::int32_t lastVisible = std::int32_t(std::min<std::int64_t>(
        std::int64_t(first) + std::int64_t(width) * 10000 / zoom + 1, Edit::LayerObjectManager::MaxFrame));
    const auto& entry = s.layers.getEntry(layer);
    Resource::TextFormat* format = Font != nullptr ? &(*Font)[kStripFont] : nullptr;
    for (const BarPlace& bar : placeBars(entry.objects, first, zoom, lastVisible)) {
        const Edit::Object& object = *bar.object;
        const std::int32_t p = bar.left;
        const std::int32_t q = bar.right;
        const BodyBrushes body = bodyBrushes(*brushes, object);
        // A selected bar is one flat colour and carries none of the fades below, which describe
        // the kind of object.
        if (object.selected) {
            fillRectangle(float(p), float(section + 1), float(q), float(h), body.selected->createResource());
        } else {
            fillRectHorizontalGradient(p, section + 1, q, h, body.body->createResource());
            const auto& list = object.effects.list;
            const bool videoInput = !list.empty() && list.front()->kind == Effect::EffectKind::Input &&
                                    list.front()->media == Effect::EffectMedia::Video;
            // A scene played with its sound: a video-and-audio input whose output handles both.
            const bool sceneWithSound = list.size() >= 2 && list.front()->kind == Effect::EffectKind::Input &&
                                        list.front()->media == Effect::EffectMedia::VideoAudio &&
                                        list[1]->media == Effect::EffectMedia::VideoAudio &&
                                        list.front()->getReferenceSceneIndex() > 0;
            if (sceneWithSound) {
                // The fade starts just below the middle of the body. With a section size of 5 and
                // a height of 30, the body begins at 6 and the fade at (6 + 30) / 2 + 1 = 19.
                fillRectTopGradient(p, (section + 1 + h) / 2 + 1, q, h, brushes->objectAudioFade.createResource());
            } else if (object.effects.controlObject && videoInput) {
                fillRectTopGradient(p, (section + 1 + h) / 2 + 1, q, h, brushes->objectVideoFade.createResource());
            }
            Gradient* quarter = nullptr;
            // Clipping takes precedence over the virtual buffer output, so only one of the two
            // fades is shown. It is drawn after the half-height fade and covers the lower part of
            // it.
            if (object.clipping) {
                quarter = &brushes->clippingObjectFade;
            } else if (list.size() >= 2 && list.front()->kind == Effect::EffectKind::Input &&
                       std::wstring(list[1]->name) == L"仮想バッファ出力") {
                quarter = &brushes->objectTempBufferFade;
            }
            if (quarter != nullptr) {
                fillRectTopGradient(p, 3 * (section + 1 + h) / 4 + 1, q, h, quarter->createResource());
            }
        }
        // Bars of 5 pixels or less get neither waveform nor name.
        if (q - p > 5) {
            bool leaveName = false;
            const auto& list = object.effects.list;
            if (owner.displayWaveform != 0 && !hidden && !list.empty() &&
                list.front()->kind == Effect::EffectKind::Input && !list.front()->disable &&
                WaveformSource::carriesAudio(object)) {
                // True only if a waveform source was found and the setting hides names over it, so
                // an object whose waveform cannot be had keeps its name.
                leaveName = drawWaveform(entry.objects[bar.index], 0, p, q);
            }
            std::int32_t x0 = p + 4;
            // Keeps the name in view when the bar starts left of the strip: with p = -50 the text
            // begins at 1 instead of -46. The width passed to drawText shrinks to match.
            if (owner.displayObjectNameFromHead != 0 && x0 <= 1) {
                x0 = 1;
            }
            if (q - x0 > 0 && !leaveName && format != nullptr) {
                std::wstring text = object.name;
                if (text.empty()) {
                    if (const Effect::EffectBase* effect = decidingEffect(object)) {
                        text = const_cast<Effect::EffectBase*>(effect)->getDisplayName();
                    }
                }
                const bool grey = hidden || nameDisabled(object);
                drawText(text.c_str(), format->get(),
                         (grey ? brushes->textDisable : brushes->text).createResource(), x0, nameTop, q - x0,
                         h - nameTop);
            }
        }
        if (q - p >= section) {
            for (const std::int32_t offset : object.frame.sectionOffsets) {
                drawSectionMark(float(pointX(object.frame.start + offset)), 0, p, q,
                                brushes->objectSection.createResource());
            }
        }
    }
}

// Fills a triangle pointing down at the section point. Its upper corners are held within the bar:
// for x = 100, size 6 and a bar from 97 to 200 they lie at 97 and 107, with the tip at 100.5.
void EditLayerObjectControl::drawSectionMark(float x, std::int32_t, std::int32_t p, std::int32_t q,
                                             const Platform::Draw::Brush* brush)
{
    const float s = float(sectionSize);
    const Platform::Draw::PointF corners[4] = {{std::max(float(p), x - s), 2.0f},
                                               {std::min(x + s + 1.0f, float(q)), 2.0f},
                                               {x + 0.5f, s + 2.0f},
                                               {std::max(float(p), x - s), 2.0f}};
    fillPath(corners, brush);
}

// Draws one vertical stroke per pixel column and returns whether the name should be left out. A
// missing object or an unusable source draws nothing and returns false.
bool EditLayerObjectControl::drawWaveform(const std::shared_ptr<Edit::Object>& object, std::int32_t, std::int32_t p,
                                          std::int32_t q)
{
    if (!object) {
        return false;
    }
    const Edit::Scene& s = scene();
    const WaveformSource source(s, object);
    if (!source.valid()) {
        return false;
    }
    const bool hideName = owner.hideObjectNameWaveform != 0;
    // The first brush serves when no name shares the space, and also for the hovered object.
    const bool first = hideName || object == hover.object;
    auto* brush = (first ? brushes->objectWaveform0 : brushes->objectWaveform1).createResource();
    const std::int32_t h = layerHeight;
    const double k = waveformScale(h, sectionSize);
    const std::int32_t zoom = s.view.zoom.getValue();
    const double framesPerPixel = 10000.0 / double(zoom);
    const std::int32_t from = std::max(p, 0);
    const std::int32_t to = std::min(q, fullRect.width) - 2;
    for (std::int32_t column = from; column <= to; ++column) {
        // Columns are tied to the strip rather than to the bar, so scrolling needs no correction.
        // At zoom 5000, column 10 from display frame 100 covers frames 120 to 122.
        const double frame = double(column) * framesPerPixel + double(s.view.displayFrame);
        WaveformSource::Envelope envelope;
        if (!source.envelope(frame, frame + framesPerPixel, envelope)) {
            continue;
        }
        double high = envelope.high;
        double low = envelope.low;
        if (owner.displayAbsoluteWaveform != 0) {
            // Folds the wave around its middle level of 128 and stands it on the bottom edge. High
            // 160 and low 90 give 2 * max(32, 38) = 76, drawn from 0 to 76; the factor 2 makes up
            // for the lost half.
            const double magnitude = 2.0 * std::max(std::fabs(high - 128.0), std::fabs(low - 128.0));
            high = magnitude;
            low = 0.0;
        }
        fillRectangle(float(column) + 0.5f, float(double(h) - high * k), float(column) + 1.5f,
                      float(double(h) - low * k), brush);
    }
    return hideName;
}

// Puts back the pixels under the last cursor and reports whether there were any. Clearing the flag
// keeps a second call from restoring the same image again.
bool EditLayerObjectControl::restoreSavedImage()
{
    if (!savedImageValid) {
        return false;
    }
    savedImage.popImage();
    savedImageValid = false;
    return true;
}

// Draws the playback position straight onto the strip without repainting rows. Unlike
// drawDropCursor it does not restore an earlier saved image itself.
void EditLayerObjectControl::drawPlayerCursor()
{
    const Edit::Scene& s = scene();
    const std::int32_t first = s.view.displayFrame;
    const std::int32_t zoom = s.view.zoom.getValue();
    const std::int32_t c = s.view.playFrame;
    const std::int32_t a = Timeline::frameToX(c, first, zoom);
    const std::int32_t e = Timeline::frameToX(std::int64_t(c) + 1, first, zoom);
    if (e < 0 || a > fullRect.width || !preparePaint()) {
        return;
    }
    windowPosition[0] = fullRect.x;
    windowPosition[1] = fullRect.y;
    // Has to come before the drawing, or the cursor itself would be saved. The strip is one pixel
    // wider than the frame, so it is never empty even when both edges share a pixel.
    savedImage.pushImage(windowPosition, this, a, e - a + 1, fullRect.height);
    savedImageValid = true;
    const PaintScope paint(*this);
    if (e - a > 1 && owner.displayFrameCursorWide != 0) {
        fillRectangle(float(a), 1.0f, float(e), float(fullRect.height), brushes->playerCursor.createResource());
    } else {
        drawLine(a, 1, a, fullRect.height, brushes->playerCursor.createResource(), 1, nullptr);
    }
}

void EditLayerObjectControl::drawDropCursor(std::int32_t frame)
{
    // Done before the bounds check, so the old line disappears even when the new position is
    // outside the strip.
    restoreSavedImage();
    const Edit::Scene& s = scene();
    const std::int32_t first = s.view.displayFrame;
    const std::int32_t zoom = s.view.zoom.getValue();
    const std::int32_t a = Timeline::frameToX(frame, first, zoom);
    const std::int32_t e = Timeline::frameToX(std::int64_t(frame) + 1, first, zoom);
    // The line stands in the middle of the frame: edges 12 and 16 give 14. At one pixel or less
    // per frame this is the left edge.
    const std::int32_t at = a + (e - a) / 2;
    if (at < 0 || at > fullRect.width || !preparePaint()) {
        return;
    }
    windowPosition[0] = fullRect.x;
    windowPosition[1] = fullRect.y;
    savedImage.pushImage(windowPosition, this, at, 1, fullRect.height);
    savedImageValid = true;
    const PaintScope paint(*this);
    drawLine(at, 1, at, fullRect.height, brushes->guideLine.createResource(), 1, nullptr);
}

}  // namespace Component
