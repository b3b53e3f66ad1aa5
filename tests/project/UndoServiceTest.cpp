/*
 * Exercises the undo history kept per scene: which edits become steps, how undo, redo and their
 * text variants walk them, and what gets logged, refreshed or marked modified. The moveTo and
 * typeText helpers make one edit each through an update section: open a group, push a record of
 * the target, change it, and let the section's close commit the step. The push has to precede the
 * change, since the record must know the state to return to. history().position counts undone
 * steps, so 0 is the newest state.
 */
#include "project/undo/UndoService.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "project/EditLock.h"
#include "project/undo/EffectUndoUpdate.h"
#include "project/undo/UndoItemTemplate.h"
#include "project/undo/UndoStep.h"

namespace {

// Starts with two objects on layers 0 and 1, both spanning frames 0 to 99. Creating them leaves no
// step behind, so tests can count their own edits exactly.
class UndoServiceTest : public Fixture::EditTest {
public:
    UndoServiceTest() : object(addObject(0, 0, 99)), other(addObject(1, 0, 99))
    {
        // The subscription is keyed by this, and the destructor removes it by the same key before
        // modifiedCalls, which the lambda writes to, is destroyed.
        events.getInstance()->modifiedListeners.subscribe(this, [this](bool value) { modifiedCalls.push_back(value); });
    }
    ~UndoServiceTest() override { events.getInstance()->removeListeners(this); }

    // One undoable edit: moves the object to a start frame.
    void moveTo(const std::shared_ptr<Edit::Object>& target, std::int32_t start)
    {
        // The section closes when the function returns and commits the group there, so the step is
        // complete once the helper is done.
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        undo.pushObjectUpdate(target);
        // The length stays at 100 frames: a start of 10 gives 10 to 109.
        scene().layers.updateObjectFrameSection(*target, start, start + 99);
        section.objectsChanged = true;
    }

    // One undoable edit of the object's text item.
    void typeText(const std::wstring& text)
    {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        // The record covers the whole first effect, not just its text item, so a step can hold
        // changes to several items of one effect.
        undo.pushEffectUpdate(object->effects.list.front());
        effectOf(object).text.text = text;
        section.itemValuesChanged = true;
    }

    // Hands out the live item by reference, because undoText and redoText decide by the item
    // passed in whether a step belongs to it.
    Effect::EffectItemText& textItem() { return effectOf(object).text; }

    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Edit::Object> other;
    std::vector<bool> modifiedCalls;
};

TEST_F(UndoServiceTest, UndoAndRedoWalkTheStepsAndLogTheirRecordCounts)
{
    LogCapture log;
    moveTo(object, 10);
    {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        // Two records in one group form a single step, which is why the log shows a count of 2 for
        // it.
        undo.pushObjectUpdate(object);
        undo.pushObjectUpdate(other);
        scene().layers.updateObjectFrameSection(*object, 20, 119);
        scene().layers.updateObjectFrameSection(*other, 30, 129);
        section.objectsChanged = true;
    }
    ASSERT_EQ(history().steps.size(), 2u);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());

    undo.undo();
    EXPECT_EQ(object->frame.start, 10);
    EXPECT_EQ(other->frame.start, 0);
    // One of the two steps is undone, so the position is 1; the steps themselves stay in the list
    // for redo.
    EXPECT_EQ(history().position, 1u);
    undo.undo();
    EXPECT_EQ(object->frame.start, 0);
    EXPECT_FALSE(undo.canUndo());
    const auto linesBefore = log.lines.size();
    undo.undo();
    EXPECT_EQ(log.lines.size(), linesBefore) << "nothing to undo logs nothing";
    undo.redo();
    undo.redo();
    EXPECT_EQ(object->frame.start, 20);
    EXPECT_EQ(other->frame.start, 30);
    EXPECT_FALSE(undo.canRedo());
    // The history is back at its newest state, so this call must log nothing: the expected list
    // ends with the second redo.
    undo.redo();

    const std::vector<std::string> expected = {
        "INFO Undo::UndoService::undo Undo: 2", "INFO Undo::UndoService::undo Undo: 1",
        "INFO Undo::UndoService::redo Redo: 1", "INFO Undo::UndoService::redo Redo: 2"};
    EXPECT_EQ(log.texts(" "), expected);
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
}

