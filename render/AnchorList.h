#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Matrix.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}

namespace Anchor {

struct SharedAnchor;

// A point of the preview canvas, in pixels.
struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A point in normalised device coordinates: -1..1 across the frame, y up.
struct NdcPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The frame as the canvas shows it, in canvas pixels.
struct FrameRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool operator==(const FrameRect&) const = default;
    float centreX() const { return (left + right) / 2.0f; }
    float centreY() const { return (top + bottom) / 2.0f; }
    float halfWidth() const { return std::max(1.0f, right - left) / 2.0f; }
    float halfHeight() const { return std::max(1.0f, bottom - top) / 2.0f; }
};

// One preview handle as an effect's anchor pass leaves it.
struct AnchorItem {
    // Index of the handle that moves every section point of its object at once.
    static constexpr std::int32_t wholeObject = 100000000;
    // Indices above this are buttons and other handles of no section.
    static constexpr std::int32_t lastSectionIndex = 99999999;
    static constexpr std::int32_t clippingButton = 200000000;
    static constexpr std::int32_t cameraButton = 200000001;
    static constexpr std::uint32_t interactiveFlag = 0x8000;
    static constexpr std::uint32_t objectHandleFlag = 0x10000;
    static constexpr std::uint32_t screenSpaceFlag = 0x20000;
    static constexpr std::uint32_t clickOnlyFlag = 0x40000;
    static constexpr std::uint32_t depthTurnFlag = 0x100000;
    static constexpr std::uint32_t sizeFlag = 0x400000;
    static constexpr std::uint32_t snapTargetFlag = 0x4000000;
    static constexpr std::uint32_t neverPickedFlag = 0x10000000;
    static constexpr std::uint32_t rawOffsetFlag = 0x40000000;
    // Smallest side of a frame outline as picked and drawn, and the gap kept between corner handles.
    static constexpr float minimumBox = 16.0f;
    // Longest axis arrow on screen.
    static constexpr float arrowLength = 40.0f;

    // Places the item on the canvas: a screen-space item (a button) at the right edge below
    // stackTop, which grows by its height; any other through the frame. Fills screenPoints,
    // centre and spread.
    void layout(const FrameRect& frame, float canvasWidth, float& stackTop);
    // Whether the canvas point lies on the placed handle.
    bool hitTest(float x, float y) const;

    std::int32_t kind = 0;
    std::uint32_t flags = 0;
    std::weak_ptr<Edit::Object> object;
    std::weak_ptr<Effect::EffectBase> effect;
    std::int32_t point = 0;
    Platform::Math::Matrix matrix;
    Platform::Math::Vector4 start;
    Platform::Math::Vector4 current;
    // Where the handle shows: its point through the matrix it was added with (clip space).
    Platform::Math::Vector4 screen;
    // Display-only line points (kinds 11 and 12); the points a handle is placed from (kinds 4, 6, 10).
    std::vector<Platform::Math::Vector4> line;
    // Of a coloured line: red, green, blue, alpha in 0..1.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The points a script's handles drag (kinds 7 and 8).
    std::shared_ptr<SharedAnchor> shared;
    // Points offered to snapping; the canvas takes them from items with snapTargetFlag.
    std::vector<NdcPoint> snapPoints;
    // What a kind keeps for its drags, copied into the drag record:
    // kind 4 (axis segment): 0 the axis factor;
    // kind 5 (rotation ball): 0-3 the object's rotation quaternion (x, y, z, w), 4-6, 7-9 and
    //   10-12 the screen's horizontal, vertical and depth directions in the object's space,
    //   16-31 the rows of the ball's rotation matrix (the quaternion with the face-the-camera turn);
    // kind 6 (frame corner): 0-2 the fixed point of a resize (the opposite corner), 3-5 the
    //   handle's centre offset; line holds the two corners beside it (clip space);
    // kind 15 (camera): 0-2 the target offsets, 3-5 the target, 6 the polar angle, 7 the
    //   azimuth, 8 the distance, 9 1 when the target follows the camera;
    // kind 1 (button): 0 the state, 1 and 2 its width and height in screen pixels.
    std::array<float, 32> values{};

    // Filled by layout.
    std::vector<ScreenPoint> screenPoints;
    ScreenPoint centre;
    // Of a frame outline: the largest distance from the centre to a corner.
    float spread = 0.0f;
    // Of an axis arrow: local units per pixel of drawn arrow (40 / its drawn length).
    float arrowScale = 0.0f;
};

// The handles collected while the edit preview's still frame is rendered. The
// frame task clears it; the preview reads it in the frame callback.
//
// The add operations project what they are given with the matrix (row vectors) and
// return the new handle, or the list's shared empty handle when the point lies
// behind the view (w / z - 1 <= 0 in clip space): effects then fill that one harmlessly.
class AnchorList {
public:
    using Vector4 = Platform::Math::Vector4;
    using Matrix = Platform::Math::Matrix;

