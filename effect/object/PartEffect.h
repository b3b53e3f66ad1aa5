#pragma once

#include <array>
#include <cstdint>

#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "media/PixelShader.h"

namespace Effect {

// "部分フィルタ": runs the filters after it over the frame, inside or outside a placed mask.
class PartEffect final : public MoveXYAnchorEffect {
public:
    PartEffect();
    ~PartEffect() override;

    // The mask pass's constants (32 bytes, `constant0` of partFilterMaskShader).
    struct Constant {
        std::int32_t offset[2];
        float origin[2];
        float inverseSize[2];
        float sine;
        float cosine;
    };
    struct CommonResource {
        CommonResource();
        ~CommonResource();
        Media::PixelShader mask;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
    };

    // Frame pixel p shows pixel p + offset of the filtered picture: its centre offset
    // (centreX, centreY) and its position after the filters (x, y) say where it lies.
    static std::array<std::int32_t, 2> placement(std::uint32_t filteredWidth, std::uint32_t filteredHeight,
                                                 std::uint32_t frameWidth, std::uint32_t frameHeight, float centreX,
                                                 float centreY, float x, float y);
    // The mask's size on the frame: the image of size x size scaled by size over its longer side
    // before the blur (which widens it), then narrowed by the aspect (-1 < aspect < 1).
    static std::array<double, 2> maskSize(std::uint32_t width, std::uint32_t height, std::uint32_t blurredWidth,
                                          std::uint32_t blurredHeight, std::int32_t size, double aspect);
    // For the mask (X, Y from the frame centre) of the given size, turned by degrees.
    static Constant constants(const std::array<std::int32_t, 2>& offset, std::uint32_t frameWidth,
                              std::uint32_t frameHeight, double x, double y, const std::array<double, 2>& size,
                              double degrees);

    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    void controlVideo(Render::RenderVideoTargetObject& context) override;
    // The object's own placement, neither moved, turned nor scaled.
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    // Only while a mask is chosen: the mask's frame and centre now, and for the focused object
    // while the mask moves, at every section point with the path.
    void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height) override;
    void setCurrentAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags) override;
    void setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags) override;
    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;

    EffectItemNumber x{items, L"X", 0.0, -5000.0, 5000.0, 1.0};
    EffectItemNumber y{items, L"Y", 0.0, -5000.0, 5000.0, 1.0};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber angle{items, L"回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber size{items, L"サイズ", 100.0, 0.0, 4000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemNumber blur{items, L"ぼかし", 0.0, 0.0, 1000.0, 1.0};
    EffectItemMaskSelect mask{items, L"マスクの種類", &fitScene};
    EffectItemCheck fitScene{items, L"シーンの長さを合わせる", false, true};
    EffectItemCheck invert{items, L"マスクの反転", false, true};

    // The mask's size in pixels as last drawn, for its handle.
    std::int32_t maskWidth = 0;
    std::int32_t maskHeight = 0;

private:
    // The mask's last drawn rectangle and its centre, with the view moved to the mask's centre
    // at (x, y) and turned by "回転" at the context's time.
    void addMaskAnchors(Render::RenderVideoTargetObject& context, std::int32_t index,
                        const Platform::Math::Vector4& centre, std::uint32_t flags);
    // F over the whole frame, or through the mask when there is one.
    void drawFiltered(Media::RenderBuffer& frame, Media::ResourceBuffer& filtered, const Constant& constant,
                      Media::ResourceBuffer* maskImage);

    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
