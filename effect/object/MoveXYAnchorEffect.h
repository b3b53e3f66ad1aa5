#pragma once

#include "effect/AnchorEffectBase.h"

namespace Effect {

class OperationTable;

// Effects with one 2D point handle, taken from their first two items.
class MoveXYAnchorEffect : public AnchorEffectBase {
public:
    // Declares the handle operation still without a body.
    MoveXYAnchorEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category = L"");

    static const OperationTable operationTable;

    // Moves the point of the first two items with the mouse, in the plane of the handle.
    void dragAnchor(Anchor::AnchorItemParam& record) override;
};

}  // namespace Effect
