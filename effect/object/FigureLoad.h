#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemFigureSelect.h"
#include "effect/item/EffectItemNumber.h"

#include <utility>

namespace Effect {

// "図形": a figure of the figure list or an SVG file.
class FigureLoad final : public EffectBase {
public:
    FigureLoad();
    ~FigureLoad() override;

    // The figure of the list, or the SVG file, at the size and aspect of the context's time.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    std::wstring getDisplayName() override;
    // Kind 2: a dropped SVG file becomes the figure. Kind 1 with a file chosen: a file
    // that does not load goes back to the list's entry 1 and the footer says so.
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    std::shared_ptr<EffectBase> create() override;
    // The timeline's file-drop handler for its files.
    void createResource() override;

    // Width and height of a size s and an aspect r: the positive aspect narrows, the negative flattens.
    static std::pair<double, double> figureSize(double s, double r);

    EffectItemFigureSelect figure{items, L"図形の種類", nullptr};
    EffectItemNumber size{items, L"サイズ", 100.0, 0.0, 4000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemNumber lineWidth{items, L"ライン幅", 4000.0, 0.0, 4000.0, 1.0};
    EffectItemColor color{items, L"色", 0xff, 0xff, 0xff};
    EffectItemCheck rounded{items, L"角を丸くする", false, true};
};

}  // namespace Effect
