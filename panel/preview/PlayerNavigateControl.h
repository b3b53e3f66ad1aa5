#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "panel/preview/NavigateControlBase.h"
#include "panel/preview/TimeCounterControl.h"
#include "panel/preview/VolulmeButtonControl.h"
#include "panel/preview/ZoomButtonControl.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/TrackBarControl.h"
#include "window/WindowControlRenderTarget.h"

namespace Component {

class PreviewControl;

// The player bar under the main preview: time counter, track bar over the scene, play,
// stop, frame and section steps, range ends, volume and zoom.
class PlayerNavigateControl : public Window::WindowControlRenderTarget, public NavigateControlBase {
public:
    enum Button {
        PlayPause = 0,
        Stop,
        PreviousFrame,
        NextFrame,
        PreviousSection,
        NextSection,
        RangeStart,
        RangeEnd,
        kButtonCount
    };

    // isHidden: whether the owning panel is hidden (play then does nothing).
    PlayerNavigateControl(PreviewControl* preview, Window::WindowControlList* list, std::int32_t y,
                          std::int32_t height, Edit::EditService& edit, Render::MoviePlayer& player,
                          std::function<bool()> isHidden);
    ~PlayerNavigateControl() override;

    void updatePosition();
    void updateButtons();
    void playOrPause();
    void setRangeStart();
    void setRangeEnd();
    // Stores the range and announces it when it differs from the scene's.
    void storeSelectRange(std::int32_t start, std::int32_t end);
    // Seconds of the position the bar shows.
    double getTime() const;
    // Button 0's picture and tooltip: pause while playing.
    void showPlaying(bool playing);

    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;
    void procMove() override;

    PreviewControl* preview;
    std::function<bool()> isHidden;
    Control::LayoutControl inner;
    TimeCounterControl counter;
    Control::TrackBarControl track;
    Control::LayoutControl buttonArea;
    std::array<std::unique_ptr<Control::IconButtonControl>, kButtonCount> buttons;
    Control::LayoutControl rightArea;
    VolulmeButtonControl volume;
    ZoomButtonControl zoom;
};

}  // namespace Component
