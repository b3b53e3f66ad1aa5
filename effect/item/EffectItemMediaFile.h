#pragma once

#include "effect/item/EffectItem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Media {
class ResourceBuffer;
}
namespace Edit {
class Scene;
}
namespace Render {
class RenderVideoTargetObject;
}

namespace Effect {

// A 32-bit count that render workers fill while others read it under the shared
// lock; every writer computes the same value, so relaxed order is enough.
class RelaxedCount {
public:
    RelaxedCount(std::int32_t initial = 0) : value(initial) {}
    RelaxedCount(const RelaxedCount& other) : value(other) {}
    RelaxedCount& operator=(const RelaxedCount& other) { return *this = static_cast<std::int32_t>(other); }
    RelaxedCount& operator=(std::int32_t next)
    {
        value.store(next, std::memory_order_relaxed);
        return *this;
    }
    operator std::int32_t() const { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> value;
};

// The image source of the frame line, border and image composite filters
// (code 22): a still image or a movie file, a named buffer of the render
// request ("*" + name) or a scene of the project. The filters fetch the image
// of the current frame through the media caches.
class EffectItemMediaFile : public EffectItem {
public:
    EffectItemMediaFile(std::vector<EffectItem*>& owner, const std::wstring& name);

    void assign(const EffectItem& other) override;
    // Scene and path; the frame count is not compared.
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    // The path, else the chosen scene's name, else empty; UTF-8.
    std::string toString() const override;
    // A scene's name chooses the scene; a text with a "." or a leading "*" the
    // path (expanded); anything else changes nothing.
    void fromString(const std::string& text) override;
    const std::wstring* getFilePath() const override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;
    // Also an empty path: the source is cleared.
    void setFilePath(const std::wstring& path) override;
    // The scene of that id when the project has it, else none.
    void setScene(std::int32_t id);
    // The row's file picker (the input service's image then movie filter); false when cancelled.
    bool chooseFile();

    // The image for the context's time, taken modulo the source's length when
    // the loop flag is set; empty when nothing is chosen or nothing was found.
    std::shared_ptr<Media::ResourceBuffer> getImage(const Render::RenderVideoTargetObject& context, bool loop);
    // Queues the same image in the caches (pre-input pass).
    void requestPreload(const Render::RenderVideoTargetObject& context, bool loop);

    // The reference-scene answers of the filters that take this source.
    bool usesScene(const Edit::Scene& scene) const;
    std::int32_t sceneIndex() const { return sceneId >= 0 ? sceneId : -1; }
    // Whether the first dropped path matches the file picker's filter.
    bool acceptsDrop(const std::vector<std::wstring>& paths) const;
    // A referenced scene runs at its own rate: frame is in its frames.
    static bool sceneTimeOf(const Edit::Scene& scene, std::int32_t frame, double& time);

    // The file picker's filter.
    std::wstring filter;
    std::wstring path;
    std::int32_t sceneId = -1;
    // 0 while unknown: 1 for a named buffer, the video frame count of a file,
    // the last frame index of a scene.
    RelaxedCount frameCount = 0;

private:
    explicit EffectItemMediaFile(const EffectItemMediaFile& source);
    void refreshFrameCount();
    // The time in seconds of the source to show.
    double sourceTime(const Render::RenderVideoTargetObject& context, bool loop) const;
    std::wstring sceneName() const;
};

}  // namespace Effect
