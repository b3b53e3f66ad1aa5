#pragma once

#include <functional>
#include <memory>

namespace Effect {
class EffectBase;
}
namespace Media {
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media
namespace Render {
class RenderVideoTargetObject;
}

namespace Script {

// What scripts reach that is not built yet: the drawing parts of the filter
// object and of the scene-change control, and the file output's job. The
// program fills every entry once (app/); tests put recorders in.
struct ScriptHooks {
    using DrawPiece = std::function<void(Effect::EffectBase& control, Render::RenderVideoTargetObject& context,
                                         Media::RenderBuffer& target, std::unique_ptr<Media::ResourceBuffer>&& image)>;
    // A piece of an object whose first effect is the filter object.
    DrawPiece drawFilterObject;
    // A piece of an object whose first effect is a scene-change script.
    DrawPiece drawSceneChange;
    // Whether a file output is being written.
    std::function<bool()> isOutputRunning;
};

ScriptHooks& scriptHooks();

}  // namespace Script
