#pragma once

#include "core/SelectList.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <string>
#include <vector>

namespace Effect {

// "画像合成": composites an image, movie or scene with the object, placed with a handle.
class ImageComposite final : public MoveXYAnchorEffect {
public:
    ImageComposite();
    ~ImageComposite() override;

    // The composite shader and its constants.
    struct CommonResource {
        struct Constant {
            float scale[2];
            float offset[2];
            std::int32_t type;
            float padding[3];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader composite;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    // Draws the picture onto the image in place, by the composite mode.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    bool usesReferenceScene(Edit::Scene& scene) override;
    bool getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time) override;
    std::int32_t getReferenceSceneIndex() const override;
    // A new choice of picture refreshes the panels that show the effect.
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    // "ループ再生" only for a movie or a scene.
    void updateItemVisibility() override;

    static const System::SelectList& compositeModeList();

    EffectItemNumber x{items, L"X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber y{items, L"Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber scale{items, L"拡大率", 100.0, 0.0, 800.0, 0.01};
    EffectItemSelect mode{items, L"合成モード", 2, compositeModeList()};
    EffectItemMediaFile image{items, L"画像"};
    EffectItemCheck loopImage{items, L"ループ画像", true, true};
    EffectItemCheck loopPlayback{items, L"ループ再生", true, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
