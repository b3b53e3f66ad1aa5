#pragma once

#include "core/SelectList.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/MoveXYAnchorEffect.h"

#include <string>
#include <vector>

namespace Effect {

// "画像合成": composites an image, movie or scene with the object, placed with a handle.
class ImageComposite final : public MoveXYAnchorEffect {
public:
    ImageComposite();
    ~ImageComposite() override;

    std::shared_ptr<EffectBase> create() override;

    static const System::SelectList& compositeModeList();

    EffectItemNumber x{items, L"X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber y{items, L"Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber scale{items, L"拡大率", 100.0, 0.0, 800.0, 0.01};
    EffectItemSelect mode{items, L"合成モード", 2, compositeModeList()};
    EffectItemMediaFile image{items, L"画像"};
    EffectItemCheck loopImage{items, L"ループ画像", true, true};
    EffectItemCheck loopPlayback{items, L"ループ再生", true, true};
};

}  // namespace Effect
