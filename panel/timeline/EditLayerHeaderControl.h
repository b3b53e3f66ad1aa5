#pragma once

#include <cstdint>
#include <functional>

#include "media/resource/ResourceService.h"
#include "window/WindowControlRenderTarget.h"

namespace Component {

class EditComponent;

// The column of layer headers left of the strip: one row per visible layer with its name and
// state. A click makes the layer the cursor layer and toggles it, a drag moves it, Ctrl selects
// the objects of the layers touched. It also holds the undoable layer commands.
class EditLayerHeaderControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    enum DragModeValue : std::int32_t { NoDrag = 0, MoveLayer = 1, CtrlSelect = 2 };

    EditLayerHeaderControl(EditComponent& owner, Window::WindowControl* parent);
    ~EditLayerHeaderControl() override;

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onCaptureCancel() override;
    bool onDragKeyDown(std::int32_t key) override;
    void onHoldKeyRelease() override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onLButtonUp(std::int32_t x, std::int32_t y) override;
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseLeave() override;
    void onCaptureEnd() override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void onMouseHover() override;
    void procPaint() override;

    // The layer commands, each one undo step.
    void insertLayer(std::int32_t index);
    void deleteLayer(std::int32_t index);
    void renameLayer(std::int32_t index);
    // Renames without asking; an unchanged name changes nothing.
    void applyLayerName(std::int32_t index, const std::wstring& name);
    void drawLayer(std::int32_t layer);
    void setLayerHeight(std::int32_t height, std::int32_t textOffset);

    std::int32_t getHoveredLayer() const { return hoveredLayer; }
    std::int32_t getDragMode() const { return dragMode; }

    EditComponent& owner;
    std::int32_t layerHeight = 30;
    std::int32_t textOffset = 0;
    std::int32_t hoveredLayer = -1;
    std::function<void(std::int32_t)> onHoverChange;
    bool dragStarted = false;
    std::int32_t dragMode = NoDrag;

private:
    std::int32_t rowAt(std::int32_t y) const;
    void setHovered(std::int32_t layer);
    void ctrlSelect(std::int32_t layer);
    void drawRow(std::int32_t layer);

    std::int32_t pressY = 0;
};

}  // namespace Component
