#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Edit {
class LayerObjectManager;
class Object;
}  // namespace Edit

namespace Effect {

class EffectBase;
struct EffectEvent;

// What the inputs' events change besides their own items: undo records, the
// object's length and the panels told about it.
namespace ObjectEventEdit {

// The object's shared owner in its scene, for undo records; empty when it is not filed.
std::shared_ptr<Edit::Object> sharedObject(const EffectEvent& event);
// Opens the event's undo group and records the effect, or the object: its frame range,
// section points and effects.
void pushEffectRecord(const EffectEvent& event);
void pushObjectRecord(const EffectEvent& event);
// (rate, scale) of the event's scene, else the current one, else 30/1.
std::pair<std::int32_t, std::int32_t> sceneRate(const EffectEvent& event);
Edit::LayerObjectManager* layersOf(const EffectEvent& event);
// The item values, the time panel and the object changed.
void markChanged(const EffectEvent& event);
// A change of the effect's values from a menu of its block: playback stops, and the
// change runs in an edit of the current scene with one effect undo record.
void editEffect(const std::shared_ptr<EffectBase>& effect, const std::function<void()>& change);

}  // namespace ObjectEventEdit

}  // namespace Effect
