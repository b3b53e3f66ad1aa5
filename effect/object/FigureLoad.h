#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemFigureSelect.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "図形": a figure of the figure list or an SVG file.
class FigureLoad final : public EffectBase {
public:
    FigureLoad();
    ~FigureLoad() override;

    std::wstring getDisplayName() override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    std::shared_ptr<EffectBase> create() override;
    // The timeline's file-drop handler for its files.
    void createResource() override;

    EffectItemFigureSelect figure{items, L"図形の種類", nullptr};
    EffectItemNumber size{items, L"サイズ", 100.0, 0.0, 4000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemNumber lineWidth{items, L"ライン幅", 4000.0, 0.0, 4000.0, 1.0};
    EffectItemColor color{items, L"色", 0xff, 0xff, 0xff};
    EffectItemCheck rounded{items, L"角を丸くする", false, true};
};

}  // namespace Effect
