#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/ImageBuffer.h"
#include "window/WindowClient.h"
#include "window/WindowControlRenderTarget.h"

namespace Media {
class ImageCapture;
}
namespace Platform::Draw {
class Bitmap;
}
namespace Control {
class LayoutControl;
class TextControl;
class TitleHeaderControl;
}  // namespace Control

namespace Component {

// Luminance, red, green, blue: the strips from top to bottom.
enum class HistogramChannel : std::uint8_t { Luminance, Red, Green, Blue };

// One strip's result, in percent of full scale. A frame without pixels gives 0 everywhere.
struct HistogramStatistics {
    float minimum = 0.0f;
    float maximum = 0.0f;
    float average = 0.0f;
    float median = 0.0f;
};

// Counts one channel of an 8-bit RGBA frame into 256 bins that sum to 8192.
HistogramStatistics countHistogram(const Media::ImageBuffer& frame, HistogramChannel channel,
                                   std::array<float, 256>& bins);
// The bins as columns of a 256 x 256 RGBA picture, bottom up, each channel of the colour at
// least 0x60; the rest transparent.
void drawHistogramColumns(const std::array<float, 256>& bins, const std::array<std::uint8_t, 3>& colour,
                          Media::ImageBuffer& image);

// Where the event worker leaves the four strips for the interface thread. Shared with the
// queued task, so that a task finishing after a rebuild of the panel writes into live memory.
struct HistogramHandoff {
    struct Strip {
        Media::ImageBuffer image{28, 256, 256, 1024};
        HistogramStatistics statistics;
    };

    // Runs on the worker: counts and draws every strip of the frame.
    void compute(const Media::ImageBuffer& frame);

    std::mutex mutex;
    std::array<Strip, 4> strips;
    // A result the panel has not taken yet.
    bool fresh = false;
};

// One strip's picture: the grid, the columns stretched over it and a border.
class HistogramControl : public Window::WindowControlRenderTarget {
public:
    HistogramControl(Window::WindowControl* parent, std::array<std::uint8_t, 3> colour);
    ~HistogramControl() override;

    void procPaint() override;

    const std::array<std::uint8_t, 3> colour;
    std::unique_ptr<Platform::Draw::Bitmap> bitmap;
};

// The dockable panel "ヒストグラム": four histograms with their statistics of the still
// frame the main preview shows, counted on the event worker.
class HistogramComponent : public Window::WindowClientRenderTarget {
public:
    HistogramComponent();
    ~HistogramComponent() override;
    HistogramComponent(const HistogramComponent&) = delete;
    HistogramComponent& operator=(const HistogramComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    void recreateClient(bool visible) override;
    // Shown, it counts the still frame the main preview shows now, not only the next one.
    void setVisible(bool visible) override;
    // Copies the frame and queues its count; a count still waiting gives way. Nothing while hidden.
    void updateFromFrame(Media::ImageCapture& capture);
    // The same for a frame guarded by the mutex.
    void updateFromFrame(const Media::ImageBuffer& image, std::mutex& imageLock);
    // The finished count becomes the strips' pictures and texts.
    void updateView();
    // The height of the four statistics lines in the statistics' font.
    static std::int32_t statisticsHeight();

    const std::shared_ptr<HistogramHandoff> handoff;
    Window::WindowControlList controls;
    std::unique_ptr<Control::TitleHeaderControl> header;
    std::unique_ptr<Control::LayoutControl> area;
    std::array<std::unique_ptr<Control::LayoutControl>, 4> strips;
    std::array<std::unique_ptr<HistogramControl>, 4> histograms;
    std::array<std::unique_ptr<Control::TextControl>, 4> texts;
    const std::int32_t textWidth;
};

}  // namespace Component
