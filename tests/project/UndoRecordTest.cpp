/*
 * Makes edits on a small scene and checks that the recorded step restores the described state
 * exactly, in both directions. Most cases are rows of a table, which one parameterised test runs
 * through the same sequence: open an update section, begin an undo group, push records, make the
 * change, close the section to commit, then undo, redo and undo again. Separate tests cover what a
 * text description does not settle: that the same object and layer instances return, and that a
 * record refuses an effect whose item count has changed.
 */
#include "project/undo/UndoItemTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "project/undo/EffectUndoUpdate.h"
#include "project/undo/ObjectUndoUpdate.h"
#include "project/undo/UndoStep.h"

namespace {

// Holds three objects on layers 0, 1 and 3 and leaves layer 2 without any. The members are public
// because the table's lambdas reach them from outside the class.
class UndoRecordTest : public Fixture::EditTest {
public:
    UndoRecordTest()
    {
        first = addObject(0, 0, 99);
        second = addObject(1, 50, 149);
        // Layers up to 3 hold objects, so removing layer 1 or 2 shifts the later ones up.
        third = addObject(3, 0, 9);
        auto& layers = scene().layers;
        // The name makes this layer recognisable after a shift: once layer 1 is removed, the layer
        // found at index 1 is called 三.
        layers.ensureLayer(2).layer->name = L"三";
        layers.updateLayerObjectList();
    }

    Fixture::ItemEffect& effect() { return effectOf(first); }
    std::shared_ptr<Edit::Layer> layer(std::int32_t index) { return scene().layers.entries[std::size_t(index)]->layer; }
    std::shared_ptr<Effect::EffectBase> effectPtr() { return first->effects.list.front(); }
    // Takes an object out of the scene as a delete command does.
    void takeOut(const std::shared_ptr<Edit::Object>& object, Edit::UpdateSection& section)
    {
        // The layer must be looked up before the next line sets it to -1, which would turn into a
        // huge index. Nothing leaves the object list here; the marks take effect by the time the
        // section has closed.
        scene().layers.entries[std::size_t(object->layer)]->removeDirty = true;
        object->layer = -1;
        section.objectsChanged = true;
    }

