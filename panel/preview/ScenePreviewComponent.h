#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/Config.h"
#include "core/EventService.h"
#include "panel/preview/FrameHandoff.h"
#include "panel/preview/NavigateControlBase.h"
#include "panel/preview/TimeCounterControl.h"
#include "panel/preview/VolulmeButtonControl.h"
#include "panel/preview/ZoomButtonControl.h"
#include "render/RenderService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/WindowControlRenderTarget.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/TrackBarControl.h"

namespace Edit {
class EditService;
class Object;
class Scene;
}  // namespace Edit

namespace Component {

class LevelMeterControl;
class PreviewControl;
class ScenePreviewComponent;
class WindowTitleControl;

// The player bar of the scene preview: time counter, position-only track bar, play, stop,
// frame steps, volume, zoom and the scene choice.
class SceneNavigateControl : public Window::WindowControlRenderTarget, public NavigateControlBase {
public:
    enum Button { PlayPause = 0, Stop, PreviousFrame, NextFrame, kButtonCount };

    SceneNavigateControl(ScenePreviewComponent& owner, PreviewControl* preview, Window::WindowControlList* list,
                         std::int32_t y, std::int32_t height, Edit::EditService& edit, Render::MoviePlayer& player);
    ~SceneNavigateControl() override;

    // The shown frame, or the playback frame while the scene preview plays.
    void updatePosition();
    void updateButtons();
    void playOrPause();
    void showPlaying(bool playing);
    double getTime() const;

    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;
    void procMove() override;

    ScenePreviewComponent& owner;
    Control::LayoutControl inner;
    TimeCounterControl counter;
    Control::TrackBarControl track;
    Control::LayoutControl buttonArea;
    std::array<std::unique_ptr<Control::IconButtonControl>, kButtonCount> buttons;
    Control::LayoutControl rightArea;
    VolulmeButtonControl volume;
    ZoomButtonControl zoom;
    Control::IconButtonControl sceneButton;
};

// "シーン再生": any scene of the project, still frames with key 2 and playback with key 4.
// Its frame can follow the edit cursor, directly or through the scene objects that embed
// the edited scene.
class ScenePreviewComponent : public Window::WindowClientRenderTarget,
                              public Event::EventInstance,
                              public Render::RenderInstance {
public:
    ScenePreviewComponent();
    ~ScenePreviewComponent() override;
    ScenePreviewComponent(const ScenePreviewComponent&) = delete;
    ScenePreviewComponent& operator=(const ScenePreviewComponent&) = delete;

    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onLButtonUp(std::int32_t x, std::int32_t y) override;
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;
    void procMove() override;
    void setVisible(bool visible) override;
    void recreateClient(bool visible) override;

    // Stores the clamped frame as the shown scene's preview frame and asks for its picture and sound.
    void setFrame(std::int32_t frame, bool withScrub);
    // An index that no longer exists shows scene 0.
    void setScene(std::int32_t index);
    // Back to the edit service's scene-preview scene: title, frame and linked objects anew.
    void refresh();
    // The scene choice at the pointer.
    void showSceneMenu();

    // Of the objects, those still on a visible layer of the shown scene: the frame of the
    // shown scene that shows the edited scene's frame, nearest to the shown scene's preview
    // frame (ties keep the first); −1 when none does.
    static std::int32_t findLinkedFrame(const std::vector<std::shared_ptr<Edit::Object>>& objects,
                                        const Edit::Scene& shown, Edit::Scene& edited, std::int32_t cursor);
    // Every object of the scene once per effect that embeds the edited scene.
    static std::vector<std::shared_ptr<Edit::Object>> findLinkedObjects(const Edit::Scene& shown,
                                                                        Edit::Scene& edited);

    // What the render thread may read of the panel: the scene on show while the panel is
    // shown, empty while it is hidden or absent.
    static std::optional<std::int32_t> getPublishedScene();

    const std::shared_ptr<Edit::Scene>& getShownScene() const { return shown_; }
    const std::vector<std::shared_ptr<Edit::Object>>& getLinkedObjects() const { return linked_; }
    PreviewControl& getPreviewControl() { return *preview_; }
    LevelMeterControl& getLevelMeter() { return *meter_; }
    SceneNavigateControl& getPlayerBar() { return *player_; }
    WindowTitleControl& getTitle() { return *title_; }
    bool isScenePlaying() const;

    System::Config::Section settings{"Window.scene.preview"};
    std::int32_t displayZoom = 0;
    System::Config::Int displayZoomParameter{settings, "DisplayZoom", displayZoom, 0};
    std::int32_t linkCursorFrame = 1;
    System::Config::Int linkCursorFrameParameter{settings, "LinkCursorFrame", linkCursorFrame, 1};
    std::int32_t linkSceneFrame = 1;
    System::Config::Int linkSceneFrameParameter{settings, "LinkSceneFrame", linkSceneFrame, 1};

    const std::shared_ptr<FrameHandoff> handoff;

private:
    void onCursorFrame(int frame);
    void onFrameShown(int type);
    void onAudioBlockReady(int type);
    void publish();

    System::Config::SectionStorage storage_;
    Edit::EditService& edit_;
    std::shared_ptr<Edit::Scene> shown_;
    std::vector<std::shared_ptr<Edit::Object>> linked_;
    std::int32_t pressFrame_ = 0;
    std::int32_t playerControlHeight_;
    std::int32_t levelMeterWidth_;
    std::int32_t titleHeight_;
    Window::WindowControlList children_;
    std::unique_ptr<WindowTitleControl> title_;
    std::unique_ptr<PreviewControl> preview_;
    std::unique_ptr<LevelMeterControl> meter_;
    std::unique_ptr<SceneNavigateControl> player_;
};

}  // namespace Component
