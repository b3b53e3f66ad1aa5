/*
 * Exercises the undo history's bookkeeping and its ownership of objects, using a record that does
 * nothing except hold a shared pointer. Steps are added at the front, and position tells how many
 * of them are undone. The last test follows an object whose sole owner becomes a record, down to
 * the release of its scene.
 */
#include "project/undo/UndoHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"

namespace {

// Keeps its object alive as real records do.
class HoldingRecord : public Undo::UndoItem {
public:
    explicit HoldingRecord(std::shared_ptr<Edit::Object> target) : target_(std::move(target)) {}
    bool commit() override { return true; }
    void storeBefore() override {}
    void storeAfter() override {}
    void undo(Edit::UpdateSection&) override {}
    void redo(Edit::UpdateSection&) override {}

private:
    std::shared_ptr<Edit::Object> target_;
};

TEST(UndoHistory, NewHistoryHasNothingToUndoOrRedo)
{
    Edit::Scene scene(1, 0);
    EXPECT_FALSE(scene.undoHistory.canUndo());
    EXPECT_FALSE(scene.undoHistory.canRedo());
    EXPECT_TRUE(scene.undoHistory.steps.empty());
    EXPECT_EQ(scene.undoHistory.position, 0u);
}

TEST(UndoHistory, StepsAndPosition)
{
    Undo::UndoHistory history;
    history.steps.emplace_front(std::make_unique<HoldingRecord>(nullptr));
    // With a single step, position 0 leaves it open to undo and position 1 leaves it open to redo,
    // so canUndo and canRedo swap without the list changing.
    history.steps.front().push(std::make_unique<HoldingRecord>(nullptr));
    EXPECT_EQ(history.steps.front().size(), 2u);
    EXPECT_TRUE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    history.position = 1;
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.canRedo());
}

TEST(UndoHistory, StepFromRecordListRefusesEmptyOrMissingRecords)
{
    std::vector<std::unique_ptr<Undo::UndoItem>> records;
    EXPECT_THROW(Undo::UndoStep{std::move(records)}, std::runtime_error);
    records.clear();
    records.push_back(std::make_unique<HoldingRecord>(nullptr));
    records.push_back(nullptr);
    EXPECT_THROW(Undo::UndoStep{std::move(records)}, std::runtime_error);
    // clear() brings the moved-from vector back to a known empty state before it is filled again.
    records.clear();
    records.push_back(std::make_unique<HoldingRecord>(nullptr));
    records.push_back(std::make_unique<HoldingRecord>(nullptr));
    // The address is taken before the move empties records; finding it at index 1 shows that the
    // step took over the same record in the same order.
    const Undo::UndoItem* second = records[1].get();
    const Undo::UndoStep step(std::move(records));
    ASSERT_EQ(step.size(), 2u);
    EXPECT_EQ(&step.at(1), second);
}

TEST(UndoHistory, SceneReleaseFreesObjectsOnlyItsHistoryHeld)
{
    Edit::Project project;
    auto scene = project.getOrCreateScene(1);
    const std::size_t position = scene->layers.addObject(0, 0, 9);
    std::weak_ptr<Edit::Object> deleted = scene->layers.entries[0]->objects[position];
    std::weak_ptr<Edit::Object> kept;
    {
        // This strong reference ends with the block, which leaves the record as the owner that
        // keeps the object alive.
        auto object = deleted.lock();
        scene->undoHistory.steps.emplace_front(std::make_unique<HoldingRecord>(object));
        // Deleting from the scene leaves the record as the only owner.
        object->layer = -1;
        scene->layers.entries[0]->removeDirty = true;
        scene->layers.updateLayerObjectList();
    }
    // This object also has a local owner, so it must outlive the history that shares it.
    auto other = std::make_shared<Edit::Object>(0, 20, 30);
    kept = other;
    scene->undoHistory.steps.front().push(std::make_unique<HoldingRecord>(other));
    EXPECT_FALSE(deleted.expired());

    project.deleteScene(1);
    EXPECT_FALSE(deleted.expired()) << "the local reference still holds the scene";
    scene.reset();
    EXPECT_TRUE(deleted.expired());
    EXPECT_FALSE(kept.expired());
}

}  // namespace
