#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemTimeRangeNumber.h"
#include "effect/item/EffectItemScene.h"
#include "effect/object/InputMovieEffect.h"

namespace Effect {

// "シーン": another scene of the project placed as an object, picture and sound.
class SceneLoad final : public EffectBase, public InputMovieEffect {
public:
    SceneLoad();
    ~SceneLoad() override;

    // The chosen scene's frame from the image cache under its cache name; a miss gives
    // no image, and nothing here ever waits for the scene to render.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    // Asks the image cache for the frame, which has the render workers render it.
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    std::unique_ptr<Media::AudioBuffer> inputAudio(Render::RenderAudioTargetObject& context) override;
    void preInputAudio(Render::RenderAudioTargetObject& context) override;
    // The scene's name, else the effect's.
    std::wstring getDisplayName() override;
    std::int32_t getAudioTrackInfo(std::int32_t query) override;
    // (height << 16) | width of the scene; 0 without one.
    std::uint32_t getSourceSize() override;
    InputMovieEffect* getInputMovieEffect() override;
    bool usesReferenceScene(Edit::Scene& scene) override;
    bool getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time) override;
    std::int32_t getReferenceSceneIndex() const override;
    bool onEffectEvent(EffectEvent& event) override;
    void setupEffectSetting(Component::EffectSetting& block) override;
    // Read again on every call: the length and rate of the chosen scene.
    bool updateMediaInfo() override;
    std::shared_ptr<EffectBase> create() override;

    // The cache name of the chosen scene; empty for none.
    std::wstring sceneFileName() const;

    EffectItemTimeRangeNumber position{items, L"再生位置", 0.0, 0.0, 100000.0, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100.0, -2000.0, 2000.0, 0.01, EffectItemType::SpeedNumber};
    // Scene id; 0 chooses none.
    EffectItemScene scene{items, L"シーン", 0, 0, 1000000};
    EffectItemCheck loop{items, L"ループ再生", false, true};
};

}  // namespace Effect
