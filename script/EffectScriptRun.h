#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Effect {
class EffectBase;
class EffectItemNumber;
class ScriptMovement;
struct TextScriptResult;
}  // namespace Effect
namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderVideoTargetObject;
struct SectionTime;
}  // namespace Render

namespace Plugin {

// One effect run: an instance of the engine of the effect's script resource gets
// the image, runs the UTF-8 text and hands back its image (replaced or emptied
// by the script). Raises when the run fails; the instance is gone either way.
std::unique_ptr<Media::ResourceBuffer> runEffectScript(Effect::EffectBase& effect,
                                                       Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer> image,
                                                       const std::string& text);

// One scene-change run: the instance holds the earlier picture as its image and the progress.
// Raises when the run fails.
void runSceneChangeScript(Effect::EffectBase& effect, Render::RenderVideoTargetObject& context,
                          std::unique_ptr<Media::ResourceBuffer> before, float progress, const std::string& text);

// The script blocks of a text, run in turn by one instance of the effect's engine
// (the effect's own restricted state when it runs project text): what each gave to
// mes. A failed block fails alone; raises only when no instance can be made.
std::vector<Effect::TextScriptResult> runTextScripts(Effect::EffectBase& effect,
                                                     Render::RenderVideoTargetObject& context,
                                                     const std::vector<std::string>& blocks);

// One movement run: an instance of the movement's engine runs its text for the
// item at the time; the script's first result. Raises when the run fails.
double runMovementScript(const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
                         const Render::SectionTime& time, Render::RenderVideoTargetObject& context);

}  // namespace Plugin
