/*
 * Declares a filter that frames an image in a colour or a pattern, with its settings held as items
 * and its shaders in a shared CommonResource. createResource or shareResource has to set that
 * resource before filterVideo can draw; preInputVideo starts the pattern's loading.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Effect {

// "枠線": draws a rounded frame around the image.
class FrameLineFilter final : public EffectBase {
public:
    FrameLineFilter();
    ~FrameLineFilter() override;

    // The colour and pattern frame shaders and their constants.
    struct CommonResource {
        // Mirrors the shaders' constant layout, so reordering or resizing a field means changing
        // both shaders too.
        struct Constant {
            float color[4];
            float center[2];
            float offset[2];
            float dist[2];
            float radius;
            float len;
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader frame;
        Media::PixelShader patternFrame;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        // Shared by the instances like constant0, so it is written inside a ContextScope and
        // uploaded before that scope ends.
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    // Empty when the frame leaves no pixel.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    bool usesReferenceScene(Edit::Scene& scene) override;
    bool getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time) override;
    std::int32_t getReferenceSceneIndex() const override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;

    // The horizontal gap between picture and frame; below 0 it moves the frame inwards and may
    // leave nothing to draw.
    EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 1.0};
    EffectItemNumber y{items, L"Y", 0.0, -1000.0, 1000.0, 1.0};
    EffectItemNumber size{items, L"サイズ", 10.0, 0.0, 1000.0, 1.0};
    EffectItemNumber roundness{items, L"丸み", 0.0, 0.0, 1000.0, 1.0};
    EffectItemColor color{items, L"枠色", 255, 255, 255, false, EffectItemType::Color};
    // Replaces the colour when it names a file or scene that yields a picture.
    EffectItemMediaFile pattern{items, L"パターン画像"};

private:
    // Null until one of the resource methods sets it, and still null after createResource when
    // there is no Direct3D service.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
