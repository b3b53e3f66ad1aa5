/*
 * Declares a filter that masks an image with a picture from its mask item, placed by position,
 * rotation, size and aspect. It inherits the handle from its base class and shares one shader and
 * constant buffer between instances. Its reference-scene overrides let callers find out which
 * scene the mask shows and at what time.
 */
#pragma once

#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <string>
#include <vector>

namespace Effect {

// "マスク": multiplies the image by a figure, image or scene placed with a handle.
class MaskFilter final : public MoveXYAnchorEffect {
public:
    MaskFilter();
    ~MaskFilter() override;

    // The mask shader and its constants.
    struct CommonResource {
        // The layout must match maskShader's constants; the padding completes the second 16-byte
        // register.
        struct Constant {
            float offset[2];
            float inverseMaskSize[2];
            float angleS;
            float angleC;
            float padding[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader mask;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        // Shared by the instances together with constant0, so it is filled, uploaded and drawn
        // with inside one context scope.
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    // Multiplies the image in place by the mask (or by its inverse).
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    bool usesReferenceScene(Edit::Scene& scene) override;
    bool getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time) override;
    std::int32_t getReferenceSceneIndex() const override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;

    // Measured from the image's centre, so 0 and 0 centre the mask.
    EffectItemNumber x{items, L"X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber y{items, L"Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber rotation{items, L"回転", 0.0, -3600.0, 3600.0, 0.01};
    // Also sets the resolution the picture is requested at; a value that rounds below 1 makes the
    // mask empty.
    EffectItemNumber size{items, L"サイズ", 100.0, 0.0, 4000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemNumber blur{items, L"ぼかし", 0.0, 0.0, 1000.0, 1.0};
    EffectItemMaskSelect mask{items, L"マスクの種類", &fitSceneLength};
    EffectItemCheck fitSceneLength{items, L"シーンの長さを合わせる", false, true};
    EffectItemCheck invert{items, L"マスクの反転", false, true};
    // Replaces the size and aspect on screen with the image's own dimensions, while position and
    // rotation still apply.
    EffectItemCheck fitOriginalSize{items, L"元のサイズに合わせる", false, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
