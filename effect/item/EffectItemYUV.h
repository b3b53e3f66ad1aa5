#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// YUV colour space (0 automatic, else a 1-based conversion entry) and range
// (0 automatic) with which a video file is decoded.
class EffectItemYUV : public EffectItem {
public:
    EffectItemYUV(std::vector<EffectItem*>& owner, const std::wstring& name);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    // "<entry name>[,<range>]"; an index beyond the entries writes "自動".
    std::string toString() const override;
    // An unknown name reads as 0; a bad range is swallowed as 0.
    void fromString(const std::string& text) override;

    std::int32_t colorSpace = 0;
    std::int32_t colorRange = 0;

private:
    explicit EffectItemYUV(const EffectItemYUV& source);
};

}  // namespace Effect
