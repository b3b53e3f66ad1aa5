#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/EventService.h"
#include "panel/preview/FrameHandoff.h"
#include "panel/preview/PreviewEditMenu.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Media {
class AudioBuffer;
}

namespace Edit {
class EditService;
class Object;
}  // namespace Edit

namespace Anchor {
struct AnchorItem;
}

namespace Component {

class LevelMeterControl;
class PlayerNavigateControl;
class PreviewControl;

// The main preview: the frame of the current scene at the frame cursor with the player bar
// under it and the level meter at its right. Still frames and their audio come from the
// render workers through the hand-over; playback frames from the player.
class PreviewEditComponent : public Window::WindowClientRenderTarget,
                             public Event::EventInstance,
                             public Render::RenderInstance {
public:
    using FrameHandoff = Component::FrameHandoff;

    PreviewEditComponent();
    ~PreviewEditComponent() override;
    PreviewEditComponent(const PreviewEditComponent&) = delete;
    PreviewEditComponent& operator=(const PreviewEditComponent&) = delete;

    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;
    void procMove() override;
    void setVisible(bool visible) override;
    void recreateClient(bool visible) override;

    // Asks for the still frame of the current scene at that frame and its audio block.
    void requestFrame(std::int32_t frame, bool withScrub);

    // Peak and RMS of a block in dB, clamped to -60 … 60; the held values equal them.
    // Negative samples count by their magnitude.
    static Render::MoviePlayer::LevelRecord measureLevels(std::int32_t frame, const Media::AudioBuffer& block);

    // The frame on show, null before the first one arrives.
    const Platform::Draw::Bitmap* getFrameBitmap() const;

    PreviewControl& getPreviewControl() { return *preview_; }
    LevelMeterControl& getLevelMeter() { return *meter_; }
    PlayerNavigateControl& getPlayerBar() { return *player_; }

    System::Config::Section settings{"Window.preview"};
    std::int32_t displayZoom = 0;
    System::Config::Int displayZoomParameter{settings, "DisplayZoom", displayZoom, 0};
    std::int32_t shortcutScenePlaybackPriority = 1;
    System::Config::Int shortcutScenePlaybackPriorityParameter{settings, "ShortcutScenePlaybackPriority",
                                                               shortcutScenePlaybackPriority, 1};

    const std::shared_ptr<FrameHandoff> handoff;

    // Renders the cursor frame once more and puts it on the clipboard; with the
    // frame's alpha kept or ignored. Also the Edit menu's two clipboard items.
    void copyFrameToClipboard(bool keepAlpha);

    // The handle under a point of the panel, or null: the object a right click selects before
    // its menu opens. Unset, the canvas's hovered handle.
    std::function<const Anchor::AnchorItem*(std::int32_t x, std::int32_t y)> pickAnchor;
    // The menu's state as the project and the settings stand.
    PreviewEditMenu::State getMenuState() const;
    // A menu entry's work; a switch writes the opposite of the value it showed.
    void runMenuAction(PreviewEditMenu::Action action, bool shownChecked);
    // Writes "VisibleLevelMeter" and lays the panel out again.
    void setVisibleLevelMeter(bool enable);

    // Files dragged over the picture: whether a drop would be taken, with its tooltip at the
    // pointer. Dropped: the language, the installation and the project are taken up once the
    // drop has ended, so that the dragging program is not held while their questions are open.
    bool onDragOverFiles(const std::vector<std::wstring>& files);
    bool onDropFiles(const std::vector<std::wstring>& files);

private:
    void onFrameShown(int type, int frame);
    void onAudioBlockReady(int type, int frame);
    void requestCursorFrame();
    bool isPlayingHere() const;
    void fillContextMenu(Window::BaseMenu& menu, const std::vector<PreviewEditMenu::Entry>& entries);

    System::Config::SectionStorage storage_;
    Edit::EditService& edit_;
    std::int32_t playerControlHeight_;
    std::int32_t levelMeterWidth_;
    Window::WindowControlList children_;
    std::unique_ptr<PreviewControl> preview_;
    std::unique_ptr<LevelMeterControl> meter_;
    std::unique_ptr<PlayerNavigateControl> player_;
};

}  // namespace Component
