#pragma once

#include <array>

#include "effect/AnchorEffectBase.h"

namespace Effect {

class OperationTable;

// Effects with one 2D point handle: the two items of their point's number group.
class MoveXYAnchorEffect : public AnchorEffectBase {
public:
    MoveXYAnchorEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category = L"");

    static const OperationTable operationTable;

    // The current point, and for the focused object while the point moves, one handle per
    // section point and the path.
    void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height) override;
    void setCurrentAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags) override;
    void setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags) override;
    Platform::Math::Vector4 getAnchorPathPoint(Render::RenderVideoTargetObject& context, double position) override;

protected:
    // The members of the first number group of two or more, else none.
    std::span<EffectItemNumber* const> pathItems() override;

private:
    std::array<EffectItemNumber*, 2> point{};
};

}  // namespace Effect
