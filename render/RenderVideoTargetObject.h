#pragma once

#include "platform/math/Matrix.h"
#include "platform/math/Quaternion.h"
#include "render/RenderVideoTargetObjectView.h"
#include "render/SectionTime.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Anchor {
class AnchorList;
}
namespace Edit {
class Object;
class Scene;
}  // namespace Edit
namespace Effect {
class EffectBase;
}
namespace Media {
class RenderBuffer;
class ResourceBuffer;
class VertexList;
}  // namespace Media

namespace Render {

class ResourceCache;
class VideoRenderSectionHost;
struct DeferredObject;

// What an effect's render-thread preparation leaves for its own stage on the
// object thread.
class PreInputBuffer {
public:
    virtual ~PreInputBuffer() = default;
};

// One light of the frame as the shadow pass sees it.
struct LightView {
    // From the camera's eye to the light.
    Platform::Math::Vector4 offset;
    float extent = 1.0f;
    float depth = 1.0f;
};

// The per-object render context: the scene, layer, object and time being
// drawn, the object's chain, where it is drawn and its placement. A copy goes
// with every object task; copies share what the pointers refer to.
class RenderVideoTargetObject {
public:
    using Chain = std::vector<std::shared_ptr<Edit::Object>>;

    struct Rotation {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    struct FrameSampleRange {
        // Of the frame, relative to the object's first frame.
        std::int64_t relative = 0;
        std::int32_t rate = 0;
        std::int64_t position = 0;
        std::int32_t count = 0;
    };

    Edit::Scene* scene = nullptr;
    std::int32_t layer = 0;
    // Where objects are looked up and evaluated.
    std::int32_t frame = 0;
    // The exact time; differs from frame under a time control or in a sub-frame render.
    double time = 0.0;
    // In a sub-frame render past the object's last frame: how far past.
    double timeBeyondFrame = 0.0;
    // Which of the individual objects an input splits its object into is drawn;
    // only the first one collects handles.
    std::int32_t instanceIndex = 0;
    std::int32_t instanceCount = 1;
    // Frames scripts see subtracted from the local frame and the length.
    std::int32_t startOffset = 0;
    bool singleObject = false;
    std::shared_ptr<Edit::Object> object;
    SectionTime sectionTime;
    std::shared_ptr<Chain> chain;
    RenderVideoTargetObjectView view;
    std::shared_ptr<Media::VertexList> vertexList;
    // Only for the edit preview's still frames.
    Anchor::AnchorList* anchors = nullptr;
    ResourceCache* resourceCache = nullptr;
    std::shared_ptr<PreInputBuffer> preInputBuffer;
    // On whose behalf filters run inside another effect.
    RenderVideoTargetObject* parent = nullptr;
    std::shared_ptr<Edit::Object> timeControl;
    std::vector<DeferredObject>* deferredList = nullptr;
    std::int32_t baseFrame = 0;
    // The worker whose object thread runs the chain; none outside a section.
    VideoRenderSectionHost* worker = nullptr;
    // The keys of the sections open around the object on its worker, its own section's among
    // them; one list for all the objects of a section.
    std::shared_ptr<const std::vector<std::int32_t>> openScenes;

    // Outputs that draw 1:1 set it; the chain then makes no output anchor pass.
    bool pixelExact = false;
    // Set before a control's anchor pass and by outputs that change the placement.
    bool placementChanged = false;
    bool noResize = false;
    // Set by a script's focus mode: handles keep the object's size.
    bool fixedSize = false;
    bool splitPicture = false;
    bool handleOption1 = true;
    bool handleOption2 = true;
    bool positionLocked = false;
    bool cameraButtonPending = true;
    // The active camera's finishing already ran in this frame, before a whole-frame control
    // (a scene change, a partial filter) took the frame: its next finishing lights and resolves
    // only what was drawn since, and runs its frame-wide passes no second time.
    bool cameraResumed = false;
    bool clippingButtonPending = true;
    bool extendedColor = false;
    bool targetObjectRender = false;
    // Set while a filter object filters the whole frame: size-changing filters
    // then keep the input's size.
    bool frameBuffer = false;

    // Recomputes sectionTime for the object at frame and time.
    void updateSectionTime();

    // The object followed by the unbroken run of filter objects below it.
    void buildObjectChain(std::uint8_t media);
    // Appends the enclosing group controls that carry filters, innermost first.
    void buildGroupChain();
    // Render thread.
    void preInputVideo();
    // Filters after startAfter (all when null); stops at an empty image.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(std::unique_ptr<Media::ResourceBuffer> image,
                                                       const Effect::EffectBase* startAfter);
    // For effects that filter inside their own processing.
    std::unique_ptr<Media::ResourceBuffer> applyFilterVideo(std::unique_ptr<Media::ResourceBuffer> image,
                                                            const Effect::EffectBase* startAfter,
                                                            RenderVideoTargetObject* parentContext);
    void filterAnchorPass(std::int32_t width, std::int32_t height, const Effect::EffectBase* startAfter);
    void callFilterAnchors(std::uint8_t media, std::int32_t width, std::int32_t height);
    void controlVideo();
    // The output may keep the image or leave it to the caller.
    void outputVideo(Media::RenderBuffer& target, std::unique_ptr<Media::ResourceBuffer>&& image);
    void callOutputAnchors(std::int32_t width, std::int32_t height);
    RenderVideoTargetObjectView getOutputView();
    // The object task on the object thread.
    void runChain();
    void checkExtendedColor();
    FrameSampleRange getFrameSampleRange() const;
    // Whether a render of the whole scene is open around the object: showing that scene here
    // would draw it inside itself.
    bool isInsideScene(std::int32_t sceneId) const;
    // The image of the object drawn last in this frame on the worker; taking it empties
    // the slot, so a second take finds nothing. Object thread only.
    std::unique_ptr<Media::ResourceBuffer> takeBeforeImage();

    // Angles in degrees; rotates about Z first, then Y, then X (row vectors).
    static Platform::Math::Quaternion rotationToQuaternion(float x, float y, float z);
    // Angles that give q back; at Y = ±90 the X angle is 0.
    static Rotation quaternionToRotation(const Platform::Math::Quaternion& q);

    static Platform::Math::Matrix getLocalMatrix(const RenderVideoTargetObjectView& view);
    // A perspective with the eye 1024 in front of the plane z = 0, one unit a
    // pixel there, the vanishing point at the view's position.
    static Platform::Math::Matrix getScreenMatrix(const RenderVideoTargetObjectView& view, float width, float height);
    // The size of the view's target, else the scene's, else 1 × 1.
    std::array<float, 2> getTargetSize(const RenderVideoTargetObjectView& view) const;
    Platform::Math::Matrix getWorldMatrix(const RenderVideoTargetObjectView& view) const;
    Platform::Math::Matrix getViewMatrix(const RenderVideoTargetObjectView& view) const;
    Platform::Math::Matrix getParentViewMatrix(const RenderVideoTargetObjectView& view) const;
    // The light's view and projection for its shadow map.
    Platform::Math::Matrix getCameraViewMatrix(const RenderVideoTargetObjectView& view, const LightView& light) const;

private:
    // Runs body with each chain member as the current object, then restores it.
    template <class Body>
    void forEachMember(Body&& body);
    // The chain's first member as the current object while body runs.
    template <class Body>
    void withFirstMember(Body&& body);
};

// An object waiting for its camera's flush: its context, and the depth key
// the flush gives it.
struct DeferredObject {
    RenderVideoTargetObject context;
    std::shared_ptr<Edit::Object> object;
    float depth = 1e9f;
};

}  // namespace Render
