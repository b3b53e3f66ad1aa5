#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/WindowTemporaryImage.h"
#include "panel/timeline/EditLayerObjectMenu.h"
#include "media/resource/ResourceService.h"
#include "panel/timeline/ObjectCollision.h"
#include "project/SelectionRange.h"
#include "window/WindowControlRenderTarget.h"

namespace Edit {
class LayerObjectManager;
class Object;
class Scene;
}  // namespace Edit

namespace Resource {
class StyleBrushSet;
}

namespace Window {
class BaseMenu;
}

namespace Component {

class EditComponent;

// The object strip: the objects of the visible layers as bars, one row per layer. It finds the
// object, edge or section point under the pointer, keeps the hover and focus marks, builds the
// selection from presses, moves the frame cursor and draws the rows.
class EditLayerObjectControl : public Window::WindowControlRenderTarget,
                               public Resource::FontResource,
                               public Resource::StrokeStyleResource {
public:
    // The strip's names use the "LayerObject" format.
    static constexpr std::size_t kStripFont = 3;

    enum class Zone : std::int32_t { Body = 0, StartEdge = 1, EndEdge = 2, Point = 3 };
    enum class DragMode : std::int32_t { None = 0, Cursor, Band, Move, Edge, SectionPoint };

    struct Hit {
        Zone zone = Zone::Body;
        std::int32_t point = -1;
    };

    // The object under the pointer with its zone and point; the callback redraws a layer row.
    struct HoverRecord {
        std::shared_ptr<Edit::Object> object;
        Zone zone = Zone::Body;
        std::int32_t point = -1;
        std::function<void(std::int32_t)> onChange;
        void clear();
    };

    // The scene's focus object and the section the property panel shows of it.
    struct FocusRecord {
        std::shared_ptr<Edit::Object> object;
        std::int32_t sectionIndex = -1;
        std::function<void(std::int32_t)> onChange;
        void assign(const std::shared_ptr<Edit::Object>& focus);
    };

    // A bar's place in the row: pixels p to q, after the skip rule.
    struct BarPlace {
        std::size_t index;
        const Edit::Object* object;
        std::int32_t left;
        std::int32_t right;
    };

    EditLayerObjectControl(EditComponent& owner, Window::WindowControl* parent);
    ~EditLayerObjectControl() override;

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onCaptureCancel() override;
    void onHoldKeyRelease() override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseLeave() override;
    void onCaptureEnd() override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void onMouseHover() override;
    void procPaint() override;

    // Queries.
    std::shared_ptr<Edit::Object> findObjectAt(std::int32_t x, std::int32_t y) const;
    std::int32_t findSectionPointAt(const Edit::Object& object, std::int32_t x) const;
    Hit hitTestObject(const Edit::Object& object, std::int32_t x) const;

    // Select commands: each adds and never removes.
    void selectAllObjects();
    void selectObjectsAfterCursor();
    void selectObjectsBeforeCursor();
    void selectObjectsAtCursor();

    // Drawing.
    void drawLayer(std::int32_t layer);
    void drawPlayerCursor();
    void drawDropCursor(std::int32_t frame);
    // Puts back the image saved under the playback or drop marker; false when none was held.
    bool restoreSavedImage();
    void setLayerHeight(std::int32_t height);

    // The bars of a row between the frames, after the skip rule: every bar at least one pixel
    // wide, none over the one before it. Objects hidden under a bar are passed over by search.
    static std::vector<BarPlace> placeBars(const std::vector<std::shared_ptr<Edit::Object>>& objects,
                                           std::int32_t firstFrame, std::int32_t zoom, std::int32_t lastFrame);
    // A line of the tempo grid: its frame, and whether it is a bar's first beat.
    struct GridLine {
        std::int32_t frame;
        bool bar;
    };
    // The grid lines over the frames: beats when they lie more than 5 pixels apart, else bars
    // when a bar has two beats or more and bars lie more than 5 pixels apart, else none.
    static std::vector<GridLine> tempoGridLines(std::int32_t first, std::int32_t last, std::int32_t zoom,
                                                std::int32_t rate, std::int32_t scale, double beatsPerMinute,
                                                std::int32_t beatsPerBar, double offsetSeconds);
    // The waveform's pixels per step of its 0 … 255 scale, for a row of height h.
    static double waveformScale(std::int32_t height, std::int32_t sectionSize);

    // Object drags (EditLayerObjectDrag.cpp): moving, edges and section points.
    // The snap search over the current scene; the tempo grid also needs the timeline's "TempoGrid".
    bool findSnapFrame(std::int32_t frame, std::int32_t& distance, bool skipSelected, bool useTempoGrid,
                       bool useCursor) const;
    // The frame for menu and drop positions: snapped when "LayerObjectMoveSnap" is on.
    std::int32_t snapFrame(std::int32_t frame) const;
    // A step grown by the snap correction of the dragged part, when it applies.
    std::int32_t snapDragDelta(std::int32_t step) const;
    // The mode with the scroll and the press position; the time tip for edges and points.
    void beginDragMode(DragMode mode, std::int32_t x, std::int32_t y);
    // For moves, edges and points also the undo group, the selection summary and the edge frames.
    void beginDrag(DragMode mode, std::int32_t x, std::int32_t y);
    bool onDragKeyDown(std::int32_t key) override;
    void dragMove(std::int32_t x, std::int32_t y);
    // Each answers what it applied; the selection moves only to free places.
    Timeline::MoveStep moveSelectedObjects(std::int32_t layers, std::int32_t frames);
    // The first selected object's start or end edge.
    std::int32_t dragEdge(bool endEdge, std::int32_t delta);
    std::int32_t moveObjectSectionFrame(std::int32_t delta);
    // Tells the selected objects' inputs where their dragged edges stood at the press.
    void notifyEdgeMoved();
    void showDragTimeTip();
    // The frame of point `point`: 0 is the start, one past the last point the frame after the end.
    static std::int32_t pointFrame(const Edit::Object& object, std::int32_t point);
    // How far one object's start or end may move by the change (toward 0 only, never past 0).
    static std::int32_t limitStartDelta(const Edit::LayerObjectManager& layers, const Edit::Object& object,
                                        std::int32_t delta);
    static std::int32_t limitEndDelta(const Edit::LayerObjectManager& layers, const Edit::Object& object,
                                      std::int32_t delta);
    // How far point `point` of the object may move; with Shift the start or the end goes along.
    static std::int32_t moveLayerObjectSectionFrame(const Edit::LayerObjectManager& layers, const Edit::Object& object,
                                                    std::int32_t point, std::int32_t delta, bool shift,
                                                    bool pressedRight);
    // "%s%02d:%02d.%02d": sign, minutes, seconds and hundredths.
    static std::wstring formatMinutes(double seconds);
    const std::vector<std::int32_t>& getEdgeFrames() const { return edgeFrames; }
    std::int32_t getCurrentFrame() const { return dragFrame; }
    std::int32_t getCurrentLayer() const { return dragLayer; }

    void endInteraction(bool release);
    void endDrag();
    std::int32_t getSectionSize() const { return sectionSize; }
    std::int32_t getNameTop() const { return nameTop; }
    DragMode getDragMode() const { return dragMode; }

    EditComponent& owner;
    HoverRecord hover;
    FocusRecord focus;
    // The last pointer position the strip received, in its window's client pixels.
    std::int32_t lastMouseX = 0;
    std::int32_t lastMouseY = 0;

    // --- Context menu, view drags, wheel and file drops -------------------------------------
    // The right button's drags; they change only the view.
    enum class ViewDrag : std::int32_t { None = 0, Pan, Zoom, LayerHeight };
    // What a menu entry acts on: taken at the right click, so a later pointer move changes nothing.
    struct MenuTarget {
        std::shared_ptr<Edit::Object> object;
        std::int32_t row = 0;
        std::int32_t frame = 0;
        std::int32_t splitFrame = 0;
        std::int32_t point = -1;
    };
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    bool onDragOver(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    bool onDrop(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    void onDragLeave() override;
    void runMenuAction(EditLayerObjectMenu::Action action, std::int32_t index, const MenuTarget& target);
    ViewDrag getViewDrag() const { return viewDrag; }
    // --- end of context menu, view drags, wheel and file drops --------------------------------

private:
    Edit::Scene& scene() const;
    void connectEvents();
    void registerHoldKey();
    void notifySelection();
    void selectEdgeObjects(const std::shared_ptr<Edit::Object>& object, Zone zone);
    void selectPointObjects(const std::shared_ptr<Edit::Object>& object, std::int32_t point);
    void fillSelectionRange();
    void selectWhere(const std::function<bool(const Edit::Object&)>& predicate);
    void selectObjectsInBand();
    // The cursor drag's press or step at the strip point.
    void moveCursor(std::int32_t x, std::int32_t y, bool press);
    void drawRow(std::int32_t layer);
    void drawBars(std::int32_t layer, std::int32_t top, bool hidden, bool locked);
    bool drawWaveform(const std::shared_ptr<Edit::Object>& object, std::int32_t top, std::int32_t p,
                      std::int32_t q);
    void drawSectionMark(float x, std::int32_t top, std::int32_t p, std::int32_t q,
                         const Platform::Draw::Brush* brush);
    // The x of a section point, at its frame's middle when wide cursors are on.
    std::int32_t pointX(std::int32_t frame) const;

    std::int32_t layerHeight = 30;
    std::int32_t sectionSize = 6;
    std::int32_t nameTop = 0;
    DragMode dragMode = DragMode::None;
    std::int32_t pressX = 0;
    std::int32_t pressY = 0;
    bool dragMoved = false;
    // The band, from its origin; normalised when read.
    std::int32_t bandLeft = 0;
    std::int32_t bandTop = 0;
    std::int32_t bandRight = 0;
    std::int32_t bandBottom = 0;
    std::vector<std::int32_t> pointNumbers;
    std::shared_ptr<Edit::Object> pressObject;
    Zone pressZone = Zone::Body;
    Media::WindowTemporaryImage savedImage;
    bool savedImageValid = false;
    std::int32_t windowPosition[2] = {0, 0};

    // Object drag state (EditLayerObjectDrag.cpp), reset by endDrag.
    bool isObjectDrag() const;
    // One edge or point step by frames from the current frame.
    void dragStep(std::int32_t step, bool snap);
    std::int32_t pressFirstLayer = 0;
    std::int32_t pressFirstFrame = 0;
    std::int32_t pressLayer = 0;
    std::int32_t pressFrame = 0;
    std::int32_t dragLayer = 0;
    std::int32_t dragFrame = 0;
    Edit::SelectionRange dragSummary;
    Timeline::MoveRequest dragBlocks;
    std::vector<std::int32_t> edgeFrames;
    bool pressedRightOfPoint = false;
    bool dragTipShown = false;

    // --- Context menu, view drags, wheel and file drops -------------------------------------
    void fillContextMenu(Window::BaseMenu& menu, const std::vector<EditLayerObjectMenu::Entry>& entries,
                         const MenuTarget& target);
    // The frame of a menu or drop position, snapped as the object drags snap.
    std::int32_t placeFrame(std::int32_t frame);
    void dragView(std::int32_t x, std::int32_t y);
    ViewDrag viewDrag = ViewDrag::None;
    std::int32_t viewPressX = 0;
    std::int32_t viewPressY = 0;
    std::int32_t viewFirstFrame = 0;
    std::int32_t viewFirstLayer = 0;
    std::int32_t viewZoom = 10000;
    std::int32_t viewLayerHeight = 30;
    // --- end of context menu, view drags, wheel and file drops --------------------------------
};

}  // namespace Component
