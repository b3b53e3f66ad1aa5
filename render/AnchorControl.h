#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Matrix.h"
#include "render/AnchorItemParam.h"
#include "render/AnchorList.h"

namespace Edit {
class Object;
}

namespace Anchor {

// The handles of the frame on show and what the mouse does with them: placing them on the
// canvas, picking the one under the mouse and turning presses, drags and keys into calls of the
// owning effect, one undo step per drag. The canvas derives from it and supplies the window's
// part (capture, redraw) through the virtual operations.
class AnchorControl {
public:
    struct ObjectPosition {
        const Edit::Object* object = nullptr;
        // In the scene's normalised coordinates: x from -1 (left) to 1, y from -1 (bottom) to 1.
        float x = 0.0f;
        float y = 0.0f;
        // The object moves with the drag (it is selected with the dragged one).
        bool moving = false;
    };

    // The handle under the mouse, kept across frames by what identifies it.
    struct Hovered {
        AnchorItem* item = nullptr;
        std::weak_ptr<Effect::EffectBase> effect;
        std::shared_ptr<SharedAnchor> shared;
        std::int32_t index = 0;
        std::uint32_t flags = 0;
    };

    struct Modifiers {
        bool shift = false;
        bool control = false;
        bool alt = false;
    };

    // Keypad codes a drag hands to the effect as keys: 2, 4, 6, 8, *, +, - and /.
    static bool isDragKeyCode(std::int32_t code);

    AnchorControl() = default;
    virtual ~AnchorControl();
    AnchorControl(const AnchorControl&) = delete;
    AnchorControl& operator=(const AnchorControl&) = delete;

    // The world offset (scene pixels, y down) that brings the dragged object's positions, moved
    // by moved so far, onto another object's within 8 preview pixels on each axis; 0 on an
    // axis without such a match. together: every object moving with the drag snaps, not only
    // the dragged one.
    Platform::Math::Vector4 snap(const Edit::Object* dragged, bool together,
                                 const Platform::Math::Vector4& moved) const;

    // Places every handle on the frame rectangle and rebuilds the pickable handles and the snap
    // targets; the hovered handle is looked up again among the new ones.
    void layoutItems(const FrameRect& frame, float canvasWidth);
    // The handle at the canvas point, hovered or not; null when none.
    AnchorItem* pick(float x, float y) const;
    AnchorItem* findCameraView() const;
    // The pickable handle a drag record was made from; none for a record made with Alt.
    AnchorItem* findItemOfDrag(const AnchorItemParam& record) const;

    // Picks at the point and keeps it as the hovered handle; true when that changed.
    bool hoverAt(float x, float y);
    // Forgets the hovered handle; true when there was one.
    bool clearHover();

    // A left press (a double click when doubleClick) at the hovered handle.
    void leftPress(bool doubleClick, const Modifiers& modifiers);
    // A right press: drags the camera view when there is one.
    void rightPress(const Modifiers& modifiers);
    // The mouse is (ox, oy) pixels from the press point.
    void dragStep(std::int32_t ox, std::int32_t oy, bool shift);
    // A key during a drag: key the pressed key, code the default key of its command; true when used.
    bool dragKey(std::int32_t key, std::int32_t code, bool shift);
    // Ends the drag: its edits become one undo step.
    void endDrag();

    AnchorList anchors;
    FrameRect frameRect;
    std::vector<AnchorItem*> pickable;
    // Every snap target of the frame: objects' position handles and the frame's two corners.
    std::vector<ObjectPosition> objects;
    Hovered hovered;
    // 0 no drag, 1 left-button drag, 2 right-button drag.
    std::int32_t dragState = 0;
    std::int32_t dragX = 0;
    std::int32_t dragY = 0;
    std::vector<AnchorItemParam> drags;
    float sceneWidth = 1.0f;
    float sceneHeight = 1.0f;
    std::int32_t previewWidth = 1;
    std::int32_t previewHeight = 1;

    // Keys of a drag.
    static constexpr std::int32_t keyLeft = 37;
    static constexpr std::int32_t keyUp = 38;
    static constexpr std::int32_t keyRight = 39;
    static constexpr std::int32_t keyDown = 40;
    // The cursor of a drag whose effect asks for none (the program's resource 165), and the
    // system's four-way move cursor of a right-button drag.
    static constexpr std::int32_t cursorDrag = 165;
    static constexpr std::int32_t cursorMove = 32646;

protected:
    // The window's part: take the mouse capture at the press showing the cursor (a resource number).
    virtual void beginCapture(std::int32_t cursor);
    // Hides the tooltip a drag may have shown.
    virtual void hideDragToolTip();
    // What the edit service's click selection calls back when Ctrl is released (the window's
    // input target); null when there is none.
    virtual void* clickTarget();

private:
    AnchorItemParam makeRecord(const AnchorItem& item, std::int32_t event, bool alt);
    void startPress(AnchorItem& item, bool left, bool doubleClick, const Modifiers& modifiers);
    void recordForUndo(const AnchorItem& item);
    void markMoving();
    bool isFocus(const AnchorItem& item) const;
};

}  // namespace Anchor
