/*
 * Shows four histograms of a frame, luminance and the three colour channels, each with its
 * statistics as text. updateFromFrame copies the frame under the caller's lock and posts a task,
 * which counts the pixels and draws the columns into the shared handoff. updateView then takes
 * finished strips from the handoff, turns them into bitmaps and text and repaints. The handoff's
 * mutex guards the strips and the flag that says they are new. The task holds the handoff and the
 * frame copy, not the panel, so it does not depend on the panel still existing.
 */
#include "panel/tool/HistogramComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/EventService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "media/ImageCapture.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"
#include "panel/preview/PreviewEditComponent.h"
#include "platform/draw/Bitmap.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/TextControl.h"
#include "window/WindowFloating.h"
#include "window/widget/TitleHeaderControl.h"

namespace Component {

namespace {

constexpr std::uint32_t kRgba = 28;
constexpr std::size_t kEditControlFont = 2;
// Indexed by strip in the order of the channels: luminance first, then the channels at bytes 0, 1
// and 2 of a pixel.
constexpr std::array<std::array<std::uint8_t, 3>, 4> kColours = {{{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
constexpr const wchar_t* kLabels[4] = {L"最小", L"最大", L"平均", L"中央"};

std::int32_t measure(Resource::TextFormat& format, const std::wstring& text)
{
    const auto layout = Resource::TextLayout::create(format, text.c_str(), 0);
    // Rounded up, since a width cut from 41.2 to 41 could clip the last character. A layout that
    // could not be made counts as 0.
    return layout ? static_cast<std::int32_t>(std::ceil(layout->getMetrics().width)) : 0;
}

Platform::Draw::SolidColorBrush grey(int level)
{
    const float v = static_cast<float>(level) / 255.0f;
    return Platform::Draw::SolidColorBrush(Platform::Draw::Color{v, v, v, 1.0f});
}

}  // namespace

// Measures the four translated lines as one text, so the line spacing is included. The constructor
// uses the result for the smallest floating height; without fonts it is 0.
std::int32_t HistogramComponent::statisticsHeight()
{
    Resource::FontResource fonts;
    if (fonts.Font == nullptr) {
        return 0;
    }
    std::wstring lines;
    for (const wchar_t* label : kLabels) {
        lines += (lines.empty() ? L"" : L"\n") + Translate::TranslateService::translateName(label) + L": 100.0";
    }
    const auto layout = Resource::TextLayout::create((*fonts.Font)[kEditControlFont], lines.c_str(), 0);
    return layout ? static_cast<std::int32_t>(std::ceil(layout->getMetrics().height)) : 0;
}

// Fills the bins so that they add up to about 8192 whatever the frame size, and returns the
// statistics as percentages of 255. A frame that cannot be counted gives zero bins and default
// statistics.
HistogramStatistics countHistogram(const Media::ImageBuffer& frame, HistogramChannel channel,
                                   std::array<float, 256>& bins)
{
    bins.fill(0.0f);
    // Widened to 64 bits before multiplying, so large dimensions cannot overflow. The last row
    // needs only its pixels and not the full pitch: a width of 100, a height of 10 and a pitch of
    // 512 need 512 * 9 + 400 = 5008 bytes.
    const std::uint64_t pixels = static_cast<std::uint64_t>(frame.width) * frame.height;
    const std::uint64_t bytes = static_cast<std::uint64_t>(frame.pitch) * (frame.height == 0 ? 0 : frame.height - 1) +
                                static_cast<std::uint64_t>(frame.width) * 4;
    // No pixels, or rows the buffer does not hold: nothing to count.
    if (pixels == 0 || frame.format != kRgba || frame.pixels.data == nullptr || bytes > frame.pixels.size) {
        return {};
    }
    // Whole counts first: exact, and a bin then gets its share of 8192 in one product.
    std::array<std::uint32_t, 256> counts{};
    const std::size_t offset = channel == HistogramChannel::Luminance ? 0 : static_cast<std::size_t>(channel) - 1;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.pixels.data + static_cast<std::size_t>(frame.pitch) * y;
        if (channel == HistogramChannel::Luminance) {
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                const std::uint8_t* p = row + 4 * x;
                // Pure red gives 0.299 * 255 = 76.245, which rounds to bin 76. The cap keeps the
                // index inside the 256 counters whatever the float rounding does.
                const float luminance = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
                ++counts[std::min(static_cast<std::uint32_t>(luminance + 0.5f), 255u)];
            }
        } else {
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                ++counts[row[4 * x + offset]];
            }
        }
    }
    // In a frame of 1920 x 1080 a value held by 20736 pixels, one in a hundred, gets 81.92.
    const double share = 8192.0 / static_cast<double>(pixels);
    std::uint64_t sum = 0;
    std::uint64_t running = 0;
    // These start at the opposite ends so that the first value found replaces them. There is at
    // least one pixel here, so all three, the median included, are set by the end of the loop.
    int smallest = 255;
    int largest = 0;
    int median = -1;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t count = counts[static_cast<std::size_t>(i)];
        bins[static_cast<std::size_t>(i)] = static_cast<float>(count * share);
        if (count == 0) {
            continue;
        }
        smallest = std::min(smallest, i);
        largest = i;
        sum += static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(i);
        running += count;
        // The running share reaching half of 8192, in whole counts.
        if (median < 0 && 2 * running >= pixels) {
            median = i;
        }
    }
    HistogramStatistics statistics;
    statistics.minimum = static_cast<float>(smallest * 100.0 / 255.0);
    statistics.maximum = static_cast<float>(largest * 100.0 / 255.0);
    // The same four values add up to 420, and 420 * 100 / (4 * 255) gives 41.2 percent.
    statistics.average = static_cast<float>(static_cast<double>(sum) * 100.0 / (static_cast<double>(pixels) * 255.0));
    statistics.median = static_cast<float>(median * 100.0 / 255.0);
    return statistics;
}

