/*
 * Checks that items get their property rows through a hook: createControl gives a row while
 * Effect::effectHooks() holds EffectItemControlMaker::make, and null before and after. One sample
 * effect carries six kinds of item, and each is asked for a row that must have the matching
 * control class and point back to its effect, item and list. The hook table is shared state, so
 * the test changes it inside a scope and looks again once that scope has closed.
 */
#include "panel/property/EffectItemControlMaker.h"

#include "PropertyRowFixture.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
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

using EffectItemControlMakerTest = PropertyRowTest::PropertyRowFixture;

TEST_F(EffectItemControlMakerTest, ThePanelMakesTheRowsItemsAskFor)
{
    const auto effect = std::make_shared<Sample>();
    // No maker is set yet, so the item has nothing to build a row with and returns null instead of
    // failing.
    EXPECT_EQ(effect->check.createControl(nullptr, list(), effect), nullptr);
    // typed is a null pointer that only carries the wanted class: decltype turns it into the
    // dynamic_cast target, so one lambda serves all six rows. A failed ASSERT leaves the lambda
    // alone, and the calls after it still run.
    const auto expectRow = [&](auto* typed, const std::shared_ptr<Component::EffectItemBaseControl>& row,
                               Effect::EffectItem& item) {
        ASSERT_NE(row, nullptr);
        EXPECT_NE(dynamic_cast<decltype(typed)>(row.get()), nullptr);
        EXPECT_EQ(row->effect, effect);
        // Compared by address: the row must refer to the effect's own item, not to an equal copy.
        EXPECT_EQ(row->getItem(), &item);
        // One row metric high.
        EXPECT_EQ(row->layoutHeight, Setting::Metric::settingRowHeight);
        EXPECT_EQ(row->list, &list());
    };
    {
        // As the program wires it while the property panel exists.
        System::ScopedHooks<Effect::EffectHooks> hooks(Effect::effectHooks());
        hooks->makeItemControl = &Component::EffectItemControlMaker::make;
        expectRow(static_cast<Component::EffectItemCheckControl*>(nullptr),
                  effect->check.createControl(nullptr, list(), effect), effect->check);
        expectRow(static_cast<Component::EffectItemFileControl*>(nullptr),
                  effect->file.createControl(nullptr, list(), effect), effect->file);
        expectRow(static_cast<Component::EffectItemIntegerControl*>(nullptr),
                  effect->integer.createControl(nullptr, list(), effect), effect->integer);
        expectRow(static_cast<Component::EffectItemLayerRangeControl*>(nullptr),
                  effect->layers.createControl(nullptr, list(), effect), effect->layers);
        expectRow(static_cast<Component::EffectItemSceneControl*>(nullptr),
                  effect->scene.createControl(nullptr, list(), effect), effect->scene);
        expectRow(static_cast<Component::EffectItemNumberControl*>(nullptr),
                  effect->number.createControl(nullptr, list(), effect), effect->number);
    }
    // The scope has ended and ScopedHooks has put the former hooks back, so the same call gives
    // null again.
    EXPECT_EQ(effect->number.createControl(nullptr, list(), effect), nullptr);
}

}  // namespace
