#include "effect/object/MoveRotateEffect.h"

#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "effect/object/ObjectEventEdit.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

void MoveRotateEffect::faceFront(const std::shared_ptr<Edit::Object>& object,
                                 const std::shared_ptr<MoveRotateEffect>& effect, std::int32_t section)
{
    if (!object || !effect || rotationGroup == nullptr || rotationGroup->members.size() < 3) {
        return;
    }
    const auto& offsets = object->frame.sectionOffsets;
    if (!rotationGroup->isEditableAtPoint(section, offsets.size())) {
        return;
    }
    bool used = false;
    for (const EffectItemNumber* member : rotationGroup->members) {
        const std::int32_t point =
            section == EffectItemNumber::allSectionsIndex ? 0 : member->sectionPoint(offsets, section);
        used = used || (point >= 0 && member->movement != nullptr && member->movement->isPointUsed(*member, point));
    }
    if (!used) {
        return;
    }
    const auto angles = Render::RenderVideoTargetObject::quaternionToRotation(
        {faceQuaternion[0], faceQuaternion[1], faceQuaternion[2], faceQuaternion[3]});
    ObjectEventEdit::editEffect(effect, [&] {
        rotationGroup->members[0]->setValueAtSection(*object, section, angles.x);
        rotationGroup->members[1]->setValueAtSection(*object, section, angles.y);
        rotationGroup->members[2]->setValueAtSection(*object, section, angles.z);
    });
}

}  // namespace Effect
