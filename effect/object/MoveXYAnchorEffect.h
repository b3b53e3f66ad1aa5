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

    // Moves the point of the first two items with the mouse, in the plane of the handle.
    void dragAnchor(Anchor::AnchorItemParam& record) override;
    // The current point, and for the focused object while the point moves, one handle per
    // section point and the path.
    void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height) override;
    void setCurrentAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags) override;
    void setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags) override;
    Platform::Math::Vector4 getAnchorPathPoint(Render::RenderVideoTargetObject& context, double position) override;

protected:
    // The members of the first number group of two or more, else none.
    std::span<EffectItemNumber* const> pathItems() override;
    // The point (x, y, 0, 1) at the context's time; only with path items.
    Platform::Math::Vector4 currentPoint(const Render::RenderVideoTargetObject& context);
    // The current handle's flags: not fixed unless focused with fixed items, and the own-handle
    // mark for effects other than filters.
    std::uint32_t currentFlags(const Render::RenderVideoTargetObject& context, std::uint32_t flags);
    // The stored point of a section handle; false when the handle is skipped there (the values do
    // not fit the sections, or no movement uses the point) or the context collects no handles.
    bool sectionPoint(const Render::RenderVideoTargetObject& context, std::int32_t index, Platform::Math::Vector4& at);

private:
    std::array<EffectItemNumber*, 2> point{};
};

}  // namespace Effect
