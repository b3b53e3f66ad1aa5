#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "effect/EffectBase.h"
#include "platform/math/Matrix.h"

namespace Anchor {
class AnchorList;
struct AnchorItem;
}  // namespace Anchor
namespace Edit {
class Object;
struct ObjectFrameSection;
}  // namespace Edit

namespace Effect {

class EffectItemNumber;

// Effects with on-preview handles: each edit-preview frame, the anchor pass adds
// them to the context's anchor list.
//
// Point indices: 0 is the object's start, 1 .. n its n section points, n + 1 its end;
// everyPoint means all of them.
class AnchorEffectBase : public EffectBase {
public:
    using EffectBase::EffectBase;

    static constexpr std::int32_t everyPoint = 100000000;
    // The preview button that shows or hides the clipping objects.
    static constexpr std::int32_t clippingButton = 200000000;
    static constexpr std::int32_t invalidIndex = -1;
    // Handle flags.
    static constexpr std::uint32_t ownHandle = 0x10000;
    static constexpr std::uint32_t sectionHandle = 0x80000;
    static constexpr std::uint32_t notFixedHere = 0x20000000;

    // Adds nothing for a locked effect or layer, an effect outside its object's list, or a
    // filter of an object that is not focused. The context's time and placement come back
    // as they were.
    void anchorPass(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height) override;

    virtual void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height);
    // A point handle: kind 7 for a filter, 9 otherwise.
    virtual Anchor::AnchorItem& addAnchorPoint(Anchor::AnchorList& list, const std::shared_ptr<Edit::Object>& object,
                                               const std::shared_ptr<EffectBase>& effect, std::int32_t index,
                                               const Platform::Math::Vector4& position,
                                               const Platform::Math::Matrix& matrix, std::uint32_t flags);
    // The handle at the current position and at one section point; the families that
    // never call them leave the base's, which raise "not implement.".
    virtual void setCurrentAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags);
    virtual void setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags);
    // The handle at a fractional frame position, in clip space; moves the context's time there.
    virtual Platform::Math::Vector4 getAnchorPathPoint(Render::RenderVideoTargetObject& context, double position);
    // A display-only dot at position through matrix; a filter's in the style colour "Anchor".
    virtual void addAnchorMarker(Render::RenderVideoTargetObject& context, const Platform::Math::Vector4& position,
                                 const Platform::Math::Matrix& matrix);

    // The value of an item that a handle at point index shows, for an object of inner section
    // points; invalidIndex when the item's values do not fit the sections there.
    static std::int32_t valueIndex(std::size_t valueCount, std::int32_t point, std::int32_t inner);
    // The point index of the context's time: its section's point when exactly on it, the end
    // point on the object's last frame, else everyPoint.
    static std::int32_t currentPointIndex(const Render::RenderVideoTargetObject& context);
    // Whether items whose largest value count is that may be edited at an inner point.
    static bool fitsSections(std::span<EffectItemNumber* const> items, std::int32_t point, std::int32_t inner);
    // Whether some item's movement uses the point.
    static bool usesPoint(std::span<EffectItemNumber* const> items, std::int32_t point);
    static bool anyMoves(std::span<EffectItemNumber* const> items);
    static std::int32_t pointFrame(const Edit::ObjectFrameSection& frame, std::int32_t point);
    // Moves the context's frame, time and section time to a frame position.
    static void moveTo(Render::RenderVideoTargetObject& context, double position);
    static bool isFocused(const Render::RenderVideoTargetObject& context);
    // Whether the context collects handles of effect: it has an anchor list, the effect and its
    // layer are not locked, and its object's list holds it.
    static bool collectsAnchorsOf(const EffectBase& effect, const Render::RenderVideoTargetObject& context);
    // effect as its object's list holds it, for the handles' references; null when absent.
    static std::shared_ptr<EffectBase> entryOf(const EffectBase& effect, const Render::RenderVideoTargetObject& context);
    // The section a number item's handle edits at the context's point (currentPointIndex), or
    // invalidIndex when the item's values do not fit there; fixed: the item does not move.
    static std::int32_t numberItemSection(bool fixed, std::int32_t point, std::size_t valueCount, std::int32_t inner);
    // A width × height rectangle's corners around the origin, going round from the top left.
    static std::array<Platform::Math::Vector4, 4> rectangleCorners(float width, float height);
    // World × view of a placement.
    static Platform::Math::Matrix worldView(const Render::RenderVideoTargetObject& context,
                                            const Render::RenderVideoTargetObjectView& view);
    // Handle events: 1 drag, 2 command, 3 double click, 5 key; true for the kinds handled.
    bool anchorEvent(Anchor::AnchorItemParam& record, std::int32_t flags) override;
    virtual void dragAnchor(Anchor::AnchorItemParam& record);
    // True when a value changed.
    virtual bool keyAnchor(Anchor::AnchorItemParam& record);
    // Button 200000000 switches the clipping objects' view; a point's handle shows its
    // section in the property panel.
    virtual void anchorCommand(Anchor::AnchorItemParam& record);
    // A section handle moves the scene's cursor to its point.
    virtual void selectAnchorSection(Anchor::AnchorItemParam& record);

protected:
    // A style colour of section "Color" as red, green, blue, alpha; white without the settings.
    static std::array<float, 4> styleColour(const char* key);
    // collectsAnchorsOf for this effect.
    bool collectsAnchors(const Render::RenderVideoTargetObject& context) const;
    // createAnchors with the context's time and placement saved and restored.
    void createAnchorsInPlace(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height);
    // The items the path follows (its first two or three).
    virtual std::span<EffectItemNumber* const> pathItems();
    // The movement path of the focused object: the path point sampled 32 times a section
    // (64 times for whole-object items), with a marker every fourth sample.
    void drawMovePath(Render::RenderVideoTargetObject& context);
    // entryOf for this effect.
    std::shared_ptr<EffectBase> selfIn(const Render::RenderVideoTargetObject& context) const;
    // Whether the key (a virtual-key code) is held, as the window layer last saw it.
    static bool isKeyDown(int key);
    // "name : value" below the cursor: the item at the record's point, with the step's decimals.
    void showItemToolTip(const EffectItemNumber& item, const Anchor::AnchorItemParam& record) const;
};

// A small point handle (kind 8) of a number item at point (the object's local pixels) through
// matrix, when the item may be edited at the context's time; it keeps matrix and point for the
// drag and edits the section numberItemSection gives.
void addNumberItemAnchor(Render::RenderVideoTargetObject& context, const std::shared_ptr<EffectBase>& effect,
                         const EffectItemNumber& item, const float (&point)[3], const Platform::Math::Matrix& matrix,
                         std::uint32_t flags);

}  // namespace Effect