// After a save, an undo or redo makes the project differ from the file again: closing must ask.
TEST_F(UndoServiceTest, UndoAndRedoAfterASaveMarkTheProjectModified)
{
    moveTo(object, 10);
    // Typed last, so the text step is the newest one and undoText can act on it.
    typeText(L"after");
    using Step = void (*)(UndoServiceTest&);
    // The order matters, as each step sets up the next: undoText moves the position from 0 to 1,
    // redoText back to 0, undo to 1 again and redo to 0.
    const std::pair<const char*, Step> steps[] = {
        {"undoText", [](UndoServiceTest& t) { t.undo.undoText(t.textItem()); }},
        {"redoText", [](UndoServiceTest& t) { t.undo.redoText(t.textItem()); }},
        {"undo", [](UndoServiceTest& t) { t.undo.undo(); }},
        {"redo", [](UndoServiceTest& t) { t.undo.redo(); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        undo.setModified(false);
        // Clearing the flag can itself notify the listeners with false, so the calls are emptied
        // only afterwards.
        modifiedCalls.clear();
        const std::size_t position = history().position;
        step(*this);
        ASSERT_NE(history().position, position) << "the step ran";
        EXPECT_TRUE(undo.isModified());
        EXPECT_EQ(modifiedCalls, std::vector<bool>{true});
    }
    // The last loop round left the position at 0, so there is no step left to redo.
    undo.setModified(false);
    undo.redo();
    EXPECT_FALSE(undo.isModified()) << "nothing to redo changes nothing";
}

TEST_F(UndoServiceTest, UnchangedGroupAddsNoStepAndKeepsRedo)
{
    moveTo(object, 10);
    undo.undo();
    modifiedCalls.clear();
    undo.setModified(false);
    modifiedCalls.clear();
    // The undo already put the object back at 0, so the record's before and after states are equal
    // and the commit drops the group. The undone step to 10 stays redoable.
    moveTo(object, 0);
    EXPECT_EQ(history().steps.size(), 1u);
    EXPECT_EQ(history().position, 1u);
    EXPECT_TRUE(undo.canRedo());
    EXPECT_FALSE(undo.isModified());
    EXPECT_TRUE(modifiedCalls.empty());
}

TEST_F(UndoServiceTest, NewChangeDropsTheRedoSteps)
{
    moveTo(object, 10);
    moveTo(object, 20);
    moveTo(object, 30);
    undo.undo();
    undo.undo();
    // Two of three steps are undone here. The new edit discards those two and adds its own: 3 - 2
    // + 1 = 2 steps, with the position back at 0.
    moveTo(other, 50);
    EXPECT_EQ(history().steps.size(), 2u);
    EXPECT_EQ(history().position, 0u);
    EXPECT_FALSE(undo.canRedo());
    // The first undo returns the other object from 50 to 0, the second returns this one from 10 to
    // 0.
    undo.undo();
    undo.undo();
    EXPECT_EQ(object->frame.start, 0);
    EXPECT_EQ(other->frame.start, 0);
}

TEST_F(UndoServiceTest, UndoMaxKeepsTheNewestSteps)
{
    undo.undoMax = 3;
    for (std::int32_t start : {10, 20, 30, 40}) {
        moveTo(object, start);
    }
    EXPECT_EQ(history().steps.size(), 3u);
    // The kept steps are 10 to 20, 20 to 30 and 30 to 40, so three undos end at 10, not at the
    // original 0.
    undo.undo();
    undo.undo();
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(object->frame.start, 10) << "the oldest step went";
}

TEST_F(UndoServiceTest, UndoMaxOfZeroOrBelowKeepsNothingYetMarksModified)
{
    for (std::int32_t limit : {0, -1}) {
        SCOPED_TRACE(limit);
        undo.undoMax = limit;
        undo.setModified(false);
        modifiedCalls.clear();
        // The limit shifts the targets, giving 10 and 20 in the first round and 9 and 19 in the
        // second. No move lands where the object already is, so each one is a real change.
        moveTo(object, 10 + limit);
        moveTo(object, 20 + limit);
        EXPECT_TRUE(history().steps.empty());
        EXPECT_FALSE(undo.canUndo());
        EXPECT_TRUE(undo.isModified());
        EXPECT_EQ(modifiedCalls, std::vector<bool>{true}) << "the listeners hear true once";
    }
}

TEST_F(UndoServiceTest, ModifiedFlagCallsTheListenersOnChangeOnly)
{
    moveTo(object, 10);
    moveTo(object, 20);
    // The flag is already true from the first move, so neither the second move nor this call
    // notifies anyone.
    undo.setModified(true);
    undo.setModified(false);
    undo.setModified(false);
    EXPECT_EQ(modifiedCalls, (std::vector<bool>{true, false}));
}

TEST_F(UndoServiceTest, EachSceneUsesItsOwnHistory)
{
    undo.undoMax = 1;
    auto sceneA = edit.getCurrentScene();
    moveTo(object, 10);
    // With a limit of 1 this pushes out the step from 0 to 10 and leaves only the one from 10 to
    // 20.
    moveTo(object, 20);
    edit.setCurrentScene(1);
    EXPECT_EQ(undo.getHistory(), &scene().undoHistory);
    EXPECT_FALSE(undo.canUndo());
    // The current scene has no steps of its own, so the call must not reach into the first scene's
    // history.
    undo.undo();
    EXPECT_EQ(object->frame.start, 20);
    auto inB = addObject(0, 0, 9);
    moveTo(inB, 5);
    EXPECT_EQ(scene().undoHistory.steps.size(), 1u);
    edit.setCurrentScene(0);
    EXPECT_EQ(edit.getCurrentScene(), sceneA);
    // The edit in the second scene did not count against this scene's single step.
    EXPECT_EQ(sceneA->undoHistory.steps.size(), 1u) << "the limit applies per scene";
    undo.undo();
    EXPECT_EQ(object->frame.start, 10);
    EXPECT_EQ(inB->frame.start, 5);
}

TEST_F(UndoServiceTest, SecondBeginGroupDiscardsThePushedRecords)
{
    // Drives the group by hand without an update section, so the commit has to be called
    // explicitly below.
    undo.beginGroup();
    undo.pushObjectUpdate(object);
    EXPECT_TRUE(undo.isGroupOpen());
    undo.beginGroup();
    EXPECT_EQ(undo.getPendingCount(), 0u);
    undo.pushObjectUpdate(other);
    other->frame.start = 1;
    // Changed as well, but its record went with the second beginGroup, so the committed step holds
    // one record and not two.
    object->frame.start = 1;
    undo.commit();
    EXPECT_FALSE(undo.isGroupOpen());
    ASSERT_EQ(history().steps.size(), 1u);
    EXPECT_EQ(history().steps.front().size(), 1u);
}

TEST_F(UndoServiceTest, RaisingCommitDropsOnlyThatRecord)
{
    LogCapture log;
    {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        undo.pushObjectUpdate(object);
        undo.pushEffectUpdate(object->effects.list.front());
        undo.pushObjectUpdate(other);
        scene().layers.updateObjectFrameSection(*object, 10, 109);
        scene().layers.updateObjectFrameSection(*other, 20, 119);
        effectOf(object).value.value = 4;
        // Growing the effect after its record was pushed makes the item counts differ, which is
        // what raises when the commit compares both states.
        effectOf(object).addItem();
        section.objectsChanged = true;
    }
    ASSERT_EQ(history().steps.size(), 1u);
    EXPECT_EQ(history().steps.front().size(), 2u);
    EXPECT_TRUE(log.contains("different number of items.", " "));
    EXPECT_TRUE(log.contains("ERROR Undo::UndoService::commit", " "));
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    // The two object records around the dropped one still undo normally.
    undo.undo();
    EXPECT_EQ(object->frame.start, 0);
    EXPECT_EQ(other->frame.start, 0);
}

TEST_F(UndoServiceTest, RaisingRecordDuringUndoMovesThePositionAndSkipsTheRest)
{
    {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        // The push order decides the outcome: undo runs records from last to first, so the other
        // object comes first, then the effect, then this object.
        undo.pushObjectUpdate(object);
        undo.pushEffectUpdate(object->effects.list.front());
        undo.pushObjectUpdate(other);
        scene().layers.updateObjectFrameSection(*object, 10, 109);
        scene().layers.updateObjectFrameSection(*other, 20, 119);
        effectOf(object).value.value = 4;
        section.objectsChanged = true;
    }
    ASSERT_EQ(history().steps.front().size(), 3u);
    // Done after the commit, so the step is stored intact and the item count mismatch only shows
    // when the undo applies the effect record.
    effectOf(object).addItem();
    EXPECT_THROW(undo.undo(), std::runtime_error);
    // The position moves even though the undo threw, so the half-applied step now counts as
    // undone.
    EXPECT_EQ(history().position, 1u);
    EXPECT_EQ(other->frame.start, 0) << "the record after the failing one in undo order ran";
    EXPECT_EQ(object->frame.start, 10) << "the records before it did not";
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    EXPECT_EQ(scene().layers.entries[1]->objects.front(), other) << "the close still filed the lists";
}

TEST_F(UndoServiceTest, TypingOneCharacterInALongTextKeepsOnlyTheMiddle)
{
    LogCapture log;
    std::wstring text(10000, L'あ');
    // Set directly without a record, so the typed change below is the first and only step.
    textItem().text = text;
    text[5000] = L'い';
    typeText(text);
    ASSERT_EQ(history().steps.size(), 1u);
    using EffectRecord = Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>;
    // A reference cast throws std::bad_cast if the record is of another type, so the test fails
    // instead of reading wrong memory.
    const auto& record = dynamic_cast<const EffectRecord&>(history().steps.front().at(0));
    for (const auto* part : {&record.before, &record.after}) {
        const auto& clone = static_cast<const Effect::EffectItemText&>(*part->items[1]);
        EXPECT_EQ(clone.text.size(), 1u);
        // Only index 5000 differs: 5000 characters match before it and 10000 - 5000 - 1 = 4999
        // after it, leaving one stored character.
        EXPECT_EQ(clone.prefixLength, 5000);
        EXPECT_EQ(clone.suffixLength, 4999);
    }
    EXPECT_EQ(record.before.items[1]->toString(), "あ");

    undo.undoText(textItem());
    EXPECT_EQ(textItem().text, std::wstring(10000, L'あ'));
    EXPECT_TRUE(log.contains("INFO Undo::UndoService::undoText UndoText: 1", " "));
    undo.redoText(textItem());
    EXPECT_EQ(textItem().text, text);
    EXPECT_TRUE(log.contains("INFO Undo::UndoService::redoText Redo: 1", " "));
}

TEST_F(UndoServiceTest, ReducedTextUndoesIntoTheCurrentText)
{
    textItem().text = L"abcXdef";
    typeText(L"abcYdef");
    // The beginning and end are kept from the item's current text.
    undo.undoText(textItem());
    // The record stores only X and Y with three shared characters on each side, so the undo joins
    // abc, X and def.
    EXPECT_EQ(textItem().text, L"abcXdef");
    undo.redoText(textItem());
    EXPECT_EQ(textItem().text, L"abcYdef");
}

TEST_F(UndoServiceTest, TextUndoRefreshesTheTextPanelWithoutRebuilding)
{
    struct Panels {
        std::vector<std::string> calls;
    } panels;
    textItem().text = L"前";
    typeText(L"後");
    // The property, text and time panels exist; the colour panel does not.
    System::ScopedHooks<Edit::ProjectHooks> table(Edit::projectHooks());
    // The hooks go in after typeText has returned, so the refreshes of that edit's own close are
    // not recorded.
    table->forgetSectionState = [&] { panels.calls.push_back("forget"); };
    table->rebuildBlocks = [&] { panels.calls.push_back("rebuild"); };
    table->showsObject = [] { return true; };
    table->refreshBlocks = [&] { panels.calls.push_back("rows"); };
    table->refreshText = [&] { panels.calls.push_back("text"); };
    table->refreshTimeSetting = [&](const std::shared_ptr<Edit::Object>&) { panels.calls.push_back("time"); };
    int objectCalls = 0;
    // Keyed by the address of a local variable, so it has to be removed before the test returns.
    events.getInstance()->objectChangedListeners.subscribe(&objectCalls, [&](const auto&) { ++objectCalls; });
    // The text row re-reads its value with the other rows, once per step.
    undo.undoText(textItem());
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"rows", "text"}));
    EXPECT_EQ(objectCalls, 1);
    panels.calls.clear();
    undo.redoText(textItem());
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"rows", "text"}));
    // Steps back once more so that the plain redo below has the same text step to apply.
    undo.undoText(textItem());
    panels.calls.clear();
    undo.redo();
    // A plain redo takes the general path and rebuilds the blocks, where redoText only refreshed
    // the rows and the text.
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"rebuild", "time", "text"}));
    events.getInstance()->removeListeners(&objectCalls);
}

