#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "script/ScriptRandom.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect
namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderVideoTargetObject;
}

// What the global and core obj functions read of the run they serve (the
// current script instance), in one place.
namespace Script {

// The source name of the script's log lines.
std::wstring scriptName();
// The script's folder, the base of its relative paths.
std::wstring scriptFolder();
// The render context; every run has one.
Render::RenderVideoTargetObject& renderContext();
// Raise "not effect script." in movement runs.
Render::RenderVideoTargetObject& renderTarget();
Effect::EffectBase& runningEffect();
// An item of the running effect's script item map, or null.
Effect::EffectItem* findScriptItem(const std::string& key);
// How far the context's frame position is through its object, 0 at its first frame.
double objectProgress();
// Where rand and rand1 draw from in this run (the pointers point into `storage`).
struct RandomSourceStorage {
    std::int32_t subObject = 0;
    std::int32_t itemSeed = 0;
};
Plugin::ScriptRandom::Source randomSource(RandomSourceStorage& storage);
// Milliseconds since the script body started.
double scriptTime();
void appendMessage(const std::wstring& text);
std::unique_ptr<Media::ResourceBuffer>& runImage();
// The script drew the object itself; the output stage leaves it.
void setDrawn();
void loadObjectVariables();
void storeObjectVariables();

}  // namespace Script