    std::shared_ptr<Edit::Object> first;
    std::shared_ptr<Edit::Object> second;
    std::shared_ptr<Edit::Object> third;
};

struct RecordCase {
    const char* name;
    // Pushes the records; the section is open and its group begun.
    std::function<void(UndoRecordTest&)> push;
    // Makes the change inside the same section.
    std::function<void(UndoRecordTest&, Edit::UpdateSection&)> change;
    // False means that the pushed records cancel out and the history stays empty; the test then
    // returns early, so flags and inspect are not used.
    bool changed;
    // The flags undo sets; redo sets the same.
    const char* flags;
    // Further checks on the committed step.
    std::function<void(UndoRecordTest&, const Undo::UndoStep&)> inspect = nullptr;
};

using EffectRecord = Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>;
using UpdateRecord = Undo::UndoItemTemplate<Edit::Object, Edit::ObjectUndoUpdate>;

// The list is built on the first call and shared afterwards, so the number of test instances and
// the rows they read come from the same place. A row's position is its test parameter.
const std::vector<RecordCase>& recordCases()
{
    using T = UndoRecordTest;
    using S = Edit::UpdateSection;
    static const std::vector<RecordCase> cases = {
        {"object update: later and one layer down",
         [](T& t) { t.undo.pushObjectUpdate(t.first); },
         [](T& t, S& s) {
             auto& layers = t.scene().layers;
             // Frames 100 to 199 are clear of the third object, which occupies 0 to 9 on layer 3,
             // so the object can then join that layer without overlap.
             layers.updateObjectFrameSection(*t.first, 100, 199);
             layers.setObjectLayer(t.first, 3);
             t.first->name = L"移動";
             s.objectsChanged = true;
         },
         true, "objects sections time"},
        {"object create",
         [](T&) {},
         [](T& t, S&) {
             // The record needs an existing object, so it is pushed here and not in the push step.
             // The state described as "before" is therefore the scene without the object.
             auto created = t.addObject(4, 10, 20);
             t.undo.pushObjectCreate(created);
         },
         true, "objects"},
        {"object delete",
         [](T& t) { t.undo.pushObjectDelete(t.second); },
         [](T& t, S& s) { t.takeOut(t.second, s); },
         true, "objects"},
        {"object section: a new point",
         [](T& t) { t.undo.pushObjectSection(t.first); },
         [](T& t, S&) { t.first->addSection(40, {}); },
         true, "sections time",
         [](T&, const Undo::UndoStep& step) { EXPECT_EQ(step.size(), 1u) << "the unchanged effect record is dropped"; }},
        {"object group",
         [](T& t) { t.undo.pushObjectGroup(t.first); },
         [](T& t, S&) { t.first->setGroup(std::make_shared<Edit::Group>()); },
         true, ""},
        {"object effect list",
         [](T& t) { t.undo.pushObjectEffect(t.first); },
         [](T& t, S&) { t.first->effects.list.push_back(std::make_shared<Fixture::ItemEffect>()); },
         true, "effects time color text"},
        {"object flags",
         [](T& t) { t.undo.pushObjectFlag(t.first); },
         [](T& t, S&) { t.first->clipping = true; },
         true, "effects time color text"},
        {"object layer range",
         [](T& t) { t.undo.pushObjectLayerRange(t.first); },
         [](T& t, S&) { t.effect().range.value = 3; },
         true, "objects effects time color text"},
        {"effect update",
         [](T& t) { t.undo.pushEffectUpdate(t.effectPtr()); },
         [](T& t, S&) { t.effect().value.value = 12; },
         true, "effects time color text",
         [](T&, const Undo::UndoStep& step) {
             // A cast to a reference throws if the record has another type, so a wrong record
             // fails the test at once. Item 0 is the changed number and item 1 the untouched text.
             const auto& record = dynamic_cast<const EffectRecord&>(step.at(0));
             EXPECT_TRUE(record.before.items[0] && record.after.items[0]);
             EXPECT_FALSE(record.before.items[1] || record.after.items[1]) << "unchanged clones are freed";
         }},
        {"layer update",
         [](T& t) { t.undo.pushLayerUpdate(t.layer(1)); },
         [](T& t, S&) {
             t.layer(1)->name = L"背景";
             t.layer(1)->volume = 50.0f;
         },
         true, "time object layers"},
        {"layer create",
         [](T&) {},
         [](T& t, S& s) {
             // The layer to record is the one insertLayer returns, so the push has to follow the
             // insertion.
             auto inserted = t.scene().layers.insertLayer(1);
             inserted->name = L"新規";
             t.undo.pushLayerCreate(inserted);
             s.objectsChanged = true;
         },
         true, "objects time object layers"},
        {"layer delete",
         [](T& t) { t.undo.pushLayerDelete(t.layer(2)); },
         [](T& t, S& s) {
             // Layer 2 holds no objects, so no object deletion needs recording with it; the third
             // object moves from layer 3 to 2.
             t.scene().layers.removeLayer(2);
             s.objectsChanged = true;
         },
         true, "objects time object layers"},
        {"layer move",
         [](T& t) { t.undo.pushLayerMove(t.layer(0)); },
         [](T& t, S& s) {
             t.scene().layers.moveLayer(0, 2);
             s.objectsChanged = true;
         },
         true, "objects time object layers"},
        {"colour setting",
         [](T& t) { t.undo.pushColorSetting(std::make_shared<Fixture::ColorHandle>(t.colorPanel)); },
         [](T& t, S&) { t.colorPanel.setColors(t.colorPanel.previous, t.colorPanel.current); },
         true, "values color"},
        // No change and mixed groups.
        {"create then delete in one group",
         [](T&) {},
         [](T& t, S& s) {
             // The object is missing both before and after the group, so nothing is left to
             // restore and no step is kept.
             auto created = t.addObject(4, 10, 20);
             t.undo.pushObjectCreate(created);
             t.takeOut(created, s);
         },
         false, ""},
        {"a value set back",
         [](T& t) { t.undo.pushEffectUpdate(t.effectPtr()); },
         [](T& t, S&) {
             // What counts is the state at commit compared with the state at the push, not the
             // writes in between: 0 to 12 and back to 0 is no change.
             t.effect().value.value = 12;
             t.effect().value.value = 0;
         },
         false, ""},
        {"an equal text",
         [](T& t) {
             // The text is set before the push, so it belongs to the stored state and writing it
             // again later changes nothing.
             t.effect().text.text = L"同じ";
             t.undo.pushEffectUpdate(t.effectPtr());
         },
         [](T& t, S&) { t.effect().text.text = L"同じ"; },
         false, ""},
        {"layer volume NaN counts as a change",
         [](T& t) { t.undo.pushLayerUpdate(t.layer(1)); },
         [](T& t, S&) { t.layer(1)->volume = std::nanf(""); },
         true, "time object layers"},
        {"only disable changed",
         [](T& t) { t.undo.pushEffectUpdate(t.effectPtr()); },
         [](T& t, S&) { t.effect().disable = true; },
         true, "effects time color text",
         [](T&, const Undo::UndoStep& step) {
             const auto& record = dynamic_cast<const EffectRecord&>(step.at(0));
             // The disable flag is not one of the effect's items, so the step is kept although
             // each item compares equal and its clones are dropped.
             for (std::size_t i = 0; i < record.before.items.size(); ++i) {
                 EXPECT_FALSE(record.before.items[i] || record.after.items[i]) << "no clone at " << i;
             }
         }},
        {"move plus a new section point",
         [](T& t) {
             // This point exists before the push, so the count goes from one to two when 60 is
             // added. Had it stayed equal, the update record would have kept its own lists, as in
             // the next case.
             t.first->addSection(30, {});
             t.undo.pushObjectUpdate(t.first);
             t.undo.pushObjectSection(t.first);
         },
         [](T& t, S& s) {
             t.first->addSection(60, {});
             t.scene().layers.updateObjectFrameSection(*t.first, 200, 299);
             s.objectsChanged = true;
         },
         true, "objects sections time",
         [](T&, const Undo::UndoStep& step) {
             ASSERT_EQ(step.size(), 2u);
             const auto& record = dynamic_cast<const UpdateRecord&>(step.at(0));
             EXPECT_FALSE(record.before.sectionOffsets || record.after.sectionOffsets)
                 << "the point count changed: the section record restores the points";
         }},
        {"same points moved keep the update record's lists",
         [](T& t) {
             t.first->addSection(30, {});
             t.undo.pushObjectUpdate(t.first);
         },
         [](T& t, S& s) {
             // One point before and one after, moved from 30 to 50: the count matches, so the
             // update record restores the points without a section record.
             t.first->frame.sectionOffsets[0] = 50;
             s.objectsChanged = true;
         },
         true, "objects sections time",
         [](T&, const Undo::UndoStep& step) {
             const auto& record = dynamic_cast<const UpdateRecord&>(step.at(0));
             ASSERT_TRUE(record.before.sectionOffsets && record.after.sectionOffsets);
             EXPECT_EQ(*record.before.sectionOffsets, std::vector<std::int32_t>{30});
         }},
        {"text from empty keeps whole texts",
         [](T& t) { t.undo.pushEffectUpdate(t.effectPtr()); },
         [](T& t, S&) { t.effect().text.text = L"こんにちは"; },
         true, "effects time color text",
         [](T&, const Undo::UndoStep& step) {
             const auto& record = dynamic_cast<const EffectRecord&>(step.at(0));
             // The static_cast is unchecked and relies on item 1 being the text. Against an empty
             // text there is no common start or end to leave out, so both lengths are 0 and the
             // whole text is stored.
             const auto& after = static_cast<const Effect::EffectItemText&>(*record.after.items[1]);
             EXPECT_EQ(after.text, L"こんにちは");
             EXPECT_EQ(after.prefixLength + after.suffixLength, 0);
         }},
        {"text to empty keeps whole texts",
         [](T& t) {
             t.effect().text.text = L"さようなら";
             t.undo.pushEffectUpdate(t.effectPtr());
         },
         [](T& t, S&) { t.effect().text.text.clear(); },
         true, "effects time color text",
         [](T&, const Undo::UndoStep& step) {
             const auto& record = dynamic_cast<const EffectRecord&>(step.at(0));
             // The reverse of the case above: the full text is now on the before side, which undo
             // restores.
             const auto& before = static_cast<const Effect::EffectItemText&>(*record.before.items[1]);
             EXPECT_EQ(before.text, L"さようなら");
             EXPECT_EQ(before.prefixLength + before.suffixLength, 0);
         }},
    };
    return cases;
}

class RecordTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RecordTable, CommitsUndoesAndRedoes)
{
    const RecordCase& c = recordCases()[GetParam()];
    SCOPED_TRACE(c.name);
    // The fixture is made by hand because this test's own class only carries the parameter.
    // TestBody is pure virtual in googletest and needs a body, and SetUp is not called on such an
    // object, so the scene has to be ready once the constructors have run.
    struct Run : UndoRecordTest {
        void TestBody() override {}
    } t;
    std::string before;
    std::string after;
    {
        auto section = t.edit.beginUpdateSection();
        section.beginUndoGroup();
        c.push(t);
        // Described after the push because several rows prepare their starting state there, such
        // as a first section point or a text. Undo must return to that prepared state.
        before = t.describe();
        c.change(t, section);
    }
    // Read only after the block, since closing the section applies pending removals and commits
    // the group.
    after = t.describe();
    EXPECT_FALSE(t.undo.isGroupOpen());
    if (!c.changed) {
        EXPECT_TRUE(t.history().steps.empty());
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_EQ(t.history().steps.size(), 1u);
    EXPECT_NE(after, before);
    const Undo::UndoStep& step = t.history().steps.front();
    if (c.inspect) {
        c.inspect(t, step);
    }
    // False undoes the step and true redoes it. Both must raise the same flags.
    EXPECT_EQ(t.restoreFlags(step, false), c.flags);
    EXPECT_EQ(t.describe(), before);
    EXPECT_EQ(t.restoreFlags(step, true), c.flags);
    EXPECT_EQ(t.describe(), after);
    // Alternates any number of times.
    t.restoreFlags(step, false);
    EXPECT_EQ(t.describe(), before);
}

// The range excludes its end, so it gives indices 0 to size - 1, and a new row is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P(Kinds, RecordTable, ::testing::Range<std::size_t>(0, recordCases().size()));

TEST_F(UndoRecordTest, UndoingAnObjectDeletionBringsBackTheSameInstance)
{
    const Edit::Object* instance = second.get();
    std::weak_ptr<Edit::Object> watch = second;
    {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        undo.pushObjectDelete(second);
        takeOut(second, section);
    }
    // Gives up the fixture's own reference. The raw instance pointer stays usable below only
    // because the record still owns the object.
    second.reset();
    EXPECT_FALSE(watch.expired()) << "the record keeps the deleted object";
    EXPECT_TRUE(scene().layers.entries[1]->objects.empty());
    undo.undo();
    ASSERT_EQ(scene().layers.entries[1]->objects.size(), 1u);
    EXPECT_EQ(scene().layers.entries[1]->objects[0].get(), instance);
    EXPECT_EQ(instance->layer, 1);
    undo.redo();
    EXPECT_TRUE(scene().layers.entries[1]->objects.empty());
    EXPECT_EQ(instance->layer, -1);
}

TEST_F(UndoRecordTest, UndoingALayerDeletionBringsBackTheSameLayerAndItsObject)
{
    auto removed = layer(1);
    removed->name = L"消す";
    {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        // The object on the layer gets its own record, pushed before the layer's, and both land in
        // one step. The test never takes the object out itself: removing the layer is what leaves
        // its layer at -1.
        undo.pushObjectDelete(second);
        undo.pushLayerDelete(removed);
        scene().layers.removeLayer(1);
        section.objectsChanged = true;
    }
    // The former layer 2 has moved up to index 1, so a layer is found there, but a different one.
    EXPECT_NE(layer(1), removed);
    EXPECT_EQ(removed->index, -1) << "the record taken out tells the undo record it left";
    EXPECT_EQ(second->layer, -1);
    undo.undo();
    EXPECT_EQ(layer(1), removed);
    EXPECT_EQ(removed->index, 1);
    ASSERT_EQ(scene().layers.entries[1]->objects.size(), 1u);
    EXPECT_EQ(scene().layers.entries[1]->objects[0], second);
    EXPECT_EQ(layer(2)->name, L"三") << "the following layer moved back down";
    EXPECT_EQ(third->layer, 3);
    undo.redo();
    EXPECT_NE(layer(1), removed);
    EXPECT_EQ(removed->index, -1);
    EXPECT_EQ(second->layer, -1);
    EXPECT_EQ(layer(1)->name, L"三");
}

TEST_F(UndoRecordTest, RestoringIntoAnEffectWithAnotherItemCountRaises)
{
    {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        undo.pushEffectUpdate(effectPtr());
        effect().value.value = 5;
    }
    // The item is added after the commit, so the effect now has one more item than the record
    // stored.
    effect().addItem();
    auto section = edit.beginUpdateSection();
    try {
        // Calls the record directly, which lets its exception reach this test without passing
        // through the undo manager.
        history().steps.front().at(0).undo(section);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("different number of items."), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Effect::EffectUndoUpdate::restore"), std::string::npos);
    }
    // Still 5 and not the stored earlier value: the count is compared before the number is written
    // back, so a refused restore leaves it unchanged.
    EXPECT_EQ(effect().value.value, 5);
}

}  // namespace
