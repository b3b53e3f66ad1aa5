#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace System {
class IniFile;
}

namespace Render {
class RenderVideoTargetObject;
}

namespace Media {

class ImageBuffer;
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
    // The wipe masks cut and blur through the filters' registered instances: the fan cut
    // (start and sweep in degrees, centre offset, edge blur, centred on the start), the line
    // cut (angle, band width, centre offset, edge blur) and the blur that repeats the edge.
    std::function<void(ResourceBuffer& image, float start, float sweep, float centerX, float centerY,
                       std::int32_t blur, bool centered)>
        clipAngle;
    std::function<void(ResourceBuffer& image, float angle, std::int32_t width, float centerX, float centerY,
                       std::int32_t blur)>
        clipLine;
    std::function<std::unique_ptr<ResourceBuffer>(std::unique_ptr<ResourceBuffer>&& image, std::int32_t size)>
        blurMask;
    // The image cache's picture of a file (the wipe images); null when it cannot be loaded.
    std::function<std::shared_ptr<ImageBuffer>(const std::wstring& path)> loadImageFile;
    // The colour of a preset colour's name (the palettes); false when no colour bears it.
    std::function<bool(const std::wstring& name, float color[4])> findPresetColor;
    // The preset of an effect that a reference in a text names, read through the ini-file
    // cache; null when there is none.
    std::function<std::shared_ptr<System::IniFile>(const std::wstring& effectName, const std::wstring& reference)>
        loadPresetFile;
    // An effect made from a preset's section for a text part: null unless it is a filter
    // working on video. Raises when the section names no effect.
    std::function<std::shared_ptr<Effect::EffectBase>(System::IniFile& file, const std::string& section)>
        createPartEffect;
};

MediaHooks& mediaHooks();

}  // namespace Media