TEST_F(UndoServiceTest, TextStepsOfAnotherShapeAreLeftAlone)
{
    // A text change applied to two selected objects: a step of two records.
    {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        undo.pushEffectUpdate(object->effects.list.front());
        undo.pushEffectUpdate(other->effects.list.front());
        effectOf(object).text.text = L"二つ";
        effectOf(other).text.text = L"二つ";
    }
    // The newest step also changes the other object's text, and undoing it from one text field
    // would alter both, so undoText refuses it.
    undo.undoText(textItem());
    EXPECT_EQ(history().position, 0u);
    EXPECT_EQ(textItem().text, L"二つ");

    // A text step of another item, and one that changed another item too.
    undo.undoText(effectOf(other).text);
    EXPECT_EQ(history().position, 0u);
    {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        undo.pushEffectUpdate(object->effects.list.front());
        effectOf(object).text.text = L"三";
        // Both items belong to one effect and so to one record. Counting records is not enough
        // here: the extra changed item has to rule the step out.
        effectOf(object).value.value = 3;
    }
    undo.undoText(textItem());
    EXPECT_EQ(history().position, 0u);

    // redoText before a step that is not a text step of the item keeps the position.
    moveTo(object, 40);
    // Puts a move step next in line for redo, which redoText must not apply.
    undo.undo();
    ASSERT_EQ(history().position, 1u);
    undo.redoText(textItem());
    EXPECT_EQ(history().position, 1u);
    EXPECT_EQ(object->frame.start, 0);
    // The refused redoText left the step in place, so the plain redo can still apply it.
    undo.redo();
    EXPECT_EQ(object->frame.start, 40);
}

}  // namespace
