#pragma once

#include "effect/AnchorEffectBase.h"
#include "platform/math/Matrix.h"

namespace Effect {

// Effects whose handle is the 3D point of their first three items.
class MoveXYZAnchorEffect : public AnchorEffectBase {
public:
    using AnchorEffectBase::AnchorEffectBase;

    // Those without section handles never call these; the base raises "not implement.".
    virtual void setCurrentAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags);
    virtual void setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags);
    // The handle at a fractional frame position, in clip space; moves the context's time there.
    virtual Platform::Math::Vector4 getPathPoint(Render::RenderVideoTargetObject& context, double position);
    // A display-only dot at position through matrix.
    virtual void addAnchorMarker(Render::RenderVideoTargetObject& context, const Platform::Math::Vector4& position,
                                 const Platform::Math::Matrix& matrix);

protected:
    // The movement path of the focused object: getPathPoint sampled 32 times a section, one line.
    void drawMovePath(Render::RenderVideoTargetObject& context);
    // This effect as its object's list holds it, for the handles' references.
    std::shared_ptr<EffectBase> selfIn(const Render::RenderVideoTargetObject& context) const;
};

}  // namespace Effect
