#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "材質設定(カメラ制御)": the glossiness the lighting pass gives the object.
class MaterialSetting final : public EffectBase {
public:
    MaterialSetting();
    ~MaterialSetting() override;

    // Sets the glossiness the lighting gives the object; the picture passes through.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber gloss{items, L"光沢度", 70.0, 0.0, 100.0, 1.0};
};

}  // namespace Effect
