#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Matrix.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}

namespace Anchor {

class AnchorControl;

// What obj.setanchor shares with its handles: the values they drag and the name
// they came from ("track", a comma list of tracks, or a value item).
struct SharedAnchor {
    std::vector<float> values;
    std::string name;
};

// One event on a handle, as the preview hands it to the handle's effect.
class AnchorItemParam {
public:
    static constexpr std::uint32_t twoAxis = 0x800000;
    static constexpr std::uint32_t threeAxis = 0x1000000;

    // The world offset at the depth of point that a mouse movement of dx, dy
    // preview pixels makes; view maps world points to preview pixels.
    static Platform::Math::Vector4 screenDeltaToWorld(const Platform::Math::Vector4& point,
                                                      const Platform::Math::Matrix& view, std::int32_t dx,
                                                      std::int32_t dy);
    // Where point shows through view, in preview pixels (x, y; z the depth, w 1); w 0 when
    // the point lies on the eye's plane.
    static Platform::Math::Vector4 projectToScreen(const Platform::Math::Vector4& point,
                                                   const Platform::Math::Matrix& view);

    // The world point under the mouse: the start point moved by the mouse offset at its depth.
    Platform::Math::Vector4 mousePoint() const;
    // The angle (radians, clockwise on the screen positive) this event's movement turned the mouse
    // about a centre it is now at ux, uy from; slowed near the centre, where a small movement
    // would swing round.
    double turnAbout(double ux, double uy) const;

    // Flags the preview adds to the handle's own.
    static constexpr std::uint32_t alt = 0x4000;
    // Cursors an event asks for: the program's turning and resizing cursors and the system's
    // "not allowed" one, by their resource numbers.
    static constexpr std::int32_t cursorRotate = 164;
    static constexpr std::int32_t cursorResize = 166;
    static constexpr std::int32_t cursorNo = 32648;

    // The preview's handle list of the frame, for snapping; null when there is none.
    AnchorControl* control = nullptr;
    std::weak_ptr<Edit::Object> object;
    std::weak_ptr<Effect::EffectBase> effect;
    // The point index, or a button's id.
    std::int32_t index = 0;
    std::int32_t kind = 0;
    std::uint32_t flags = 0;
    // 1 drag, 2 command (a click on a handle or button), 3 double click, 4 drag of the camera
    // handle, 5 key.
    std::int32_t event = 0;
    // The handle's matrix followed by the preview's mapping of clip space to its pixels: the
    // handle's stored points through it land in preview pixels.
    Platform::Math::Matrix view = Platform::Math::identity();
    // The handle's start point.
    Platform::Math::Vector4 point;
    // The handle's current point; a drag moves it with the mouse.
    Platform::Math::Vector4 position;
    // Left by the previous event of the same drag, so each event applies only its own step.
    Platform::Math::Vector4 offset;
    std::int32_t section = 0;
    std::shared_ptr<SharedAnchor> shared;
    // The handle's per-kind values (AnchorItem::values), copied when the drag begins.
    std::array<float, 32> values{};
    // The rotation ball's mouse movement since the drag began or the last twist, and the twist.
    double moveH = 0.0;
    double moveV = 0.0;
    double twist = 0.0;
    // The mouse offset from the handle's screen position since the drag began, in preview pixels.
    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
    // The mouse movement of this event, in preview pixels.
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    // The virtual-key code of a key event.
    std::int32_t key = 0;
    // What a drag scales from, taken by its first event (a resize: the size at the start).
    std::optional<double> startValue;
    // The cursor the event asks the preview to show (a cursor resource number); 0 leaves the preview's own.
    std::int32_t cursor = 0;
};

}  // namespace Anchor
