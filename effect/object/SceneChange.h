#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/OutputShaderEffect.h"
#include "media/PixelShader.h"

namespace Effect {

// "シーンチェンジ": turns what the layers above showed before the object began into what they show now.
class SceneChange final : public EffectBase, public OutputShaderEffect {
public:
    SceneChange();
    ~SceneChange() override;

    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    void controlVideo(Render::RenderVideoTargetObject& context) override;
    bool onEffectEvent(EffectEvent& event) override;
    void updateItemVisibility() override;
    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;

    // The slice, offset and random-line shaders with their 16 constant bytes.
    struct CommonResource {
        CommonResource();
        ~CommonResource();
        Media::PixelShader slice;
        Media::PixelShader offset;
        Media::PixelShader randomLine;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
    };

    // What one transition works on; before and frame are the call's.
    struct SceneChangeParams {
        SceneChange* effect = nullptr;
        CommonResource* shaders = nullptr;
        Media::ResourceBuffer* before = nullptr;
        Media::RenderBuffer* frame = nullptr;
        float progress = 0.0f;
        std::int32_t angle = 0;
        std::int32_t divisions = 0;
        std::int32_t blur = 0;
        bool vertical = false;
        bool reverse = false;
        bool keepAspect = false;
    };

    // One built-in transition: its name, what draws it and which parameter rows it shows
    // (bit 0 "反転", 1 "角度", 2 "分割数", 3 "ぼかし", 4 "縦横比固定", 5 "縦方向").
    struct SceneChangeDefine {
        const wchar_t* name;
        void (*function)(const SceneChangeParams& params, const SceneChangeDefine& define);
        std::uint32_t rowFlags;
    };
    static const std::vector<SceneChangeDefine>& getSceneChangeDefines();
    // "シーンチェンジ": the built-in transitions, values 0 to 12, then the
    // transition list's wipes and images from 13; built once.
    static std::shared_ptr<EffectItemSelect::SharedList> getTransitionList();

    // Draws transition value (the "種類" value) of the parameters into their frame.
    static void runTransition(std::int32_t value, const SceneChangeParams& params);

    // Shared with the script scene changes: the earlier picture is asked for on the render
    // thread, and found (or warned about under place) on the object thread.
    static void requestBeforeFrame(Render::RenderVideoTargetObject& context);
    static Media::RenderBuffer* findBeforeFrame(Render::RenderVideoTargetObject& context, const char* place);
    // (time - first) / d, d = last - first, or 1 below 2; within 0 to 1.
    static float progressOf(double time, std::int32_t first, std::int32_t last);
    // The offset of the slide at x for a width x height frame and the angle in degrees.
    static std::array<std::int32_t, 2> slideOffset(std::int32_t width, std::int32_t height, std::int32_t angle,
                                                   float x);

    EffectItemSelect type{items, L"種類", 0, getTransitionList()};
    EffectItemNumber angle{items, L"角度", 0.0, 0.0, 360.0, 1.0};
    EffectItemNumber divisions{items, L"分割数", 5.0, 2.0, 1000.0, 1.0};
    EffectItemNumber blur{items, L"ぼかし", 2.0, 0.0, 100.0, 1.0};
    EffectItemCheck vertical{items, L"縦方向", false, true};
    EffectItemCheck reverse{items, L"反転", false, true};
    EffectItemCheck keepAspect{items, L"縦横比固定", true, true};

    const std::shared_ptr<CommonResource>& resource() const { return common; }

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
