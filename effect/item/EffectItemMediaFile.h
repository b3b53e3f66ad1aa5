#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// Least form of the image-source item (code 22): its text is kept as read, so
// files round-trip; choosing and fetching the source come with the media caches.
class EffectItemMediaFile : public EffectItem {
public:
    EffectItemMediaFile(std::vector<EffectItem*>& owner, const std::wstring& name);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;

    std::string text;

private:
    explicit EffectItemMediaFile(const EffectItemMediaFile& source);
};

}  // namespace Effect
