/*
 * Declares the filter that moves an object by three tracks, with the MoveXYZAnchorEffect overrides
 * that give the move its handles. filterVideo applies the move while createAnchors and the anchor
 * methods show it for editing, and both sides read the same x, y and z items.
 */
#pragma once

#include "effect/object/MoveXYZAnchorEffect.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"

namespace Effect {

// "座標": moves the object; the moved point has a handle.
class BasicMove final : public MoveXYZAnchorEffect {
public:
    BasicMove();
    ~BasicMove() override;

    std::shared_ptr<EffectBase> create() override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second) override;
    void setCurrentAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags) override;
    void setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags) override;
    Platform::Math::Vector4 getAnchorPathPoint(Render::RenderVideoTargetObject& context, double position) override;

    EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber y{items, L"Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber z{items, L"Z", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};

protected:
    std::span<EffectItemNumber* const> pathItems() override;

private:
    // Index k matches view.position[k], so the order must stay x, y, z; the pointers refer to this
    // instance's own items.
    EffectItemNumber* const tracks[3] = {&x, &y, &z};
};

}  // namespace Effect
