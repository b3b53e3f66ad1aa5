#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/resource/ResourceService.h"
#include "window/WindowControlRenderTarget.h"

namespace Component {

class EditComponent;
class EditLayerObjectControl;

// The time ruler above the object strip: labels and ticks of the visible frames, the selected
// frame range and the frame cursor. Presses and the wheel go on to the strip, which reads a
// negative y as the ruler.
class TimeGaugeControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    struct Tick {
        std::int32_t frame;
        std::int32_t x;
        bool major;
        // The label of a major tick.
        std::wstring label;
    };

    TimeGaugeControl(EditComponent& owner, Window::WindowControl* parent);

    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;

    void clearFrameRange();

    // The ticks from the first aligned to the major step while their x lies before the width.
    static std::vector<Tick> computeTicks(std::int32_t zoom, float displayScale, std::int32_t firstFrame,
                                          std::int32_t width, std::int32_t rate, std::int32_t scale);
    // "%02d:%02d:%02d.%02d" of frame × scale / rate seconds.
    static std::wstring formatLabel(std::int64_t frame, std::int32_t rate, std::int32_t scale);

    EditComponent& owner;
    EditLayerObjectControl* target = nullptr;

private:
    // The point moved from the ruler into the strip.
    void toStrip(std::int32_t& x, std::int32_t& y) const;
};

}  // namespace Component
