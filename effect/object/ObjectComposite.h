#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"
#include "render/RenderVideoTargetObjectControls.h"

#include <cstdint>
#include <memory>

namespace Effect {

// "画像合成(オブジェクト)": draws the objects of the following layers into an image of its own.
class ObjectComposite final : public EffectBase, public Render::CompositeTransform {
public:
    ObjectComposite();
    ~ObjectComposite() override;

    // The first pass of a frame stores the placement; the second hands the picture over.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    EffectItemLayerRange& getLayerRange() override;
    std::shared_ptr<EffectBase> create() override;

    // The picture an object of the range is drawn into, grown about its centre to hold
    // the object's width × height picture placed by the object's output view.
    Media::ResourceBuffer& getCompositeBuffer(const Render::RenderVideoTargetObjectView& view, std::uint32_t width,
                                              std::uint32_t height);

    // The size a picture must have, grown from current, to hold a width × height picture
    // placed by view; corners behind the eye count for nothing, and each side stops at 16384.
    struct Size {
        std::uint32_t width;
        std::uint32_t height;
    };
    static Size requiredSize(const Render::RenderVideoTargetObjectView& view, std::uint32_t width,
                             std::uint32_t height, Size current);

    Platform::Math::Matrix getWorldMatrix(const Render::RenderVideoTargetObject& context) override;
    Platform::Math::Matrix getViewMatrix(const Render::RenderVideoTargetObject& context) override;
    Platform::Math::Matrix getParentMatrix(const Render::RenderVideoTargetObject& context) override;

    // 0 means every following layer.
    EffectItemLayerRange layerRange{items, L"対象レイヤー数", 0, 0, 1000, true};

    // The composite object's placement from the last placement pass.
    float position[3] = {0.0f, 0.0f, 0.0f};
    Platform::Math::Matrix screenMatrix;
    // With the enclosing group's matrix.
    Platform::Math::Matrix localMatrix;
    // The local matrix with depth dropped.
    Platform::Math::Matrix compositeMatrix;

private:
    std::unique_ptr<Media::ResourceBuffer> compositeBuffer;
};

}  // namespace Effect
