#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/OutputShaderEffect.h"

namespace Effect {

// "シーンチェンジ": turns what the layers above showed before the object began into what they show now.
class SceneChange final : public EffectBase, public OutputShaderEffect {
public:
    SceneChange();
    ~SceneChange() override;

    void updateItemVisibility() override;
    std::shared_ptr<EffectBase> create() override;

    // One built-in transition: its name and which parameter rows it shows
    // (bit 0 "反転", 1 "角度", 2 "分割数", 3 "ぼかし", 4 "縦横比固定", 5 "縦方向").
    struct SceneChangeDefine {
        const wchar_t* name;
        std::uint32_t rowFlags;
    };
    static const std::vector<SceneChangeDefine>& getSceneChangeDefines();
    // "シーンチェンジ": the built-in transitions, values 0 to 12, then the
    // transition list's wipes and images from 13; built once.
    static std::shared_ptr<EffectItemSelect::SharedList> getTransitionList();

    EffectItemSelect type{items, L"種類", 0, getTransitionList()};
    EffectItemNumber angle{items, L"角度", 0.0, 0.0, 360.0, 1.0};
    EffectItemNumber divisions{items, L"分割数", 5.0, 2.0, 1000.0, 1.0};
    EffectItemNumber blur{items, L"ぼかし", 2.0, 0.0, 100.0, 1.0};
    EffectItemCheck vertical{items, L"縦方向", false, true};
    EffectItemCheck reverse{items, L"反転", false, true};
    EffectItemCheck keepAspect{items, L"縦横比固定", true, true};
};

}  // namespace Effect
