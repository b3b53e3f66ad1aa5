#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// Private data of filter plug-ins and scripts, at most 1024 bytes; reading
// text never changes the size.
class EffectItemData : public EffectItem {
public:
    static constexpr std::size_t maximumSize = 1024;

    // Raises "invalid data size" beyond maximumSize; initial may be null (zero bytes).
    EffectItemData(std::vector<EffectItem*>& owner, const std::wstring& name, std::size_t size,
                   const std::uint8_t* initial);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // Text of another length than twice the size is ignored; a pair without a
    // leading hexadecimal digit ends the reading with a warning.
    void fromString(const std::string& text) override;

    std::vector<std::uint8_t> bytes;

private:
    explicit EffectItemData(const EffectItemData& source);
};

}  // namespace Effect
