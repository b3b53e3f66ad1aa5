/*
 * Declares the noise filter: its user items, the choices two of them offer, and the shader
 * resources its drawing needs. The items are read anew for each frame in filterVideo and turned
 * into the Constant block that goes to the shader.
 */
#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "media/PixelShader.h"

namespace Effect {

// "ノイズ": multiplies the image by moving noise.
class NoiseFilter final : public EffectBase {
public:
    NoiseFilter();
    ~NoiseFilter() override;

    struct CommonResource {
        // The order and sizes are the shader's layout, 48 bytes in three groups of four values:
        // step with type, offset with cycle, then the four single floats. Neither vector pair
        // crosses a 16-byte boundary.
        struct Constant {
            float step[3];
            std::int32_t type;
            float offset[2];
            float cycle[2];
            float accelerate;
            float level;
            float limit;
            float limitRatio;
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader noise;
        // One buffer for all instances that share this resource, so its contents hold for a single
        // draw only.
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    // Multiplies the image in place by the noise's alpha, or its colour only ("明るさと乗算").
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    static const System::SelectList& compositeModeList();
    static const System::SelectList& noiseTypeList();

    // Scaled by 0.01 when used, so 100 becomes 1; at the top value, 200, the picture is wiped
    // without drawing noise.
    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 200.0, 0.1};
    EffectItemNumber speedX{items, L"速度X", 0.0, -800.0, 800.0, 0.1};
    EffectItemNumber speedY{items, L"速度Y", 0.0, -800.0, 800.0, 0.1};
    EffectItemNumber changeSpeed{items, L"変化速度", 0.0, 0.0, 800.0, 0.1};
    EffectItemNumber cycleX{items, L"周期X", 1.0, 0.0, 100.0, 0.01};
    EffectItemNumber cycleY{items, L"周期Y", 1.0, 0.0, 100.0, 0.01};
    // At 100 nothing of the picture is left, whatever the strength, unless the strength is 0.
    EffectItemNumber threshold{items, L"しきい値", 0.0, 0.0, 100.0, 0.1};
    EffectItemInteger seed{items, L"シード", 0, 0, 100, true};
    EffectItemSelect compositeMode{items, L"合成モード", 0, compositeModeList()};
    EffectItemSelect noiseType{items, L"ノイズの種類", 0, noiseTypeList()};

private:
    // Null until createResource or shareResource sets it; filterVideo requires it only when noise
    // is really drawn or the picture wiped.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