// The image must hold at least 256 rows of 256 four-byte pixels, because the columns are written
// without a bounds check. Pixels outside the columns stay zero and thus transparent.
void drawHistogramColumns(const std::array<float, 256>& bins, const std::array<std::uint8_t, 3>& colour,
                          Media::ImageBuffer& image)
{
    std::memset(image.pixels.data, 0, image.pixels.size);
    // The OR lifts the dark components, so pure red is drawn as (255, 96, 96).
    const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(colour[0] | 0x60), static_cast<std::uint8_t>(colour[1] | 0x60),
                                   static_cast<std::uint8_t>(colour[2] | 0x60), 255};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // A column is full at 256, which is 8192 / 32: a value held by one pixel in 32 or more
        // reaches the top, and anything beyond is cut off.
        const auto height = static_cast<std::uint32_t>(std::min(std::lround(bins[i]), 256L));
        for (std::uint32_t k = 0; k < height; ++k) {
            // Row 255 is the bottom one, so the column grows upwards from there as k rises.
            std::memcpy(image.pixels.data + static_cast<std::size_t>(image.pitch) * (255 - k) + 4 * i, pixel, 4);
        }
    }
}

// Counting runs outside the lock, which is held only to store and draw one strip. The flag is set
// after each strip, so a view updated midway takes what is finished and still finds the flag set
// for the rest.
void HistogramHandoff::compute(const Media::ImageBuffer& frame)
{
    for (std::size_t k = 0; k < strips.size(); ++k) {
        std::array<float, 256> bins;
        const HistogramStatistics statistics = countHistogram(frame, static_cast<HistogramChannel>(k), bins);
        std::lock_guard lock(mutex);
        strips[k].statistics = statistics;
        drawHistogramColumns(bins, kColours[k], strips[k].image);
        fresh = true;
    }
}

HistogramControl::HistogramControl(Window::WindowControl* parent, std::array<std::uint8_t, 3> channelColour)
    : WindowControlRenderTarget(parent, 0, 0, 0, 0), colour(channelColour)
{
}

