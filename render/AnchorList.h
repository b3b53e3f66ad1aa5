#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Anchor {

// Least form of a preview handle: the kind and flags the renders record.
struct AnchorItem {
    std::int32_t kind = 0;
    std::uint32_t flags = 0;
};

// The preview handles collected during one edit-preview render; the frame
// task clears it before each render and hands it to the frame callback.
class AnchorList {
public:
    AnchorItem& add(std::int32_t kind, std::uint32_t flags);
    void clear();
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const AnchorItem& at(std::size_t index) const { return *items_[index]; }

private:
    std::vector<std::unique_ptr<AnchorItem>> items_;
};

}  // namespace Anchor
