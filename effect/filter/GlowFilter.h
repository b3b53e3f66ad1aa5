#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/filter/BlurDirectionFilter.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>
#include <vector>

namespace Effect {

// "グロー": adds a glow or streaks around the bright parts.
class GlowFilter final : public EffectBase {
public:
    GlowFilter();
    ~GlowFilter() override;

    // The streak pass, the tile masks that let it skip what no light reaches, the last pass, and their constants.
    struct CommonResource {
        // Laid out as the directional blur's.
        using Constant = BlurDirectionFilter::CommonResource::Constant;
        CommonResource();
        ~CommonResource();
        Media::PixelShader ray;
        Media::PixelShader lightTiles;
        Media::PixelShader rayReach;
        // The softening of radius 1 with the picture added.
        Media::PixelShader finish;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };
    // One streak: its length, the ratio of its backward reach, its angle in degrees.
    struct Ray {
        float length;
        float ratio;
        float angle;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // Adds one streak through light into target, centred; nothing for a length of 0 or less.
    void drawRay(Media::ResourceBuffer& target, Media::ResourceBuffer& light, float length, float ratio, float angle);
    // Adds layer centred onto target (a larger one cropped).
    void addLayer(Media::ResourceBuffer& target, Media::ResourceBuffer& layer);
    // The streaks of a cross or line shape (1 to 6) of length K, ratio M (0 to 1) at angle a; none for others.
    static std::vector<Ray> raysOf(std::int32_t shape, float length, float ratio, float angle);

    static const System::SelectList& shapeList();

    EffectItemNumber strength{items, L"強さ", 40.0, 0.0, 500.0, 0.01};
    EffectItemNumber spread{items, L"拡散", 50.0, 0.0, 500.0, 1.0};
    EffectItemNumber angle{items, L"角度", 25.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber threshold{items, L"しきい値", 80.0, 0.0, 200.0, 0.1};
    EffectItemNumber ratio{items, L"比率", 100.0, 0.0, 100.0, 0.1};
    EffectItemNumber blur{items, L"ぼかし", 1.0, 0.0, 50.0, 1.0};
    EffectItemSelect shape{items, L"形状", 1, shapeList()};
    EffectItemColor lightColor{items, L"光色", 0, 0, 0, true, EffectItemType::ColorOptional};
    EffectItemCheck lightOnly{items, L"光成分のみ", false, true};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};

private:
    // One texel per 16 x 16 tile of light, 1 where it holds light.
    std::unique_ptr<Media::ResourceBuffer> litTiles(Media::ResourceBuffer& light);
    // drawRay with the light's tiles known; over writes the target whole instead of adding onto it.
    void drawRayThrough(Media::ResourceBuffer& target, Media::ResourceBuffer& light, Media::ResourceBuffer& tiles,
                        float length, float ratio, float angle, bool over = false);

    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
