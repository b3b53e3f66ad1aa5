#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemSelect.h"

namespace Effect {

// "カメラ制御オプション": turns the object towards the camera or hides its back face.
class CameraOption final : public EffectBase {
public:
    CameraOption();
    ~CameraOption() override;

    // Sets the back-face hiding and the billboard mode of the object; the picture passes through.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    std::shared_ptr<EffectBase> create() override;

    static const System::SelectList& orientationList();

    EffectItemSelect orientation{items, L"オブジェクトの向き", 0, orientationList()};
    EffectItemCheck hideBackFace{items, L"裏面を表示しない", false, true};
};

}  // namespace Effect