    static constexpr std::uint32_t pointFlag = 0x8000;
    static constexpr std::uint32_t buttonFlags = 0x68000;
    // Of corner handles: the rectangle shows mirrored (its projected winding is negative).
    static constexpr std::uint32_t mirroredFrameFlag = 0x10;
    static constexpr float buttonSize = 32.0f;
    // The axis factor's bound for an axis seen almost end-on.
    static constexpr float maxAxisFactor = 10.0f;

    // Whether a clip-space point lies behind the view.
    static bool isBehind(const Vector4& clip);

    AnchorItem& add(AnchorItem item);
    // A point handle of another effect than a filter's point (kind 9) at local through matrix;
    // the caller stores the matrix and points the drag needs.
    AnchorItem& addPointType9(const std::shared_ptr<Edit::Object>& object,
                              const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                              const Vector4& local, const Matrix& matrix, std::uint32_t flags);
    // A filter's point handle (kind 7).
    AnchorItem& addFilterPoint(const std::shared_ptr<Edit::Object>& object,
                               const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                               const Vector4& local, const Matrix& matrix, std::uint32_t flags);
    // A script's handles (obj.setanchor), kind 7 or small (kind 8); each keeps its point's
    // index, so a point behind the view leaves out only its own handle.
    AnchorItem& addPointType7(const std::shared_ptr<Edit::Object>& object,
                              const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                              const Vector4& local, const Matrix& matrix, std::uint32_t flags);
    AnchorItem& addPointType8(const std::shared_ptr<Edit::Object>& object,
                              const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                              const Vector4& local, const Matrix& matrix, std::uint32_t flags);
    // The handle of the kind at local through matrix: the camera's kind 15 and the others alike.
    AnchorItem& addItem(std::int32_t kind, const std::shared_ptr<Edit::Object>& object,
                        const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index, const Vector4& local,
                        const Matrix& matrix, std::uint32_t flags);
    // An object's position dot (kind 2).
    AnchorItem& addPositionDot(const std::shared_ptr<Edit::Object>& object,
                               const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                               const Vector4& local, const Matrix& matrix, std::uint32_t flags);
    // A display-only dot: kind 3 in the colour (red, green, blue, alpha), kind 2 without one.
    AnchorItem& addMarker(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                          const Vector4& local, const Matrix& matrix, const float* colour);
    // A display-only dot of a movement path (kind 13) at a point already in clip space.
    AnchorItem& addPathMarker(const std::shared_ptr<Effect::EffectBase>& effect, const Vector4& clip);
    // A display-only line through points already in clip space (kind 11 with a colour, 12
    // without), one handle for each run in front of the view, cut where it passes behind;
    // answers the last.
    AnchorItem& addPolyline(const std::shared_ptr<Effect::EffectBase>& effect, std::vector<Vector4> points,
                            bool coloured);
    // A picture's frame (kind 10): the four corners through matrix, cut at the near plane
    // (line holds the polygon in clip space, screen its centre).
    AnchorItem& addQuad(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                        std::int32_t index, const std::array<Vector4, 4>& corners, const Matrix& matrix,
                        std::uint32_t flags);
    // An axis handle (kind 4) from `from` to `to` through matrix, dragged along direction;
    // origin becomes its start and current point and matrix its matrix. values[0] is the
    // factor that turns a drag's offset in the view plane into the move along the axis that
    // projects onto it.
    AnchorItem& addSegment(const std::shared_ptr<Edit::Object>& object,
                           const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index, const Vector4& from,
                           const Vector4& to, const Vector4& direction, const Matrix& matrix, const Vector4& origin,
                           std::uint32_t flags);
    // The four corner handles (kind 6) of a rectangle whose corners (points of the matrix's
    // space) are given as its own plane has them: (-w/2, -h/2), (+w/2, -h/2), (+w/2, +h/2),
    // (-w/2, +h/2). Each sits on its corner with its corner's flags, keeps the corners beside it
    // for the placement, the opposite corner as the fixed point of a resize and its offset from
    // the rectangle's middle to centre; a mirrored projection adds mirroredFrameFlag to all. A
    // corner behind the view, beside one, or on the spot of one beside it has no handle.
    // Answers the first made.
    AnchorItem& addFrameEdges(const std::shared_ptr<Edit::Object>& object,
                              const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                              const std::array<Vector4, 4>& corners, const Vector4& centre, const Matrix& matrix,
                              std::uint32_t flags);
    // The rotation ball (kind 5) at local through matrix.
    AnchorItem& addRotationBall(const std::shared_ptr<Edit::Object>& object,
                                const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                const Vector4& local, const Matrix& matrix, std::uint32_t flags);
    // A preview button (kind 1) of that id and state; the preview places it.
    AnchorItem& addButton(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                          std::int32_t id, std::int32_t state);
    void clear();
    const std::vector<AnchorItem>& getItems() const { return items_; }
    // Places every item on a frame laid out at frame (AnchorItem::layout), buttons stacked from
    // the frame's top (at least 0) down the right edge; the list itself does not change size.
    void layout(const FrameRect& frame, float canvasWidth);

private:
    // The shared empty handle, emptied again for each caller.
    AnchorItem& none();

    std::vector<AnchorItem> items_;
    AnchorItem empty_;
};

}  // namespace Anchor
