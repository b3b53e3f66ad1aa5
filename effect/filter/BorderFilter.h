#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemNumber.h"
#include "media/ComputeShader.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Effect {

// "縁取り": draws an outline in a colour or a pattern around the image.
class BorderFilter final : public EffectBase {
public:
    BorderFilter();
    ~BorderFilter() override;

    // The outline shaders (direct and sampled, colour and pattern) and their constants.
    struct CommonResource {
        struct Constant {
            float color[4];
            float offset[2];
            float step[2];
            float ratio[2];
            std::int32_t range;
            float inverseRange;
            float limit;
            float weightSum;
            float padding[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader direct;
        Media::PixelShader sampled;
        Media::PixelShader directPattern;
        Media::PixelShader sampledPattern;
        Media::ComputeShader tiles;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    // Above kDirectSize the outline is drawn from a copy reduced by factor, with radius taps.
    static constexpr std::int32_t kDirectSize = 40;
    struct Reduction {
        std::int32_t factor;
        std::int32_t radius;
    };
    static Reduction reductionOf(std::int32_t size);

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    bool usesReferenceScene(Edit::Scene& scene) override;
    bool getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time) override;
    std::int32_t getReferenceSceneIndex() const override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;

    // The outline of image, size wider on every side, in colour or the tiled pattern (may be null).
    std::unique_ptr<Media::ResourceBuffer> drawBorder(Media::ResourceBuffer& image, std::int32_t size,
                                                      std::int32_t blur, const Media::ColorF& colour,
                                                      Media::ResourceBuffer* pattern);
    // A new copy of image, each texel the mean of factor x factor source texels.
    static std::unique_ptr<Media::ResourceBuffer> reduceImage(Media::ResourceBuffer& image, std::int32_t factor);

    // The pattern item's looping image of the context and its preload, shared with the frame line.
    static std::shared_ptr<Media::ResourceBuffer> patternImage(EffectItemMediaFile& item,
                                                               const Render::RenderVideoTargetObject& context);
    static void preloadPattern(EffectItemMediaFile& item, const Render::RenderVideoTargetObject& context);

    EffectItemNumber size{items, L"サイズ", 5.0, 0.0, 500.0, 1.0};
    EffectItemNumber blur{items, L"ぼかし", 5.0, 0.0, 100.0, 1.0};
    EffectItemColor color{items, L"縁色", 255, 255, 255, false, EffectItemType::Color};
    EffectItemMediaFile pattern{items, L"パターン画像"};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
