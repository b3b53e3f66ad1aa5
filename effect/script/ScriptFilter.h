#pragma once

#include "effect/script/ScriptEffectDropFile.h"

namespace Effect {

// The filter of the animation scripts (anm2, anm).
class ScriptFilter final : public ScriptEffectDropFile {
public:
    explicit ScriptFilter(const std::wstring& name);
    explicit ScriptFilter(std::shared_ptr<ScriptResource> shared);
    ~ScriptFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Runs the script over the image; a failed run ends the object's chain for the frame.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
};

}  // namespace Effect
