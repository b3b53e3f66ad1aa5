#pragma once

#include <functional>

namespace Effect {
class EffectBase;
}
namespace Media {
class ResourceBuffer;
class VertexList;
}  // namespace Media
namespace Render {
struct RenderVideoTargetObjectView;
}

namespace Plugin {

// The drawing parts a script's draws go to when its object is a filter object
// or a scene change: not built yet, so each is a hook; an empty one raises
// "not built." naming the part.
struct ScriptDrawHooks {
    using Draw = std::function<void(Effect::EffectBase& owner, const Render::RenderVideoTargetObjectView& view,
                                    Media::ResourceBuffer& target, Media::ResourceBuffer& source,
                                    Media::VertexList* list)>;
    Draw filterObject;
    Draw sceneChange;
};

ScriptDrawHooks& scriptDrawHooks();

}  // namespace Plugin
