/*
 * Paints two vertical level bars that rise from the bottom, on a scale where -60 dB is height 0
 * and 0 dB is the full bar. The levels array is the only input to a paint: whoever changes it
 * calls procPaint, as reset does. Size and the player's thresholds are turned into pixel fields in
 * procMove, and painting reads those fields, so a new threshold shows only after the next
 * procMove. While the mouse is over the control and the player runs, dB labels are drawn over the
 * bars.
 */
#include "panel/preview/LevelMeterControl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/FontList.h"
#include "media/resource/ResourceService.h"
#include "media/resource/TextLayout.h"
#include "render/MoviePlayer.h"

namespace Component {

namespace {

constexpr std::size_t kLevelMeterFont = 6;

}  // namespace

LevelMeterControl::LevelMeterControl(Render::MoviePlayer* player, Window::WindowControlList* list, std::int32_t x,
                                     std::int32_t y, std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(list, x, y, width, height), player(player)
{
    // The geometry fields have to be derived once here, since painting relies on them.
    procMove();
}

// Linear in dB and clamped at both ends, so the result stays within 0 to barLength. With a
// barLength of 300, -20 dB gives 40/60 of it, which is 200, and -3 dB gives 285.
std::int32_t LevelMeterControl::position(float decibel) const
{
    const float ratio = std::clamp((decibel + 60.0f) / 60.0f, 0.0f, 1.0f);
    return static_cast<std::int32_t>(std::lround(static_cast<float>(barLength) * ratio));
}

// Each threshold belongs to the zone above it: a position equal to yellowFrom is already Yellow.
LevelMeterControl::Zone LevelMeterControl::zoneAt(std::int32_t at) const
{
    if (at < yellowFrom) {
        return Green;
    }
    return at < redFrom ? Yellow : Red;
}

void LevelMeterControl::procMove()
{
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    // At least 1, even when the control has no height.
    barLength = h < 2 ? 1 : h;
    bottom = h;
    // The 6 pixels are three gaps of 2: left edge, middle and right edge. A width of 30 gives bars
    // of 12, at 2 to 14 and 16 to 28.
    barWidth = (w - 6) / 2;
    if (barWidth < 2) {
        barWidth = 1;
    }
    leftX = 2;
    rightX = barWidth + 4;
    // Integer division, so the bands stay 3 pixels thick until the height reaches 800, where they
    // become 4.
    holdThickness = h / 200 < 4 ? 3 : h / 200;
    const std::int32_t yellow = player != nullptr ? player->levelMeterThresholdYellow : -20;
    const std::int32_t red = player != nullptr ? player->levelMeterThresholdRed : -3;
    // Must follow barLength, which position() scales by. Without a player, -20 and -3 dB stand in.
    yellowFrom = position(static_cast<float>(std::clamp(yellow, -60, 0)));
    redFrom = position(static_cast<float>(std::clamp(red, -60, 0)));
}

void LevelMeterControl::reset()
{
    levels.fill(-60.0f);
    procPaint();
}

void LevelMeterControl::onMouseEnter()
{
    // The base handler goes first because procPaint reads hovered to decide on the labels.
    WindowControlRenderTarget::onMouseEnter();
    procPaint();
}

void LevelMeterControl::onMouseLeave()
{
    WindowControlRenderTarget::onMouseLeave();
    procPaint();
}

void LevelMeterControl::paintChannel(std::int32_t x, float peak, float rms, float heldPeak)
{
    using Solid = Resource::StyleBrushSet::Solid;
    Solid* lit[3] = {&brushes->levelMeterGreen0, &brushes->levelMeterYellow0, &brushes->levelMeterRed0};
    Solid* unlit[3] = {&brushes->levelMeterGreen1, &brushes->levelMeterYellow1, &brushes->levelMeterRed1};
    const auto left = static_cast<float>(x);
    const auto right = static_cast<float>(x + barWidth);
    // Rows [from, to) counted up from the bottom.
    const auto fill = [&](std::int32_t from, std::int32_t to, Solid& brush) {
        if (to > from) {
            fillRectangle(left, static_cast<float>(bottom - to), right, static_cast<float>(bottom - from),
                          brush.createResource());
        }
    };
    // With 300 rows, yellow from 200, red from 285 and a peak of -12 dB (row 240), green is lit
    // throughout, yellow is lit for 200 to 240 and unlit for 240 to 285, and red is unlit.
    const std::int32_t g = position(peak);
    const std::int32_t starts[4] = {0, yellowFrom, redFrom, barLength};
    for (int zone = 0; zone < 3; ++zone) {
        const std::int32_t from = starts[zone];
        // Keeps a zone empty instead of inverted when the next threshold lies lower.
        const std::int32_t to = std::max(starts[zone + 1], from);
        fill(from, std::min(to, std::max(g, from)), *lit[zone]);
        fill(std::max(from, std::min(g, to)), to, *unlit[zone]);
    }
    // Ticks are one-row gaps in the background colour, cut after the bars so that they show on lit
    // and unlit parts alike.
    for (std::int32_t n = -5; n >= -55; n -= 5) {
        const std::int32_t at = position(static_cast<float>(n));
        fill(at, at + 1, brushes->background);
    }
    const std::int32_t h = position(heldPeak);
    // The band hangs below its level and takes the colour of the zone its top is in. At -60 dB it
    // has no rows and vanishes.
    fill(std::max(0, h - holdThickness), h, *lit[zoneAt(h)]);
    const std::int32_t r = position(rms);
    // Drawn last in the background colour, so the RMS level appears as a notch in the bar.
    fill(std::max(0, r - holdThickness), r, brushes->background);
}

void LevelMeterControl::procPaint()
{
    if (!shown || !preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    fillArea(brushes->background.createResource());
    paintChannel(leftX, levels[0], levels[1], levels[2]);
    paintChannel(rightX, levels[4], levels[5], levels[6]);
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    if (hovered == 0 || player == nullptr || !player->isPlaying() || resources == nullptr) {
        return;
    }
    Resource::TextFormat& format = resources->fonts[kLevelMeterFont];
    const Platform::Draw::Brush* outline = brushes->background.createResource();
    const Platform::Draw::Brush* text = brushes->text.createResource();
    for (std::int32_t b = 0; b >= -55; b -= 5) {
        const std::wstring label = std::to_wstring(b);
        Resource::TextLayout layout([&format, &label](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
            *made = Resource::TextLayout::create(format, label.c_str(), 0);
        });
        const float width = std::ceil(layout.getSize().width);
        const float x = static_cast<float>(fullRect.width - 1) - width;
        const auto y = static_cast<float>(bottom - position(static_cast<float>(b)));
        const Platform::Text::QtTextLayout& made = *layout.createResource();
        // Four copies shifted by one pixel form an outline that keeps the text readable over the
        // bars.
        for (const auto& [dx, dy] : {std::pair{0.0f, -1.0f}, std::pair{-1.0f, 0.0f}, std::pair{1.0f, 0.0f},
                                     std::pair{0.0f, 1.0f}}) {
            drawTextLayout(made, x + dx, y + dy, outline);
        }
        drawTextLayout(made, x, y, text);
    }
}

}  // namespace Component
