/*
 * Declares the gradient filter: its items, which hold the user's settings, and the GPU objects
 * that its instances share. filterVideo turns the items into one Constant, draws the gradient with
 * it and blends the result by blendMode and strength. The centre is counted from the middle of the
 * image, so 0, 0 is the middle whatever the size.
 */
#pragma once

#include "core/SelectList.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

namespace Effect {

// "グラデーション": a colour gradient blended over the image; its centre has a handle.
class GradationFilter final : public MoveXYAnchorEffect {
public:
    GradationFilter();
    ~GradationFilter() override;

    // The gradient shader and its constants.
    struct CommonResource {
        // Mirrors the shader's constant block, so order and types must change together with it.
        // The two pairs share one 16-byte register, and padding fills the last one after range and
        // type.
        struct Constant {
            float col0[4];
            float col1[4];
            float offset[2];
            float direction[2];
            float range;
            std::int32_t type;
            float padding[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader gradient;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        // The CPU side of constant0, overwritten by filterVideo before it draws.
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    // Blends the gradient onto the image in place, keeping the image's alpha.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // The blend modes of the object drawing.
    static const System::SelectList& blendModeList();
    static const System::SelectList& shapeList();

    // In percent; filterVideo divides it by 100 for the shaders.
    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 100.0, 0.1};
    EffectItemNumber centerX{items, L"中心X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber angle{items, L"角度", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber width{items, L"幅", 100.0, 0.0, 2000.0, 1.0};
    EffectItemSelect blendMode{items, L"合成モード", 0, blendModeList()};
    EffectItemSelect shape{items, L"形状", 0, shapeList()};
    EffectItemColor startColor{items, L"開始色", 255, 255, 255, false, EffectItemType::ColorOptional};
    EffectItemColor endColor{items, L"終了色", 0, 0, 0, true, EffectItemType::ColorOptional};

private:
    // Null until createResource or shareResource has run.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
