#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/EventService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/widget/TextButtonControl.h"

namespace Edit {
class EditService;
class Scene;
}  // namespace Edit

namespace Control {
class LayoutControl;
class RectControl;
class ScrollBarControl;
class ZoomGaugeControl;
}  // namespace Control

namespace Component {

class EditLayerHeaderControl;
class EditLayerObjectControl;
class TimeGaugeControl;

// The timeline panel: the current scene as layer rows and frame columns. It owns what the rows
// and columns share (layout, zoom, scrolling, layer height, the cursor as drawn, its settings);
// the header column, the object strip and the ruler draw and take input themselves.
class EditComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
public:
    // The scene's name in the corner; a press opens the scene menu.
    class SceneButtonControl : public Control::TextButtonControl {
    public:
        SceneButtonControl(EditComponent& owner, Window::WindowControlRenderTarget* parent);
        void onMouseHover() override;
        void onContextMenu(std::int32_t x, std::int32_t y) override;

        EditComponent& owner;
    };

    // One entry of the layer-height menu.
    struct LayerHeightEntry {
        std::wstring label;
        std::int32_t height;
    };

    EditComponent();
    ~EditComponent() override;
    EditComponent(const EditComponent&) = delete;
    EditComponent& operator=(const EditComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    void createWindowMenu(Window::BaseMenu& menu) override;
    void recreateClient(bool visible) override;

    // Entry points of the children, the commands and the plug-in edit section.
    void setScroll(std::int32_t layer, std::int32_t frame);
    bool setScrollAndCursor(std::int32_t layer, std::int32_t frame, std::int32_t cursorFrame,
                            std::int32_t cursorLayer);
    void setZoom(std::int32_t zoom, std::int32_t anchorFrame, bool anchorIsFirst);
    void setLayerHeight(std::int32_t height);
    void stepLayerHeight(std::int32_t steps);
    void setSelectFrameRange(std::int32_t start, std::int32_t end);
    void updateExtent();
    void refreshLayer(std::int32_t row);
    void redraw(bool strip, bool layersChanged, bool framesChanged, bool cursorMoved, std::int32_t row);
    std::int32_t getAutoScrollFrame(std::int32_t x) const;
    bool scrollLayer(std::int32_t layer, bool force);
    bool scrollFrame(std::int32_t frame, bool force);
    // Moves the bar strip to the edge "displayScrollBarUp" names and lays the children out again.
    void applyScrollBarPlacement();
    // One draw pass over every child, or over the ruler alone.
    void paintAll();
    void paintRuler();
    // Creates the scene's missing layer entries up to the layer extent, as painting needs them.
    void ensureLayerEntries();
    void showSceneMenu();
    void showGridDialog();
    // The confirmed dialog's values into the scene and the settings service; no undo step.
    void applyTempo(float beatsPerMinute, std::int32_t beatsPerBar, float offsetSeconds);

    // Geometry of the current scene's view.
    Edit::Scene& getScene() const;
    std::int32_t getFirstFrame() const;
    std::int32_t getFirstLayer() const;
    std::int32_t getZoom() const;
    std::int32_t frameToX(std::int64_t frame) const;
    std::int32_t xToFrame(std::int32_t x) const;
    std::int32_t yToLayer(std::int32_t y) const;

    std::int32_t getLayerHeight() const { return layerHeight; }
    std::int32_t getVisibleLayerCount() const { return visibleLayerCount; }
    std::int32_t getVisibleFrameCount() const { return visibleFrameCount; }
    std::int32_t getLayerExtent() const { return layerExtent; }
    std::int32_t getFrameExtent() const { return frameExtent; }
    const std::vector<LayerHeightEntry>& getLayerHeightMenu() const { return layerHeightMenu; }
    // Reads the ten "LayerHeightMenu" keys of the style's "Layout" section.
    static std::vector<LayerHeightEntry> readLayerHeightMenu();
    // Stops at the first missing key, wrong field count, bad number or height below 1.
    static std::vector<LayerHeightEntry> parseLayerHeightMenu(const std::vector<std::string>& values);

    EditLayerHeaderControl* getHeader() const { return header_.get(); }
    EditLayerObjectControl* getStrip() const { return strip_.get(); }
    TimeGaugeControl* getRuler() const { return ruler_.get(); }
    Control::ScrollBarControl* getVerticalScrollBar() const { return verticalBar_.get(); }
    Control::ScrollBarControl* getHorizontalScrollBar() const { return horizontalBar_.get(); }
    Control::ZoomGaugeControl* getZoomGauge() const { return zoomGauge_.get(); }
    Control::LayoutControl* getBarStrip() const { return barStrip_.get(); }
    SceneButtonControl* getSceneButton() const { return sceneButton_.get(); }

    // Settings block "Edit".
    System::Config::Section settings{"Edit"};
    std::int32_t displayLayerRange = 0;
    System::Config::Int displayLayerRangeParameter{settings, "DisplayLayerRange", displayLayerRange, 1};
    std::int32_t tempoGrid = 0;
    System::Config::Int tempoGridParameter{settings, "TempoGrid", tempoGrid, 0};
    std::int32_t showMoveObjectTime = 0;
    System::Config::Int showMoveObjectTimeParameter{settings, "ShowMoveObjectTime", showMoveObjectTime, 1};
    std::int32_t layerWheelMode = 0;
    System::Config::Int layerWheelModeParameter{settings, "LayerWheelMode", layerWheelMode, 0};
    std::int32_t displayObjectNameFromHead = 0;
    System::Config::Int displayObjectNameFromHeadParameter{settings, "DisplayObjectNameFromHead",
                                                           displayObjectNameFromHead, 0};
    std::int32_t displayWaveform = 0;
    System::Config::Int displayWaveformParameter{settings, "DisplayWaveform", displayWaveform, 1};
    std::int32_t hideObjectNameWaveform = 0;
    System::Config::Int hideObjectNameWaveformParameter{settings, "HideObjectNameWaveform", hideObjectNameWaveform, 0};
    std::int32_t displayAbsoluteWaveform = 0;
    System::Config::Int displayAbsoluteWaveformParameter{settings, "DisplayAbsoluteWaveform",
                                                         displayAbsoluteWaveform, 0};
    std::int32_t displayScrollBarUp = 0;
    System::Config::Int displayScrollBarUpParameter{settings, "displayScrollBarUp", displayScrollBarUp, 0};
    std::int32_t separateVideoAudio = 0;
    System::Config::Int separateVideoAudioParameter{settings, "SeparateVideoAudio", separateVideoAudio, 0};
    std::int32_t displayFrameCursorWide = 0;
    System::Config::Int displayFrameCursorWideParameter{settings, "DisplayFrameCursorWide", displayFrameCursorWide,
                                                        1};
    std::int32_t zoomFrameByCursorFrame = 0;
    System::Config::Int zoomFrameByCursorFrameParameter{settings, "ZoomFrameByCursorFrame", zoomFrameByCursorFrame,
                                                        1};

    std::int32_t rulerHeight = 0;
    std::int32_t headerWidth = 0;
    std::int32_t defaultLayerHeight = 30;
    std::int32_t layerHeight = 30;
    std::int32_t smallestLayerHeight = 30;
    std::int32_t largestLayerHeight = 30;
    std::int32_t visibleLayerCount = 0;
    std::int32_t visibleFrameCount = 0;
    std::int32_t layerExtent = 0;
    std::int32_t frameExtent = 0;
    std::vector<LayerHeightEntry> layerHeightMenu;
    std::int32_t drawnCursorFrame = -1;
    std::int32_t drawnCursorLayer = -1;

private:
    void applyLayerHeight(std::int32_t height);
    // The selection base or the Shift range, whenever the cursor moves to the frame.
    void trackSelection(std::int32_t frame);
    void onCursorFrame(std::int32_t frame);
    void onCursorLayer(std::int32_t layer);
    void onSceneChanged();
    void onFrameShown(std::int32_t type, std::int32_t frame);
    void onPlayState(std::int32_t type, bool playing);
    std::int32_t scrollBarSize() const;
    // The children's layout over the panel's rectangle, then one paint of everything.
    void layoutChildren();
    void paintChildren();
    // Paints one child in a draw pass of its own.
    void paintControl(Window::WindowControl* control);
    bool isShown() const;

    std::unique_ptr<System::Config::SectionStorage> storage_;
    Window::WindowControlList controls_;
    // The tree; destroyed children first, in reverse order of making.
    std::unique_ptr<Control::LayoutControl> mainArea_;
    std::unique_ptr<Control::LayoutControl> topRow_;
    std::unique_ptr<Control::RectControl> cornerBox_;
    std::unique_ptr<SceneButtonControl> sceneButton_;
    std::unique_ptr<TimeGaugeControl> ruler_;
    std::unique_ptr<Control::LayoutControl> body_;
    std::unique_ptr<EditLayerHeaderControl> header_;
    std::unique_ptr<EditLayerObjectControl> strip_;
    std::unique_ptr<Control::LayoutControl> barStrip_;
    std::unique_ptr<Control::ZoomGaugeControl> zoomGauge_;
    std::unique_ptr<Control::ScrollBarControl> horizontalBar_;
    std::unique_ptr<Control::ScrollBarControl> verticalBar_;
};

}  // namespace Component
