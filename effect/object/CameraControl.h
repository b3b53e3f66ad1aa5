#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "effect/item/EffectItemLayerObject.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/CameraState.h"
#include "effect/object/MoveEffect.h"
#include "effect/object/OutputShaderEffect.h"
#include "media/PixelShader.h"
#include "media/VertexRecord.h"
#include "render/RenderVideoTargetObjectControls.h"

namespace Effect {

// "カメラ制御": shows the layers below it as a 3D scene through a perspective camera.
class CameraControl final : public MoveEffect, public OutputShaderEffect, public Render::CameraTransform {
public:
    using Ray = std::array<float, 3>;

    CameraControl();
    ~CameraControl() override;

    // Called when the section meets the camera (set-up: record, matrix, lights) and again after
    // the objects below it were drawn (finishing passes); the context's camera tells which.
    void controlVideo(Render::RenderVideoTargetObject& context) override;
    EffectItemLayerRange& getLayerRange() override;
    std::shared_ptr<EffectBase> create() override;
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
    // Runs after the finishing phase: the camera's handles, in free view the moved object's,
    // then the camera effects' passes.
    void anchorPass(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height) override;
    // The camera handle (kind 15) at the target and the free-view button of the frame's first camera.
    void createCameraAnchors(Render::RenderVideoTargetObject& context);

    // The guide pixel shader and its colour, loaded once for the class.
    struct CommonResource {
        CommonResource();
        Media::PixelShader guide;
        std::shared_ptr<Platform::Gpu::Buffer> color;
    };
    void createResource() override;
    void shareResource(EffectBase& prototype) override;

    Platform::Math::Matrix getViewProjectionMatrix(const Render::RenderVideoTargetObject& context) override;
    Platform::Math::Vector4 getEye(const Render::RenderVideoTargetObject& context) override;
    Platform::Math::Vector4 getDirection(const Render::RenderVideoTargetObject& context) override;
    float getTilt(const Render::RenderVideoTargetObject& context) override;
    void setMarker(const Render::RenderVideoTargetObject& context, const Platform::Math::Vector4& point) override;

    // The target at the context's time: relative to the camera when "目標レイヤー" names the
    // camera's own layer with its fixed movement, else the named layer's object plus the offsets.
    Platform::Math::Vector4 getTargetPosition(const Render::RenderVideoTargetObject& context);

    // The object on "焦点レイヤー", else the record's target.
    Platform::Math::Vector4 focusPoint(const Render::RenderVideoTargetObject& context);

    // The id of the preview button that switches the free view.
    static constexpr std::int32_t freeViewButton = 200000001;
    static constexpr std::uint32_t cameraHandle = 0x40000000;

    // The camera control whose range the context draws in, if any.
    static CameraControl* of(const Render::RenderVideoTargetObject& context);

    // "視野角" in degrees (0: the default 1024) for a frame of this height.
    static float focalLength(double viewAngle, float height);
    static Platform::Math::Matrix lookToMatrix(const Platform::Math::Vector4& eye,
                                               const Platform::Math::Vector4& direction,
                                               const Platform::Math::Vector4& up);
    // The view matrix and the tilt about the view axis, without the projection.
    static Platform::Math::Matrix getViewRollMatrix(const CameraState& record);
    // View × tilt × projection for a W × H frame; a target on the eye looks along +z.
    static Platform::Math::Matrix cameraMatrix(const CameraState& record, float width, float height);
    // The rays from the frame's corners to the eye, top-left, top-right, bottom-right, bottom-left.
    static std::array<Ray, 4> getCornerRays(float width, float height, const CameraState& record);
    // The frame's corners on the focal plane in the world, in the same order.
    static std::array<Platform::Math::Vector4, 4> frustumCorners(float width, float height,
                                                                 const CameraState& record);

