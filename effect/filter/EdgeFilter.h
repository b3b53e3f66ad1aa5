#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "media/ComputeShader.h"
#include "platform/gpu/Objects.h"

namespace Effect {

// "エッジ抽出": keeps only the colour, luminance or alpha edges.
class EdgeFilter final : public EffectBase {
public:
    EdgeFilter();
    ~EdgeFilter() override;

    // The colour, luminance and alpha edge shaders and their constants.
    struct CommonResource {
        struct Constant {
            float color[4];
            float limit;
            float ratio;
            float padding[2];
        };
        CommonResource();
        ~CommonResource();
        // Indexed by mode: colour, luminance, alpha. Each thread walks a segment of a column.
        Media::ComputeShader edge[3];
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // The two edge checks notify the effect when a row writes them: the one written switches the
    // other off, so that at most one is on.
    bool onEffectEvent(EffectEvent& event) override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 1000.0, 0.1};
    EffectItemNumber threshold{items, L"しきい値", 0.0, -100.0, 100.0, 0.01};
    EffectItemColor color{items, L"色", 255, 255, 255, false, EffectItemType::Color};
    EffectItemCheck luminanceEdge{items, L"輝度エッジを抽出", true, true};
    EffectItemCheck alphaEdge{items, L"透明度エッジを抽出", false, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
