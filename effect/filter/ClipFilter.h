#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "クリッピング": cuts the four edges off the image; each edge has a handle.
class ClipFilter final : public EffectBase {
public:
    ClipFilter();
    ~ClipFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // A frame buffer keeps its size: the margins are cleared to the scene's background instead.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // One handle per edge of the focused object's image of width x height.
    void anchorPass(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height) override;
    // A drag of an edge's handle moves that margin with the mouse.
    bool anchorEvent(Anchor::AnchorItemParam& record, std::int32_t flags) override;

    // The handles' flags.
    static constexpr std::uint32_t leftHandle = 0x20;
    static constexpr std::uint32_t rightHandle = 0x40;
    static constexpr std::uint32_t topHandle = 0x80;
    static constexpr std::uint32_t bottomHandle = 0x100;

    EffectItemNumber top{items, L"上", 0.0, 0.0, 4000.0, 1.0};
    EffectItemNumber bottom{items, L"下", 0.0, 0.0, 4000.0, 1.0};
    EffectItemNumber left{items, L"左", 0.0, 0.0, 4000.0, 1.0};
    EffectItemNumber right{items, L"右", 0.0, 0.0, 4000.0, 1.0};
    EffectItemCheck moveCenter{items, L"中心の位置を変更", false, true};
};

}  // namespace Effect