HistogramControl::~HistogramControl() = default;

// The order of drawing is the layering: fill, guide lines, columns, then the border on top. The
// guides show through wherever the columns' image is transparent. At a width of 200 they stand at
// 50, 100 and 149.
void HistogramControl::procPaint()
{
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    if (w <= 0 || h <= 0 || !preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    const Platform::Draw::SolidColorBrush fill = grey(48);
    fillRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), &fill);
    const Platform::Draw::SolidColorBrush middle = grey(80);
    drawLine(w / 2, 0, w / 2, h, &middle, 1, nullptr);
    const Platform::Draw::SolidColorBrush quarter = grey(64);
    drawLine((w + 2) / 4, 0, (w + 2) / 4, h, &quarter, 1, nullptr);
    drawLine((3 * w - 2) / 4, 0, (3 * w - 2) / 4, h, &quarter, 1, nullptr);
    // There is no bitmap until updateView has taken a first result; until then only the grid is
    // shown. The inset of 1 leaves room for the border.
    if (bitmap) {
        drawBitmap(bitmap.get(), 1, 1, w - 1, h - 1, 1.0f, Platform::Draw::Interpolation::NearestNeighbor);
    }
    drawRectangle(0, 0, w, h, brushes->border.createResource(), 1, nullptr);
}

