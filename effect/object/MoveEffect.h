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
    // Declares the handle operations still without a body.
    MoveEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category = L"");

    static const OperationTable operationTable;

    // The context's view moved by the position items at the context's time.
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;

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
};

}  // namespace Effect
