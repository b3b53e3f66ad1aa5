#pragma once

#include "effect/EffectBase.h"

namespace Edit {
class Object;
}

namespace Effect {

class EffectItemNumber;

// Effects with on-preview handles. The handle operations themselves come with
// the effects that have them.
class AnchorEffectBase : public EffectBase {
public:
    using EffectBase::EffectBase;

    // A locked effect collects no handles.
    void anchorPass(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second) override;

    virtual void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second);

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

    // The frame of a point index: the start for 0 and below, the section points, the end above.
    static std::int32_t pointFrame(const Edit::Object& object, std::int32_t index);

protected:
    // Whether the key (a virtual-key code) is held, as the window layer last saw it.
    static bool isKeyDown(int key);
    // "name : value" below the cursor: the item at the record's point, with the step's decimals.
    void showItemToolTip(const EffectItemNumber& item, const Anchor::AnchorItemParam& record) const;
};

}  // namespace Effect
