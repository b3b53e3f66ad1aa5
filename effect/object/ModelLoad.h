#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"

namespace Effect {

// "モデルファイル": a Wavefront model drawn in three dimensions.
class ModelLoad final : public EffectBase {
public:
    ModelLoad();
    ~ModelLoad() override;

    std::wstring getDisplayName() override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    std::shared_ptr<EffectBase> create() override;
    // The timeline's file-drop handler for its files.
    void createResource() override;

    EffectItemFile file{items, L"ファイル", L"", L"ObjFile (*.obj)\0*.obj\0"};
    EffectItemCheck adjustAxes{items, L"座標系を調整", false, true};
};

}  // namespace Effect
