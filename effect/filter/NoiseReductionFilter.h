/*
 * Declares a video filter that smooths an image with a single shader pass, steered by three
 * numeric settings. The pass sits in a resource object of its own behind a shared pointer, so
 * several instances can hold the same one.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"

namespace Effect {

// "ノイズ除去": smooths noise below a threshold.
class NoiseReductionFilter final : public EffectBase {
public:
    NoiseReductionFilter();
    ~NoiseReductionFilter() override;

    // The smoothing pass; its constants are the shader set's shared buffer.
    struct CommonResource {
        CommonResource();
        ~CommonResource();
        Media::PixelShader smooth;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 100.0, 0.1};
    EffectItemNumber range{items, L"範囲", 2.0, 1.0, 8.0, 1.0};
    EffectItemNumber threshold{items, L"しきい値", 20.0, 0.0, 200.0, 1.0};

private:
    // Null in a fresh instance; the pass stays alive for as long as some instance still holds this
    // pointer.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
