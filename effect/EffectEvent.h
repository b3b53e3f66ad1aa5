#pragma once

#include <cstdint>
#include <memory>

namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit

namespace Effect {

class EffectBase;

// What an edit, drop, split, drag, plug-in or property row tells an effect.
struct EffectEvent {
    // 1 item written by a row, 2 file dropped, 3 object split, 4 start dragged,
    // 5 end dragged, 6 audio separated, 7 item written by a plug-in, 100 hover.
    std::int32_t kind = 0;
    Edit::UpdateSection* scope = nullptr;
    Edit::Object* object = nullptr;
    std::shared_ptr<EffectBase> effect;
    // An item, a path, an object or an integer, by kind.
    union Argument {
        void* pointer;
        std::int32_t integer;
    } argument{nullptr};
};

}  // namespace Effect
