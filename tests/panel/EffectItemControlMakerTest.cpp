#include "panel/property/EffectItemControlMaker.h"

#include "core/ScopedHooks.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemScene.h"
#include "panel/property/EffectItemCheckControl.h"
#include "panel/property/EffectItemFileControl.h"
#include "panel/property/EffectItemIntegerControl.h"
#include "panel/property/EffectItemLayerRangeControl.h"
#include "panel/property/EffectItemNumberControl.h"
#include "panel/property/EffectItemSceneControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Sample : public Effect::EffectBase {
public:
    Sample() : EffectBase(L"サンプル", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<Sample>(); }

    Effect::EffectItemCheck check{items, L"反転", false, true};
    Effect::EffectItemFile file{items, L"ファイル", L"", L"AllFile (*.*)"};
    Effect::EffectItemInteger integer{items, L"整数", 1, 0, 10, true};
    Effect::EffectItemLayerRange layers{items, L"対象レイヤー数", 0, 0, 1000, true};
    Effect::EffectItemScene scene{items, L"シーン", 0, 0, 1000};
    Effect::EffectItemNumber number{items, L"X", 0.0, -100.0, 100.0, 0.1};
};

template <class Row>
void expectRow(const std::shared_ptr<Component::EffectItemBaseControl>& row, Component::EffectSetting& block,
               Effect::EffectBase& effect, Effect::EffectItem& item)
{
    ASSERT_NE(dynamic_cast<Row*>(row.get()), nullptr);
    EXPECT_EQ(&row->container, &block);
    EXPECT_EQ(&row->effect, &effect);
    EXPECT_EQ(&row->item, &item);
}

TEST(EffectItemControlMakerTest, ThePanelMakesTheRowsItemsAskFor)
{
    Sample effect;
    auto& block = *reinterpret_cast<Component::EffectSetting*>(&effect);
    EXPECT_EQ(effect.check.createControl(block, effect), nullptr);
    {
        // As the program wires it while the property panel exists.
        System::ScopedHooks<Effect::EffectHooks> hooks(Effect::effectHooks());
        hooks->makeItemControl = &Component::EffectItemControlMaker::make;
        expectRow<Component::EffectItemCheckControl>(effect.check.createControl(block, effect), block, effect,
                                                     effect.check);
        expectRow<Component::EffectItemFileControl>(effect.file.createControl(block, effect), block, effect,
                                                    effect.file);
        expectRow<Component::EffectItemIntegerControl>(effect.integer.createControl(block, effect), block, effect,
                                                       effect.integer);
        expectRow<Component::EffectItemLayerRangeControl>(effect.layers.createControl(block, effect), block, effect,
                                                          effect.layers);
        expectRow<Component::EffectItemSceneControl>(effect.scene.createControl(block, effect), block, effect,
                                                     effect.scene);
        expectRow<Component::EffectItemNumberControl>(effect.number.createControl(block, effect), block, effect,
                                                      effect.number);
    }
    EXPECT_EQ(effect.number.createControl(block, effect), nullptr);
}

}  // namespace
