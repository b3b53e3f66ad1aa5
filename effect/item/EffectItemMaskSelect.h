#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/item/EffectItem.h"

namespace Edit {
class Scene;
}
namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderVideoTargetObject;
}
namespace System {
class SelectList;
}

namespace Effect {

class EffectItemCheck;

// The mask source of the mask, displacement and partial filters (code 17): a
// figure drawn at the size the filter asks for, a scene, an image file, or a
// named buffer of the render request ("*" + name). A chosen scene wins over a
// figure; the path counts only while both numbers are -1.
class EffectItemMaskSelect : public EffectItem {
public:
    // Figure 1 ("円") until something else is chosen.
    EffectItemMaskSelect(std::vector<EffectItem*>& owner, const std::wstring& name, EffectItemCheck* fitCheck = nullptr);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    // The path, the figure's name (an unlisted figure raises "invalid map<K, T> key")
    // or the scene's name; UTF-8.
    std::string toString() const override;
    // A figure name, then a scene name, then a text with a "." or a leading "*";
    // anything else changes nothing.
    void fromString(const std::string& text) override;
    const std::wstring* getFilePath() const override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;
    // An empty path changes nothing.
    void setFilePath(const std::wstring& path) override;
    // The scene when the project has it; else the first figure.
    void setScene(std::int32_t id);

    // The mask for the context's time at width x height; null when there is none.
    std::unique_ptr<Media::ResourceBuffer> getImage(const Render::RenderVideoTargetObject& context,
                                                    std::uint32_t width, std::uint32_t height);
    // Queues the image or scene frame in the caches (pre-input pass).
    void requestPreload(const Render::RenderVideoTargetObject& context);

    // The reference-scene answers of the effects that show this item's mask: whether it shows
    // scene, its scene (-1 for none), and the time of the scene's frame, stretched over the
    // object's length in seconds (time on entry) while the fit check is on.
    bool showsScene(const Edit::Scene& scene) const;
    std::int32_t sceneIndex() const;
    bool referenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& time) const;
    // The dropped files an image-mask effect takes: the first one, of an image type.
    static bool acceptsImage(const std::vector<std::wstring>& paths);

    // The figure names.
    const System::SelectList* figures;
    std::int32_t figureIndex = 1;
    std::int32_t sceneId = -1;
    std::wstring path;
    // When that check is on, a scene is stretched over the object's length.
    EffectItemCheck* fitCheck;

private:
    explicit EffectItemMaskSelect(const EffectItemMaskSelect& source);
    // The scene's time in seconds for the context.
    double sceneTime(const Render::RenderVideoTargetObject& context) const;
};

}  // namespace Effect
