#include "effect/object/MoveRotateEffect.h"

namespace Effect {

void MoveRotateEffect::faceFront(const std::shared_ptr<Edit::Object>&, const std::shared_ptr<MoveRotateEffect>&,
                                 std::int32_t)
{
}

}  // namespace Effect
