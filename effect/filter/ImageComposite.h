#pragma once

#include "core/SelectList.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/MoveXYAnchorEffect.h"

#include <string>
#include <vector>

namespace Effect {

// "画像合成": composites an image, movie or scene with the object, placed with a handle.
class ImageComposite final : public MoveXYAnchorEffect {
public:
    ImageComposite();
    ~ImageComposite() override;

    std::shared_ptr<EffectBase> create() override;
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    void updateItemVisibility() override;
    bool onEffectEvent(EffectEvent& event) override;
    bool usesReferenceScene(Edit::Scene& scene) override;
    bool getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time) override;
    std::int32_t getReferenceSceneIndex() override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    bool anchorEvent(Anchor::AnchorItemParam& record, std::int32_t flags) override;

    static const System::SelectList& compositeModeList();

    EffectItemNumber x{items, L"X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber y{items, L"Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber scale{items, L"拡大率", 100.0, 0.0, 800.0, 0.01};
    EffectItemSelect mode{items, L"合成モード", 2, compositeModeList()};
    EffectItemMediaFile image{items, L"画像"};
    EffectItemCheck loopImage{items, L"ループ画像", true, true};
    EffectItemCheck loopPlayback{items, L"ループ再生", true, true};
};

}  // namespace Effect
