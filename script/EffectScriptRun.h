#pragma once

#include <memory>
#include <string>

namespace Effect {
class EffectBase;
}
namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderVideoTargetObject;
}

namespace Plugin {

// One effect run: an instance of the engine of the effect's script resource gets
// the image, runs the UTF-8 text and hands back its image (replaced or emptied
// by the script). Raises when the run fails; the instance is gone either way.
std::unique_ptr<Media::ResourceBuffer> runEffectScript(Effect::EffectBase& effect,
                                                       Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer> image,
                                                       const std::string& text);

}  // namespace Plugin
