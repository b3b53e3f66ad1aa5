#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"

#include <array>
#include <cstdint>

namespace Effect {

// "発光": makes the bright parts shine outwards.
class BloomFilter final : public EffectBase {
public:
    BloomFilter();
    ~BloomFilter() override;

    std::shared_ptr<EffectBase> create() override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // Blurs layer (consumed) by size in the edge mode and adds it centred onto target.
    void blurAndAdd(Media::ResourceBuffer& target, std::unique_ptr<Media::ResourceBuffer>&& layer, std::int32_t size,
                    std::int32_t mode);
    // The four blur sizes from the spread and the spread speed.
    static std::array<std::int32_t, 4> sizesOf(std::int32_t spread, std::int32_t speed);
    // The light's gain for a strength in percent: the part above 100 counts three times.
    static float gainOf(double strength);

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 500.0, 0.1};
    EffectItemNumber spread{items, L"拡散", 250.0, 10.0, 1000.0, 1.0};
    EffectItemNumber threshold{items, L"しきい値", 80.0, 0.0, 200.0, 0.1};
    EffectItemNumber spreadSpeed{items, L"拡散速度", 0.0, 0.0, 60.0, 1.0};
    EffectItemColor lightColor{items, L"光色", 0, 0, 0, true, EffectItemType::ColorOptional};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};
};

}  // namespace Effect
