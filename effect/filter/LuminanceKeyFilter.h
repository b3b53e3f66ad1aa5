/*
 * Declares a luminance key filter: its three items are the whole input of the shader, and the
 * shader is the only resource its instances share.
 */
#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "media/PixelShader.h"

namespace Effect {

// "ルミナンスキー": makes dark or bright parts transparent.
class LuminanceKeyFilter final : public EffectBase {
public:
    LuminanceKeyFilter();
    ~LuminanceKeyFilter() override;

    // Its constants go through the shader set's shared buffer.
    struct CommonResource {
        CommonResource();
        Media::PixelShader key;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    static const System::SelectList& modeList();

    // The limits reach past the 0 to 4096 scale on both sides, so the base handed to the shader
    // runs from -1 to 2.
    EffectItemNumber baseLuminance{items, L"基準輝度", 2048.0, -4096.0, 8192.0, 1.0};
    EffectItemNumber luminanceRange{items, L"輝度範囲", 512.0, 0.0, 4096.0, 1.0};
    EffectItemSelect mode{items, L"モード", 0, modeList()};

private:
    // Stays empty when filter resources aren't available; filterVideo checks it before use.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
