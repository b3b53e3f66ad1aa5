/*
 * Declares a filter that separates colour channels along an angle. The items give distance,
 * direction, strength and kind; filterVideo reduces them to one offset per channel in the constant
 * block that instances share.
 */
#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "色ずれ": shifts two colour channels apart.
class ColorShiftFilter final : public EffectBase {
public:
    ColorShiftFilter();
    ~ColorShiftFilter() override;

    // The shift pass and its constants.
    struct CommonResource {
        // Twelve four-byte fields, 48 bytes. The pairs are ordered so that none crosses a 16-byte
        // register boundary.
        struct Constant {
            float inverseSize[2];
            // The padding in whole pixels, negated; zero when the filter runs on a frame buffer.
            float offset[2];
            float offsetR[2];
            float offsetG[2];
            float offsetB[2];
            float alpha;
            // 0 for kinds 0 to 2, 1 for kinds 3 to 5.
            std::int32_t mode;
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader shift;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    static const System::SelectList& shiftKindList();

    // In pixels. Outside a frame buffer the output grows by up to this much on each side.
    EffectItemNumber shift{items, L"ずれ幅", 5.0, 0.0, 2000.0, 0.1};
    EffectItemNumber angle{items, L"角度", 90.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 100.0, 1.0};
    EffectItemSelect shiftKind{items, L"色ずれの種類", 0, shiftKindList()};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
