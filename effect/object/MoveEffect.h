#pragma once

#include "effect/AnchorEffectBase.h"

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

    // Set by the constructors of the derived effects; the size and rotation items may be absent.
    EffectItemNumberGroup* positionGroup = nullptr;
    EffectItemNumber* sizeItem = nullptr;
    EffectItemNumber* rotationItem = nullptr;
};

}  // namespace Effect