    // One guide line of the edit preview: ends in the world, straight colour, half its width in pixels.
    struct GuideLine {
        Platform::Math::Vector4 a;
        Platform::Math::Vector4 b;
        std::array<float, 4> color;
        float width = 1.0f;
    };
    // The lines the guides of the context's frame draw, in order: the ground grid, the axes through
    // the marker (the own target while the camera is the focused object, which sets it), and in free
    // view the camera's own frustum. None outside the edit preview.
    std::vector<GuideLine> guideLines(const Render::RenderVideoTargetObject& context);
    // The frustum's faces from the eye for the vertex-colour shaders: a list of four triangles.
    static std::array<Media::XYZ_COL, 12> frustumTriangles(float width, float height, const CameraState& record);
    // The strip the guide shader draws for a line through matrix (already divided by w; texture
    // coordinates along, across, 1, 1): cut at the near plane, none when both ends lie behind it.
    static std::optional<std::array<Media::XYZ_UV, 4>> guideLineStrip(const Platform::Math::Vector4& a,
                                                                      const Platform::Math::Vector4& b,
                                                                      const Platform::Math::Matrix& matrix,
                                                                      const std::array<float, 2>& half, float width);

    EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber y{items, L"Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber z{items, L"Z", -1024.0, -100000.0, 100000.0, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
    EffectItemNumber targetX{items, L"目標X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber targetY{items, L"目標Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber targetZ{items, L"目標Z", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumberGroup target{items, L"Group2", {&targetX, &targetY, &targetZ}};
    // Layer numbers from 1; 0 chooses no layer.
    EffectItemLayerObject targetLayer{items, L"目標レイヤー", 0.0, 0.0, 1000.0, 1.0};
    EffectItemLayerObject focusLayer{items, L"焦点レイヤー", 0.0, 0.0, 1000.0, 1.0};
    EffectItemNumber tilt{items, L"傾き", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber depthOfField{items, L"深度ぼけ", 0.0, 0.0, 20.0, 0.01};
    // 0 is the default angle of the focal length 1024.
    EffectItemNumber viewAngle{items, L"視野角", 0.0, 0.0, 120.0, 0.01};
    // 0 means every following layer.
    EffectItemLayerRange layerRange{items, L"対象レイヤー数", 0, 0, 1000, true};

    // What a set-up phase leaves for the objects, passes and camera effects of its render.
    struct FrameState {
        // The camera's own, after its scripts.
        CameraState record;
        // What the frame is seen through: the scene's free view or the own record.
        CameraState view;
        bool freeView = false;
        // The guides' axes cross here when its fourth component is above 0.
        Platform::Math::Vector4 marker;
        Platform::Math::Matrix matrix;
        // Target minus eye.
        Platform::Math::Vector4 direction{0.0f, 0.0f, 1024.0f, 0.0f};
        // Radians.
        float tilt = 0.0f;
    };
    // The camera record of the context's render; camera scripts change it during the set-up.
    CameraState& recordFor(const Render::RenderVideoTargetObject& context);
    // A copy, taken under the lock.
    FrameState stateFor(const Render::RenderVideoTargetObject& context);

private:
    void setUp(Render::RenderVideoTargetObject& context);
    void finish(Render::RenderVideoTargetObject& context);
    FrameState& entryFor(const void* section);
    // Edit preview only; leaves no target bound.
    void drawGuides(Render::RenderVideoTargetObject& context);
    // With the guide pipeline bound and the line's colour uploaded.
    void drawGuideLine(const Platform::Math::Vector4& a, const Platform::Math::Vector4& b,
                       const Platform::Math::Matrix& matrix, const std::array<float, 2>& half, float width);

    std::shared_ptr<CommonResource> common;

    // Per render section (its deferred list), newest last: a render of the scene at another time
    // inside a frame (a scene change's earlier picture) runs this camera's set-up in the middle
    // of the frame's own.
    std::mutex framesMutex;
    std::vector<std::pair<const void*, FrameState>> frames;
};

}  // namespace Effect
