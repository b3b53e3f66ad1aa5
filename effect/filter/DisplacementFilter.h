#pragma once

#include "core/SelectList.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Effect {

// "ディスプレイスメントマップ": moves, scales or turns pixels by a map placed with a handle.
class DisplacementFilter final : public MoveXYAnchorEffect {
public:
    DisplacementFilter();
    ~DisplacementFilter() override;

    // The move-and-scale and the rotation shaders and their constants.
    struct CommonResource {
        struct Constant {
            float offset[2];
            float len[2];
            float inverseMaskSize[2];
            float angleS;
            float angleC;
            std::int32_t type;
            float padding[3];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader moveScale;
        Media::PixelShader rotate;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    // A new buffer of the image's size; an unknown method gives none.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    bool usesReferenceScene(Edit::Scene& scene) override;
    bool getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time) override;
    std::int32_t getReferenceSceneIndex() const override;
    // A new method rebuilds the rows; the event stays unhandled.
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    // Shows the rows of the amounts that the chosen method uses.
    void updateItemVisibility() override;
    // The displacement scale of the "拡大変形" method for its amount and aspect (both in 1 / 100).
    static std::array<float, 2> scaleLength(double amount, double aspect);

    static const System::SelectList& methodList();

    EffectItemNumber x{items, L"X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber y{items, L"Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber rotation{items, L"回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber size{items, L"サイズ", 200.0, 0.0, 4000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.001};
    EffectItemNumber blur{items, L"ぼかし", 5.0, 0.0, 1000.0, 1.0};
    EffectItemNumber moveX{items, L"変形X", 0.0, -5000.0, 5000.0, 0.01};
    EffectItemNumber moveY{items, L"変形Y", 0.0, -5000.0, 5000.0, 0.01};
    EffectItemNumber scaleAmount{items, L"拡大変形", 0.0, -5000.0, 5000.0, 0.01};
    EffectItemNumber scaleAspect{items, L"拡大縦横", 0.0, -100.0, 100.0, 0.001};
    EffectItemNumber rotateAmount{items, L"回転変形", 0.0, -5000.0, 5000.0, 0.01};
    EffectItemSelect method{items, L"変形方法", 0, methodList()};
    EffectItemMaskSelect map{items, L"マップの種類", &fitSceneLength};
    EffectItemCheck fitSceneLength{items, L"シーンの長さを合わせる", false, true};
    EffectItemCheck fitOriginalSize{items, L"元のサイズに合わせる", false, true};

private:
    // The map of an image file, and blurred when b > 0, kept between frames in the VRAM cache.
    std::shared_ptr<Media::ResourceBuffer> cachedMap(const std::wstring& path, std::int32_t b);

    std::shared_ptr<CommonResource> common;
    // Which cached texture the blurred map in the VRAM cache was made from, and with which blur:
    // a new cache entry (the file reloaded, the cache cleared) or another blur makes it again.
    std::weak_ptr<Media::ResourceBuffer> blurredFrom;
    std::int32_t blurredBy = 0;
};

}  // namespace Effect
