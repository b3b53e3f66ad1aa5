/*
 * Cuts timeline objects into pieces and checks what then stands on the layer, in the cut buffer
 * and in the undo history. Scenes are built from and compared as text, so one string such as "L0:
 * 0-19, 40-99 focus" checks layer, frames and focus together. Tests of splitObject run a whole
 * command, while those of the single cuts open the update section and undo group themselves and
 * read the scene after that scope has ended, because temporary pieces stay listed until then. The
 * failure tests arm a shared flag that makes a copy raise, and have to clear it again for the
 * tests that follow.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "command/EditCommand.h"
#include "core/EventService.h"
#include "project/EditLock.h"
#include "project/ObjectAliasData.h"

namespace {

using Edit::EditCommand;

class SlicingTest : public CommandTest::CommandHarness {
protected:
    // The cast is unchecked, so the object's first effect has to be a PieceInput. The reference
    // points into that effect, and its address is the key valueAt looks the item up by.
    static Effect::EffectItemNumber& xOf(const std::shared_ptr<Edit::Object>& object)
    {
        return static_cast<CommandTest::PieceInput&>(*object->effects.list.front()).x;
    }

    // The object's "X" moves linearly through its points.
    void moveLinearly(const std::shared_ptr<Edit::Object>& object)
    {
        auto& x = xOf(object);
        const auto& define = catalog.service->findMovement(L"直線移動");
        x.setMovement(define.movement.get(), *object);
        // Section offsets are the inner points only; the two added are the object's start and end.
        // An object 0-99 @30 @60 thus has four points, with the values 0, 1000, 2000 and 3000.
        const auto points = std::int32_t(object->frame.sectionOffsets.size()) + 2;
        for (std::int32_t i = 0; i < points; ++i) {
            // The start frame is part of each value: an object from frame 10 gets 10 and 1010.
            x.setValueAt(object->frame.start + 1000.0 * i, i);
        }
    }

    double valueAt(const std::shared_ptr<Edit::Object>& object, std::int32_t frame)
    {
        const auto values = object->effects.getItemValuesAtFrame(scene().layers, object, frame, true);
        return values.at(&xOf(object)).value;
    }

    // Every object of the layer, deleted ones not yet filed included.
    std::size_t listed(std::int32_t layer) { return scene().layers.getEntry(layer).objects.size(); }
};

TEST_F(SlicingTest, HalvesEndAndStartWithTheValuesAtTheCut)
{
    struct Case {
        const char* scene;
        std::int32_t frame;
        const char* after;
    };
    // The cuts lie inside a section, on a point and just after one. At 30 the point becomes the
    // right half's start, and at 31 it is the left half's last frame; either way it is no longer
    // an inner point, so @30 vanishes. The last case leaves a left half of a single frame.
    const Case cases[] = {
        {"L0: 0-99 @30 @60 focus", 45, "L0: 0-44 @30, 45-99 @60 focus"},
        {"L0: 0-99 @30 @60 focus", 30, "L0: 0-29, 30-99 @60 focus"},
        {"L0: 0-99 @30 @60 focus", 31, "L0: 0-30, 31-99 @60 focus"},
        {"L0: 0-99 @30 @60 focus", 61, "L0: 0-60 @30, 61-99 focus"},
        {"L0: 10-99 focus", 11, "L0: 10-10, 11-99 focus"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.scene) + " at " + std::to_string(item.frame));
        scene().layers.clear();
        build(item.scene);
        const auto object = scene().view.focusObject;
        moveLinearly(object);
        // Both values are read while the object is still whole. In the first case the move runs
        // from 1000 at frame 30 to 2000 at frame 60, so it passes about 1466.7 at frame 44 and
        // 1500 at frame 45. Rounding to a step of 0.1 can shift these by up to 0.05, hence the
        // tolerance below.
        const double left = valueAt(object, item.frame - 1);
        const double right = valueAt(object, item.frame);
        EXPECT_NE(left, right) << "the values differ, so a wrong side would show";

        EditCommand::splitObject(item.frame);
        EXPECT_EQ(sceneText(), item.after);
        // The cut object, still held here, keeps its old frame range and values, so it serves as
        // the reference after the split.
        const auto leftHalf = objectAt(0, object->frame.start);
        const auto rightHalf = objectAt(0, item.frame);
        ASSERT_TRUE(leftHalf && rightHalf);
        // Stored values keep the item's step of 0.1.
        EXPECT_NEAR(valueAt(leftHalf, item.frame - 1), left, 0.05 + 1e-9);
        EXPECT_NEAR(valueAt(rightHalf, item.frame), right, 0.05 + 1e-9);
        // Points kept on either side keep their values.
        const double pointValue = object->frame.start + 1000.0;
        // Of these cases only the cuts at 45 and 61 leave the left half an inner point, the one at
        // frame 30.
        if (!leftHalf->frame.sectionOffsets.empty()) {
            EXPECT_DOUBLE_EQ(valueAt(leftHalf, leftHalf->frame.start + leftHalf->frame.sectionOffsets[0]), pointValue);
        }
        // The outer ends are old points that no cut recomputes, so they are compared without the
        // rounding tolerance.
        EXPECT_DOUBLE_EQ(valueAt(leftHalf, leftHalf->frame.start), valueAt(object, object->frame.start));
        EXPECT_DOUBLE_EQ(valueAt(rightHalf, rightHalf->frame.end), valueAt(object, object->frame.end));
    }
}

TEST_F(SlicingTest, EachNewPieceHearsWhichObjectWasCut)
{
    build("L0: 0-99 focus");
    const auto object = scene().view.focusObject;
    EditCommand::splitObject(50);
    const auto left = objectAt(0, 0);
    const auto right = objectAt(0, 50);
    const auto& events = CommandTest::heardEvents();
    // One event for each half, the left one first; a third would mean that an extra piece had been
    // made.
    ASSERT_EQ(events.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& piece = i == 0 ? left : right;
        EXPECT_EQ(events[i].kind, 3);
        EXPECT_EQ(events[i].object, piece.get());
        EXPECT_EQ(events[i].effect, piece->effects.list.front().get());
        EXPECT_EQ(events[i].pointer, object.get());
    }
}

TEST_F(SlicingTest, TemporaryPiecesAreGoneAfterTheClose)
{
    build("L0: 0-99 focus");
    const auto object = scene().view.focusObject;
    {
        // The section lives only inside these braces, so its close has run by the time the scene
        // and the buffer are read below.
        auto section = edit.beginUpdateSection();
        section.objectsChanged = true;
        section.beginUndoGroup();
        EditCommand::recordFocus(section);
        // The end frame is exclusive: 20 and 40 take out the frames 20 to 39.
        ASSERT_TRUE(EditCommand::cutMiddle(section, object, 20, 40));
        EXPECT_EQ(listed(0), 5u) << "the object and the four pieces stay listed until the close";
    }
    EXPECT_EQ(sceneText(), "L0: 0-19, 40-99 focus");
    EXPECT_EQ(bufferText(), "L0 20-39");
    // The middle came from the piece [20, 99], which is gone as well.
    const auto& events = CommandTest::heardEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].pointer, object.get());
    // The second event belongs to the piece [20, 99], and the third names that piece as the one
    // cut. Only addresses are compared, so the piece need not be on the layer any more.
    EXPECT_EQ(events[2].pointer, events[1].object);
    EXPECT_EQ(object->layer, -1);
    undo.undo();
    EXPECT_EQ(sceneText(), "L0: 0-99 focus");
}

TEST_F(SlicingTest, KeepMiddleTakesTheFocusAndSendsBothEndsToTheBuffer)
{
    // The second object lies outside the cut and shares the group, which gives the kept piece's
    // group something to be compared with.
    build("L0: 0-99 g1 focus, 200-210 g1");
    const auto object = scene().view.focusObject;
    {
        auto section = edit.beginUpdateSection();
        section.objectsChanged = true;
        section.beginUndoGroup();
        ASSERT_TRUE(EditCommand::keepMiddle(section, object, 20, 40));
    }
    EXPECT_EQ(sceneText(), "L0: 20-39 g1 focus, 200-210 g1");
    EXPECT_EQ(bufferText(), "L0 0-19, L0 40-99");
    EXPECT_EQ(objectAt(0, 20)->group, objectAt(0, 200)->group) << "the kept piece joins the old group";
}

TEST_F(SlicingTest, AFailedCutLeavesTheObjectAsItWas)
{
    build("L0: 0-99 @50 focus");
    const auto object = scene().view.focusObject;
    const std::string before = exactState();
    struct Cut {
        const char* name;
        std::function<bool(Edit::UpdateSection&)> run;
    };
    // The first three ask for a cut that would leave one side without frames. In the last, 20 is a
    // valid first cut, but the same frame as the second leaves the middle empty, so whatever the
    // first cut made has to go again.
    const Cut cuts[] = {
        {"tail at the start", [&](Edit::UpdateSection& s) { return EditCommand::cutTail(s, object, 0); }},
        {"head past the end", [&](Edit::UpdateSection& s) { return EditCommand::cutHead(s, object, 100); }},
        {"middle past the end", [&](Edit::UpdateSection& s) { return EditCommand::cutMiddle(s, object, 100, 120); }},
        {"second cut outside", [&](Edit::UpdateSection& s) { return EditCommand::keepMiddle(s, object, 20, 20); }},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        {
            auto section = edit.beginUpdateSection();
            section.objectsChanged = true;
            section.beginUndoGroup();
            EXPECT_FALSE(cut.run(section));
        }
        EXPECT_EQ(exactState(), before);
        EXPECT_EQ(listed(0), 1u);
        EXPECT_EQ(bufferText(), "");
    }
    // Each case opened an undo group, yet a group without records must not become a step.
    EXPECT_TRUE(history().steps.empty());
}

// A copy that raises in the middle of a command: the objects done so far form
// the step, the half-cut object and its temporary pieces are as before.
TEST_F(SlicingTest, ARaisingModelOperationStillClosesTheTransaction)
{
    build("L0: 0-99 sel | L1: 0-99 sel x | L2: 0-99 sel");
    const std::string before = exactState();
    int objectCalls = 0;
    int focusCalls = 0;
    auto* events = System::Singleton<Event::EventService>::getInstance();
    // The listeners hold the counters by reference and are keyed by the fixture, so they are
    // removed before the test ends.
    events->objectChangedListeners.subscribe(this, [&](const std::shared_ptr<Edit::Object>&) { ++objectCalls; });
    events->focusObjectListeners.subscribe(this, [&](const std::shared_ptr<Edit::Object>&) { ++focusCalls; });
    CommandTest::FailingFilter::armed = true;
    // EXPECT_THROW carries on after a mismatch, so the flag is cleared on the next line in either
    // case.
    EXPECT_THROW(EditCommand::splitObject(50), std::runtime_error);
    CommandTest::FailingFilter::armed = false;

    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0) << "the lock is free";
    EXPECT_FALSE(undo.isGroupOpen());
    EXPECT_EQ(objectCalls, 1) << "the flagged listeners ran";
    EXPECT_EQ(focusCalls, 0);
    // Layer 0 was already split, layer 1 raised in its copy, and layer 2 was not reached.
    EXPECT_EQ(sceneText(), "L0: 0-49, 50-99 | L1: 0-99 [テスト位置+テスト失敗] sel | L2: 0-99 sel");
    EXPECT_EQ(listed(1), 1u) << "no piece of the failed cut is left";
    ASSERT_EQ(history().steps.size(), 1u) << "the records pushed so far form the step";
    undo.undo();
    EXPECT_EQ(exactState(), before);
    events->removeListeners(this);
}

TEST_F(SlicingTest, ARaisingCopyOfACutPieceLeavesTheObjectWhole)
{
    build("L0: 0-99 sel x focus");
    const std::string before = exactState();
    {
        auto section = edit.beginUpdateSection();
        section.objectsChanged = true;
        section.beginUndoGroup();
        CommandTest::FailingFilter::armed = true;
        // The exception is caught inside the section's scope, so here the section closes in the
        // normal way and not while the stack unwinds.
        EXPECT_THROW(EditCommand::cutTail(section, scene().view.focusObject, 50), std::runtime_error);
        CommandTest::FailingFilter::armed = false;
    }
    EXPECT_EQ(exactState(), before);
    EXPECT_EQ(listed(0), 1u);
    EXPECT_TRUE(history().steps.empty());
}

}  // namespace
