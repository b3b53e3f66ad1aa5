#include "effect/object/MoveEffect.h"

#include <algorithm>

#include "effect/OperationTable.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"getOutputView", true}, {"createAnchors", false}};

}  // namespace

const OperationTable MoveEffect::operationTable{"Effect::MoveEffect", kRows};

MoveEffect::MoveEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category)
    : AnchorEffectBase(name, kind, media, category)
{
    declareOperations(operationTable);
}

Render::RenderVideoTargetObjectView MoveEffect::getOutputView(Render::RenderVideoTargetObject& context)
{
    // A derived output that places its object its own way may not have that body yet.
    require("getOutputView");
    Render::RenderVideoTargetObjectView view = context.view;
    if (positionGroup != nullptr) {
        const std::size_t count = std::min<std::size_t>(positionGroup->members.size(), 3);
        for (std::size_t i = 0; i < count; ++i) {
            view.position[i] += static_cast<float>(positionGroup->members[i]->getValue(context));
        }
    }
    return view;
}

}  // namespace Effect