HistogramComponent::HistogramComponent()
    : Window::WindowClientRenderTarget(L"ヒストグラム", "Window.graph.histogram",
                                       Window::PlacementRecord{0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1),
      handoff(std::make_shared<HistogramHandoff>()),
      controls(getHostTarget(), &rectangle, &rectangle, 200),
      textWidth([] {
          // One width serves all four texts: the widest translated label plus the longest value,
          // "100.0", and 10 to spare. It is 0 if the fonts are not there.
          Resource::FontResource fonts;
          if (fonts.Font == nullptr) {
              return 0;
          }
          Resource::TextFormat& format = (*fonts.Font)[kEditControlFont];
          std::int32_t widest = 0;
          for (const wchar_t* label : kLabels) {
              widest = std::max(widest, measure(format, Translate::TranslateService::translateName(label)));
          }
          return widest + measure(format, L": 100.0") + 10;
      }())
{
    acceptContextMenu = 1;
    header = std::make_unique<Control::TitleHeaderControl>(&controls, *this, L"ヒストグラム");
    area = std::make_unique<Control::LayoutControl>(&controls, 0, Control::TitleHeaderControl::getHeight(), 0, 0);
    for (std::size_t k = 0; k < 4; ++k) {
        strips[k] = std::make_unique<Control::LayoutControl>(area.get(), 0, 0, 0, 0);
        // The strips share the height equally; the second one, for example, runs from 0.25 to 0.5.
        strips[k]->topFraction = static_cast<float>(k) / 4.0f;
        strips[k]->bottomFraction = static_cast<float>(k + 1) / 4.0f;
        histograms[k] = std::make_unique<HistogramControl>(strips[k].get(), kColours[k]);
        // The histogram gives up exactly the width that the text beside it takes.
        histograms[k]->layoutWidth = -textWidth;
        texts[k] = std::make_unique<Control::TextControl>(strips[k].get(), -textWidth, 0, textWidth, 0, L"", 3);
        texts[k]->fontIndex = kEditControlFont;
        texts[k]->backgroundBrush = &texts[k]->brushes->grouping;
        texts[k]->borderBrush = &texts[k]->brushes->border;
    }
    // Four strips that each show the four lines of statistics below the 4-pixel inset.
    floatingMinimumHeight = Control::TitleHeaderControl::getHeight() + 4 * (statisticsHeight() + 8);
    // A floating window that is too low is raised to the minimum, and a higher one keeps its
    // height.
    if (Window::WindowFloating* own = getFloatingWindow()) {
        Platform::Ui::Window::Geometry place = own->getWindow().geometry();
        if (place.height < floatingMinimumHeight) {
            place.height = floatingMinimumHeight;
            own->getWindow().setGeometry(place);
        }
    }
    controls.updateRect();
}

// Children go before their parents, since each was built with a raw pointer to its parent: texts
// and histograms, then their strip, then the area that holds the strips.
HistogramComponent::~HistogramComponent()
{
    for (std::size_t k = 0; k < 4; ++k) {
        texts[k].reset();
        histograms[k].reset();
        strips[k].reset();
    }
    area.reset();
    header.reset();
}

void HistogramComponent::recreateClient(bool visible)
{
    System::Singleton<HistogramComponent>::recreateInstance(visible);
}

void HistogramComponent::setVisible(bool visible)
{
    // The base call comes first because updateFromFrame does nothing while the panel is hidden.
    // The preview's current capture then fills the histograms at once, without waiting for another
    // frame.
    WindowClient::setVisible(visible);
    auto* preview = System::Singleton<PreviewEditComponent>::getInstance();
    if (visible && preview != nullptr && !preview->isHidden()) {
        updateFromFrame(preview->handoff->capture);
    }
}

void HistogramComponent::procMove()
{
    controls.updateRect();
}

void HistogramComponent::procPaint()
{
    if (isHidden()) {
        return;
    }
    paintBackground();
    header->procPaint();
    for (std::size_t k = 0; k < 4; ++k) {
        histograms[k]->procPaint();
        texts[k]->procPaint();
    }
}

void HistogramComponent::updateFromFrame(Media::ImageCapture& capture)
{
    updateFromFrame(capture.image, capture.imageLock);
}

void HistogramComponent::updateFromFrame(const Media::ImageBuffer& image, std::mutex& imageLock)
{
    auto* events = System::Singleton<Event::EventService>::getInstance();
    if (isHidden() || events == nullptr) {
        return;
    }
    std::shared_ptr<Media::ImageBuffer> frame;
    {
        // The lock spans reading the dimensions as well as the pixels, so both belong to the same
        // frame. It is released before the task is posted, and the counting works on the copy
        // without holding up the owner of the image.
        std::lock_guard lock(imageLock);
        frame = Media::ImageBuffer::makeShared(image.format, image.width, image.height, image.pitch);
        // The smaller size bounds the copy, so neither buffer is overrun if their sizes differ.
        const std::size_t bytes = std::min(frame->pixels.size, image.pixels.size);
        if (bytes > 0) {
            std::memcpy(frame->pixels.data, image.pixels.data, bytes);
        }
    }
    events->postEventTask(Event::EventCommandType::HistogramUpdated,
                          [target = handoff, frame] { target->compute(*frame); });
}

void HistogramComponent::updateView()
{
    // Returns before the flag is cleared, so a result that arrives while the panel is hidden is
    // kept for a later call.
    if (isHidden()) {
        return;
    }
    {
        // The bitmaps and texts are made under the lock because compute redraws the same strips.
        // Painting needs only the results, so it waits until the lock is released.
        std::lock_guard lock(handoff->mutex);
        if (!handoff->fresh) {
            return;
        }
        handoff->fresh = false;
        for (std::size_t k = 0; k < 4; ++k) {
            const HistogramHandoff::Strip& strip = handoff->strips[k];
            histograms[k]->bitmap = strip.image.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
            const HistogramStatistics& s = strip.statistics;
            // Values are padded to five characters, so 3.9 lines up with 100.0, the value the text
            // width was measured with.
            texts[k]->text = System::formatString(
                L"%s: %5.1f\n%s: %5.1f\n%s: %5.1f\n%s: %5.1f", Translate::TranslateService::translateName(kLabels[0]).c_str(),
                static_cast<double>(s.minimum), Translate::TranslateService::translateName(kLabels[1]).c_str(),
                static_cast<double>(s.maximum), Translate::TranslateService::translateName(kLabels[2]).c_str(),
                static_cast<double>(s.average), Translate::TranslateService::translateName(kLabels[3]).c_str(),
                static_cast<double>(s.median));
        }
    }
    procPaint();
}

}  // namespace Component
