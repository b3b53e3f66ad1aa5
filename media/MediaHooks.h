#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Render {
class RenderVideoTargetObject;
}

namespace Media {

class ResourceBuffer;

// Everything media calls above itself. The program fills every entry once,
// before start-up (app/); left empty, the text is only logged.
struct MediaHooks {
    // The warning box (the dialogs).
    std::function<void(const std::wstring& text, const std::wstring& caption)> showWarningBox;
    // Whether the input service has a video reader for a lower-case extension;
    // empty answers no.
    std::function<bool(const std::wstring& extension)> hasVideoExtension;
    // A text part's image through the object's video filters, then the part's own effects (the render
    // section); left empty, the image is kept as it is.
    std::function<std::unique_ptr<ResourceBuffer>(Render::RenderVideoTargetObject& object,
                                                  const std::vector<std::shared_ptr<Effect::EffectBase>>& effects,
                                                  std::unique_ptr<ResourceBuffer> image,
                                                  Render::RenderVideoTargetObject* parent)>
        applyTextPartEffects;
};

MediaHooks& mediaHooks();

}  // namespace Media
