#pragma once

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
};

// The handles collected while the edit preview's still frame is rendered. The
// frame task clears it; the preview reads it in the frame callback.
class AnchorList {
public:
    AnchorItem& add(AnchorItem item);
    void clear();
    const std::vector<AnchorItem>& getItems() const { return items_; }

private:
    std::vector<AnchorItem> items_;
};

}  // namespace Anchor
