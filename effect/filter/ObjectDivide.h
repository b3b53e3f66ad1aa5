#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "オブジェクト分割": draws the image as separate pieces.
class ObjectDivide final : public EffectBase {
public:
    ObjectDivide();
    ~ObjectDivide() override;

    std::shared_ptr<EffectBase> create() override;
    // Each piece runs the filters after this one and the output as an object of its own; the
    // chain ends here. A piece of no pixels is skipped, its object index counted.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // The object split into `count` individual objects: the context's object index and count
    // are multiplied by it, wrapping as 32-bit counts do.
    static void numberPieces(Render::RenderVideoTargetObject& context, std::int32_t count);
    // One piece moved by (dx, dy) through the filters after `self` and the output, with a copy of
    // the context; the context's object index then counts it.
    static void drawPiece(Render::RenderVideoTargetObject& context, const EffectBase& self,
                          std::unique_ptr<Media::ResourceBuffer> piece, float dx, float dy);
    // After the pieces: the object shows as separate pieces of a whole of width x height.
    static void endPieces(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height);

    EffectItemNumber columns{items, L"横分割数", 10.0, 1.0, 100.0, 1.0};
    EffectItemNumber rows{items, L"縦分割数", 10.0, 1.0, 100.0, 1.0};
};

}  // namespace Effect
