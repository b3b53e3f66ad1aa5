#pragma once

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

// One preview handle as an effect's anchor pass leaves it.
struct AnchorItem {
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
    // Display-only line points (kinds 11 and 12).
    std::vector<Platform::Math::Vector4> line;
    // Of a coloured line: red, green, blue, alpha in 0..1.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The points a script's handles drag (kinds 7 and 8).
    std::shared_ptr<SharedAnchor> shared;
    // What a kind keeps for its drags, copied into the drag record:
    // kind 4 (axis segment): 0 the axis factor;
    // kind 5 (rotation ball): 0-3 the object's rotation quaternion (x, y, z, w), 4-6, 7-9 and
    //   10-12 the screen's horizontal, vertical and depth directions in the object's space,
    //   16-31 the rows of the ball's rotation matrix (the quaternion with the face-the-camera turn);
    // kind 6 (frame edge): 0-2 the fixed point of a resize (the opposite edge), 3-5 the
    //   handle's centre offset;
    // kind 15 (camera): 0-2 the target offsets, 3-5 the target, 6 the polar angle, 7 the
    //   azimuth, 8 the distance, 9 1 when the target follows the camera.
    std::array<float, 32> values{};
};

// The handles collected while the edit preview's still frame is rendered. The
// frame task clears it; the preview reads it in the frame callback.
class AnchorList {
public:
    AnchorItem& add(AnchorItem item);
    // A point handle of another effect than a filter's point (kind 9) at local through matrix;
    // the caller stores the matrix and points the drag needs.
    AnchorItem& addPointType9(const std::shared_ptr<Edit::Object>& object,
                              const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                              const Platform::Math::Vector4& local, const Platform::Math::Matrix& matrix,
                              std::uint32_t flags);
    // A script's point handle (kind 7, or 8 for a small one) at local through matrix.
    AnchorItem& addPointType7(const std::shared_ptr<Edit::Object>& object,
                              const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                              const Platform::Math::Vector4& local, const Platform::Math::Matrix& matrix,
                              std::uint32_t flags);
    AnchorItem& addPointType8(const std::shared_ptr<Edit::Object>& object,
                              const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                              const Platform::Math::Vector4& local, const Platform::Math::Matrix& matrix,
                              std::uint32_t flags);
    // A display-only line through points already in clip space (kind 11 with a colour, 12 without).
    AnchorItem& addPolyline(const std::shared_ptr<Effect::EffectBase>& effect,
                            std::vector<Platform::Math::Vector4> points, bool coloured);
    void clear();
    const std::vector<AnchorItem>& getItems() const { return items_; }

private:
    AnchorItem& addPoint(std::int32_t kind, const std::shared_ptr<Edit::Object>& object,
                         const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                         const Platform::Math::Vector4& local, const Platform::Math::Matrix& matrix,
                         std::uint32_t flags);

    std::vector<AnchorItem> items_;
};

}  // namespace Anchor
