#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"

namespace Effect {

// "モデルファイル": a Wavefront model drawn in three dimensions.
class ModelLoad final : public EffectBase {
public:
    ModelLoad();
    ~ModelLoad() override;

    // Draws the model from the model cache straight into the frame; no image.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    std::wstring getDisplayName() override;
    // Kind 2 takes the dropped path; kind 100 shows the path below the cursor.
    bool onEffectEvent(EffectEvent& event) override;
    void setupEffectSetting(Component::EffectSetting& block) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    std::shared_ptr<EffectBase> create() override;
    // The timeline's file-drop handler for its files.
    void createResource() override;

    // The model cache's key: the path, with "*" in front when the axes are adjusted; empty without a path.
    std::wstring cacheKey() const;

    EffectItemFile file{items, L"ファイル", L"", L"ObjFile (*.obj)\0*.obj\0"};
    EffectItemCheck adjustAxes{items, L"座標系を調整", false, true};
};

}  // namespace Effect
