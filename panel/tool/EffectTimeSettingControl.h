#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/resource/ResourceService.h"
#include "panel/tool/EffectItemTarget.h"
#include "window/WindowControlRenderTarget.h"

namespace Effect {
class EffectItemNumber;
}
namespace Window {
class BaseMenu;
class WindowClient;
}  // namespace Window

namespace Component {

// The easing curve of a time-controlled number track: a chain of cubic Bezier segments through
// control points, mapping the elapsed part of the object (0..1) to the value's progress (0..1).
class EffectTimeSettingControl : public Window::WindowControlRenderTarget, public Resource::StrokeStyleResource {
public:
    // A point and the half-lengths of its symmetric handle: the outgoing end is
    // (x + handleX, y + handleY), the incoming one (x - handleX, y - handleY).
    struct ControlAnchor {
        double x = 0.0;
        double y = 0.0;
        double handleX = 0.0;
        double handleY = 0.0;
    };
    // What the pointer is over.
    enum Hit : std::int32_t { None = 0, EndPoint = 1, InnerPoint = 2, Incoming = 3, Outgoing = 4 };

    // The two flags are the panel's settings "DisplaySectionPosition" and "DisplaySectionTime".
    EffectTimeSettingControl(Window::WindowControlList* list, Window::WindowClient& panel,
                             const std::int32_t& displaySectionPosition, const std::int32_t& displaySectionTime);
    ~EffectTimeSettingControl() override;

    void procPaint() override;
    void procMove() override;
    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onHoldKeyRelease() override;
    void onCaptureEnd() override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;

    // False when the three are already bound.
    bool setTarget(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                   Effect::EffectItemNumber* item);
    // False when nothing was bound.
    bool clearTarget();
    void setAnchorsFromParams(const std::vector<double>& params);
    std::vector<double> getControlParams() const;
    // One undo step: the list becomes the curve of the bound track.
    void applyControlParams(const std::vector<double>& params);
    void addAnchor(double x, double y);
    void deleteAnchor(std::int32_t index);
    void updateCursor(std::int32_t frame);
    void setCursorFrameFromX(std::int32_t x);
    // True when the hovered part changed.
    bool hitTest(std::int32_t x, std::int32_t y);
    void dragAnchor(std::int32_t dx, std::int32_t dy);
    void snapTime(ControlAnchor& point) const;
    void snapValue(ControlAnchor& point) const;
    // Into every member of the track's number group, else into the track.
    void writeParams(const std::vector<double>& params);
    void endDrag();
    void buildContextMenu(Window::BaseMenu& menu, std::int32_t x, std::int32_t y);

    // The list forms the project, presets and the copy buffer hold.
    static std::vector<ControlAnchor> anchorsFromParams(const std::vector<double>& params);
    static std::vector<double> paramsFromAnchors(const std::vector<ControlAnchor>& points);
    // The progress at time x along the chain (two points at least).
    static double sampleCurve(const std::vector<ControlAnchor>& points, double x);
    // A dragged point or handle kept inside the editor's rules.
    static void clampAnchor(std::vector<ControlAnchor>& points, std::size_t index, ControlAnchor point);

    Window::WindowClient& panel;
    const std::int32_t& displaySectionPosition;
    const std::int32_t& displaySectionTime;
    EffectItemTarget target;
    std::vector<ControlAnchor> points;
    std::int32_t hoverKind = None;
    std::int32_t hoverIndex = -1;
    std::int32_t dragKind = None;
    std::int32_t dragIndex = -1;
    ControlAnchor dragOrigin;
    std::int32_t pressX = 0;
    std::int32_t pressY = 0;
    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
    bool framing = false;
    std::int32_t plotWidth = 0;
    std::int32_t plotHeight = 0;
    float cursorRatio = -1.0f;
    std::vector<double> copyBuffer;

private:
    Effect::EffectItemNumber* track() const;
    // The object's section points as parts of its length.
    std::vector<double> sectionTimes() const;
    std::vector<double> sectionPositions() const;
    // Counter, playback stop, one section on the bound object; with undo, one step.
    template <class Change>
    void edit(bool withUndo, Change&& change);
    void drawAnchor(const ControlAnchor& point, bool outgoing, bool incoming, std::int32_t highlight);
};

}  // namespace Component
