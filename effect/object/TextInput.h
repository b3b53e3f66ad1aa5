#pragma once

#include "effect/ScriptEffect.h"

namespace Effect {

// "テキスト": the input of text objects. Its items need the font, colour,
// choice-button and text item kinds, which are not built yet; they come with them.
class TextInput final : public ScriptEffect {
public:
    TextInput();
    ~TextInput() override;

    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    void updateItemVisibility() override;
    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
