#pragma once

#include "effect/AnchorEffectBase.h"

namespace Edit {
class Object;
}

namespace Effect {

class EffectItemNumber;
class EffectItemNumberGroup;
class OperationTable;

// Objects that are drawn and moved, sized and turned by handles on the
// preview. Its first three items are the position X, Y and Z.
class MoveEffect : public AnchorEffectBase {
public:
    // Handle flags of the size handles.
    static constexpr std::uint32_t ownSizeFlags = 0x200000;
    static constexpr std::uint32_t inputSizeFlags = 0x600000;
    static constexpr std::uint32_t inputSizeEdge = 0x400000;
    static constexpr std::uint32_t rotatingEdge = 0x100000;
    static constexpr std::uint32_t snapFlag = 0x2000000;
    static constexpr std::uint32_t snapTogetherFlag = 0x4000000;

    // Declares its operation table.
    MoveEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category = L"");

    static const OperationTable operationTable;

    // The context's view moved by the position items at the context's time.
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;

    // The clipping button, the current position's frame and dot, and for the focused object
    // the property panel's section handles and, while it moves, each point's handle and the path.
    void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height) override;
    // The handle on the pivot (the picture's centre when "DisplayObjectCenterAnchor" is on).
    Platform::Math::Vector4 getAnchorPathPoint(Render::RenderVideoTargetObject& context, double position) override;
    // The handles that edit the section the property panel shows (point index section):
    // axis segments under a camera and the frame's edges.
    virtual void createMoveAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height,
                                   std::int32_t section, std::uint32_t flags);

    void createPositionAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height,
                               std::int32_t index, std::uint32_t flags);
    void createSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height,
                             std::int32_t index, std::uint32_t flags);
    // 0, or the size flags of the frame handle at the context's time.
    std::uint32_t getSizeFlags(const Render::RenderVideoTargetObject& context);
    // Whether the frame's size handles apply at the context's time.
    bool canResizeHere(const Render::RenderVideoTargetObject& context);

    // Frame edges resize (with Alt on a turning frame: turn in the screen plane), axis handles
    // move along their axis, Alt on a sizable frame zooms, any other handle moves the object.
    void dragAnchor(Anchor::AnchorItemParam& record) override;
    // The keypad nudges the position, size and rotation by the "Edit" deltas.
    bool keyAnchor(Anchor::AnchorItemParam& record) override;
    // Also the cursor and tooltip of a frame about to turn or resize.
    void anchorCommand(Anchor::AnchorItemParam& record) override;

    // The size the handles change: the object's input's own "サイズ" while it keeps its
    // default movement under an output, else sizeItem.
    EffectItemNumber* getSizeItem(const Edit::Object& object) const;

    // Set by the constructors of the derived effects; the size and rotation items may be absent.
    EffectItemNumberGroup* positionGroup = nullptr;
    EffectItemNumber* sizeItem = nullptr;
    EffectItemNumber* rotationItem = nullptr;
    // "DisplayObjectCenterAnchor" of the last anchor pass.
    bool centerAnchor = false;

protected:
    // X, Y and Z.
    std::span<EffectItemNumber* const> pathItems() override;
    // The context's position plus the stored values of X, Y, Z at a point, after the value
    // rules; false when they do not fit there or no movement uses the point.
    bool sectionPosition(const Render::RenderVideoTargetObject& context, std::int32_t index, float position[3]);
};

}  // namespace Effect
