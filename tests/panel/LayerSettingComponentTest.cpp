/*
 * Checks the panel that edits one layer's settings: which layer it targets, how its sliders and
 * lock button write to that layer, and which undo steps result. updateTarget chooses the layer;
 * slider edits run through beginSlide, slide and endSlide and become one step at the end, while
 * toggleLock is a step by itself. Undoing restores the layer and refreshes the controls. Within a
 * test each stage builds on the state the previous one left.
 */
#include "panel/tool/LayerSettingComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "PropertyRowFixture.h"
#include "core/Text.h"
#include "window/widget/CheckBitmapButtonControl.h"
#include "window/widget/SliderInputControl.h"
#include "window/widget/WindowTitleControl.h"

namespace {

using Component::LayerSettingComponent;

// The scene gets layers up to index 5 and its selection, 2, before the panel is created and shown,
// so the first target is layer 2.
class LayerSettingTest : public PropertyRowTest::PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        scene().layers.ensureLayer(5);
        scene().view.cursorLayer = 2;
        panel_ = std::make_unique<System::Singleton<LayerSettingComponent>>();
        layers().setVisible(true);
    }
    void TearDown() override
    {
        panel_.reset();
        PropertyRowFixture::TearDown();
    }
    LayerSettingComponent& layers() { return *System::Singleton<LayerSettingComponent>::getInstance(); }
    // The reference holds only while the entry keeps this layer object.
    Edit::Layer& layer(std::int32_t index) { return *scene().layers.entries[std::size_t(index)]->layer; }
    // -100 means no target at all, distinct from -1, the index of the fallback entry used when the
    // scene has no layers.
    std::int32_t targetIndex() { return layers().target ? layers().target->index : -100; }

private:
    std::unique_ptr<System::Singleton<LayerSettingComponent>> panel_;
};

// The cases run in order on one scene, so reordering them changes the results: "forced" reaches 4
// only because the case before it selected 4. A selection past the end, 40, gives the last layer,
// 5.
TEST_F(LayerSettingTest, TheTargetFallsBackToTheSelectedLayer)
{
    const struct {
        const char* name;
        std::function<void(LayerSettingTest&)> change;
        bool force;
        std::int32_t index;
    } cases[] = {
        {"shown: the selected layer", [](LayerSettingTest&) {}, false, 2},
        {"kept while in the scene", [](LayerSettingTest& t) { t.scene().view.cursorLayer = 4; }, false, 2},
        {"forced", [](LayerSettingTest&) {}, true, 4},
        {"selection beyond the layers", [](LayerSettingTest& t) { t.scene().view.cursorLayer = 40; }, true, 5},
        {"replaced layer",
         [](LayerSettingTest& t) {
             t.scene().view.cursorLayer = 1;
             // The new object has the same index 5 as the target, so the panel must compare the
             // layer itself, not its index, to notice the change.
             t.scene().layers.entries[5]->layer = std::make_shared<Edit::Layer>(5);
         },
         false, 1},
        {"index out of range",
         [](LayerSettingTest& t) {
             t.layers().target = std::make_shared<Edit::Layer>(9);
             t.scene().view.cursorLayer = 3;
         },
         false, 3},
        {"index -1",
         [](LayerSettingTest& t) {
             t.layers().target = std::make_shared<Edit::Layer>(-1);
             t.scene().view.cursorLayer = 0;
         },
         false, 0},
        {"no layers", [](LayerSettingTest& t) { t.scene().layers.entries.clear(); }, false, -1},
    };
    for (const auto& c : cases) {
        c.change(*this);
        layers().updateTarget(c.force);
        EXPECT_EQ(targetIndex(), c.index) << c.name;
    }
    // The fallback entry is shown, never written.
    layers().toggleLock();
    // A whole gesture and a lock toggle leave the entry at its volume of 100 and the undo history
    // empty.
    layers().beginSlide();
    layers().slide(LayerSettingComponent::RowVolume, 5.0);
    layers().endSlide();
    EXPECT_FALSE(layers().target->lock);
    EXPECT_EQ(layers().target->volume, 100.0f);
    EXPECT_EQ(undoSteps(), 0u);
}

// The title counts layers from 1, so index 2 reads "Layer3".
TEST_F(LayerSettingTest, SlidersShowAndStoreTheTargetsValues)
{
    layer(2).volume = 25.5f;
    layer(2).x = -7;
    layers().updateTarget(true);
    EXPECT_EQ(layers().sliders[LayerSettingComponent::RowVolume]->getValue(), 25.5);
    EXPECT_EQ(layers().sliders[LayerSettingComponent::RowX]->getValue(), -7.0);
    EXPECT_EQ(layers().title->titleText.text, L"Layer3");

    // X and Y whole, halves away from zero; volume and balance as given; one step for the gesture.
    layers().beginSlide();
    layers().slide(LayerSettingComponent::RowX, 2.5);
    layers().slide(LayerSettingComponent::RowY, -2.5);
    layers().slide(LayerSettingComponent::RowVolume, 50.1);
    layers().slide(LayerSettingComponent::RowPan, -0.3);
    // The four changes so far belong to an open gesture; the undo step appears only with endSlide.
    EXPECT_EQ(undoSteps(), 0u);
    layers().endSlide();
    EXPECT_EQ(layer(2).x, 3);
    EXPECT_EQ(layer(2).y, -3);
    EXPECT_EQ(layer(2).volume, 50.1f);
    EXPECT_EQ(layer(2).balance, -0.3f);
    EXPECT_EQ(undoSteps(), 1u);

    // A drag of the volume slider from 100 to 0 through the widget: one step, undone at once.
    Control::SliderInputControl& volume = *layers().sliders[LayerSettingComponent::RowVolume];
    volume.beginGesture();
    for (std::int64_t steps : {900, 400, 0}) {
        volume.changeValue(steps);
    }
    volume.endGesture();
    EXPECT_EQ(layer(2).volume, 0.0f);
    EXPECT_EQ(undoSteps(), 2u);
    // One undo returns to 50.1, the volume before the drag, and not to a value passed on the way.
    undo().undo();
    EXPECT_EQ(layer(2).volume, 50.1f);
    // The undo's layer notice refreshed the slider.
    EXPECT_EQ(volume.getValue(), 50.1);

    // Without a gesture a change writes nothing.
    layers().slide(LayerSettingComponent::RowX, 9.0);
    EXPECT_EQ(layer(2).x, 3);
}

// Undoing the lock also has to reset the button's check state, without a call to updateTarget.
TEST_F(LayerSettingTest, TheLockIsOneUndoableStepOnTheShownLayer)
{
    layers().updateTarget(true);
    edit().setCursorLayer(4);
    // "ClickLayerChangeTarget" 0: the panel stays on its layer and locks it.
    EXPECT_EQ(targetIndex(), 2);
    layers().toggleLock();
    EXPECT_TRUE(layer(2).lock);
    EXPECT_FALSE(layer(4).lock);
    EXPECT_TRUE(layers().lockButton->checkState);
    EXPECT_EQ(undoSteps(), 1u);
    undo().undo();
    EXPECT_FALSE(layer(2).lock);
    EXPECT_FALSE(layers().lockButton->checkState);

    // "ClickLayerChangeTarget" 1: a selection retargets at once.
    layers().clickLayerChangeTarget = 1;
    // No updateTarget follows: the selection made through the edit object moves the target by
    // itself.
    edit().setCursorLayer(1);
    EXPECT_EQ(targetIndex(), 1);
}

}  // namespace
