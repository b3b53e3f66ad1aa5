#pragma once

#include <cstdint>

namespace Edit {
class Object;
}  // namespace Edit
namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Render {

// How the video and audio sections read an object's effects.

bool named(const Effect::EffectBase& effect, const wchar_t* name);
Effect::EffectBase& firstEffect(const Edit::Object& object);
bool isVideo(std::uint8_t media);
bool isAudio(std::uint8_t media);
// Whether the object takes part in a section of the media the predicate picks:
// disabled objects and objects of the other media take none; a filter object
// takes part while any of its effects is on.
bool takesPart(const Edit::Object& object, bool (*carries)(std::uint8_t media));
// Whether the object's output effect mixes sound: one that only draws (a movie ending in
// "標準描画") gives the audio section nothing to read.
bool mixesSound(const Edit::Object& object);
// The last layer a control object reaches (its range, 0 meaning every layer).
std::int32_t rangeEnd(const Edit::Object& object);
// rangeEnd for control objects, the object's own layer for the rest.
std::int32_t ownRangeEnd(const Edit::Object& object);

}  // namespace Render
