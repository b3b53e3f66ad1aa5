#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "画像ループ": repeats the image in columns and rows.
class ImageLoop final : public EffectBase {
public:
    ImageLoop();
    ~ImageLoop() override;

    std::shared_ptr<EffectBase> create() override;
    // One image of the tiles, scrolled by the offset with wrap-around; with "個別オブジェクト"
    // each tile is drawn as an object of its own and the chain ends here.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber columns{items, L"横回数", 1.0, 1.0, 100.0, 1.0};
    EffectItemNumber rows{items, L"縦回数", 1.0, 1.0, 100.0, 1.0};
    EffectItemNumber offsetX{items, L"オフセットX", 0.0, -10000.0, 10000.0, 0.001};
    EffectItemNumber offsetY{items, L"オフセットY", 0.0, -10000.0, 10000.0, 0.001};
    EffectItemCheck separateObjects{items, L"個別オブジェクト", false, true};
};

}  // namespace Effect
