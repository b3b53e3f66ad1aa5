/*
 * Checks the life of an update section: taking the edit lock, collecting flags, and acting on them
 * when it closes. Opening one counts the edit, stops playback and then locks. The close drops
 * affected renders under the lock, releases it, and then calls panels and listeners in a fixed
 * order. Recorder stands in for those panels and listeners and writes each call as text, so a test
 * can compare order and lock state in one list. Later tests cover exceptions, joined undo groups,
 * and readers and writers on several threads.
 */
#include "project/UpdateSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EditFixture.h"
#include "core/ScopedHooks.h"
#include "project/EditLock.h"
#include "project/ProjectHooks.h"
#include "project/ReadSection.h"

namespace {

// Every panel entry point and listener of the close, each noting its call and
// whether the calling thread still held the edit lock.
class Recorder {
public:
    // Takes the known object as a reference to the fixture's pointer, so name() compares with
    // whatever that pointer holds at the time of the call.
    Recorder(Event::EventService& events, std::shared_ptr<Edit::Object>& known) : events_(events), known_(known)
    {
        hooks_->forgetSectionState = [this] { note("forget"); };
        hooks_->rebuildBlocks = [this] { note("rebuild"); };
        hooks_->showsObject = [this] { return showing; };
        hooks_->refreshBlocks = [this] { note("rows"); };
        hooks_->refreshTimeSetting = [this](const std::shared_ptr<Edit::Object>& eventObject) {
            note("time:" + name(eventObject));
        };
        hooks_->refreshColor = [this] { note("color"); };
        hooks_->refreshText = [this] { note("text"); };
        // A null scene is written as "all", meaning renders of any scene; otherwise the scene's id
        // is noted.
        hooks_->removeStaleSceneRenders = [this](Edit::Scene* edited) {
            note("renders:" + (edited ? std::to_string(edited->id) : std::string("all")));
        };
        events.objectChangedListeners.subscribe(this, [this](const std::shared_ptr<Edit::Object>& object) {
            note("object:" + name(object));
        });
        events.layerChangedListeners.subscribe(this, [this] { note("layers"); });
        events.currentSceneListeners.subscribe(this, [this](int id) { note("scene:" + std::to_string(id)); });
        events.focusObjectListeners.subscribe(this, [this](const std::shared_ptr<Edit::Object>& object) {
            note("focus:" + name(object));
        });
        events.cursorFrameListeners.subscribe(this, [this](int frame) { note("frame:" + std::to_string(frame)); });
        events.currentLayerListeners.subscribe(this, [this](int layer) { note("layer:" + std::to_string(layer)); });
    }
    // Listeners capture this and so must leave before the members go. The hook table is released
    // afterwards, when hooks_ is destroyed.
    ~Recorder() { events_.removeListeners(this); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<std::string> calls;
    bool showing = true;

private:
    // Reduces the object to three words, so that expected lists can be written as plain strings.
    std::string name(const std::shared_ptr<Edit::Object>& object) const
    {
        if (!object) {
            return "empty";
        }
        return object == known_ ? "known" : "other";
    }
    // A section count of 0 on the calling thread means the lock is already free. A call made under
    // the lock gets the "(locked)" suffix and so fails any comparison that expects it later.
    void note(const std::string& call)
    {
        calls.push_back(Edit::EditLock::threadSectionCount() == 0 ? call : call + "(locked)");
    }

    System::ScopedHooks<Edit::ProjectHooks> hooks_{Edit::projectHooks()};
    Event::EventService& events_;
    std::shared_ptr<Edit::Object>& known_;
};

// The known object has to be declared before the recorder, which keeps a reference to it. It is
// also added before the recorder subscribes, so the setup leaves no calls in the list.
class UpdateSectionTest : public Fixture::EditTest {
public:
    UpdateSectionTest() : known(addObject(0, 0, 99)), recorder(*events.getInstance(), known) {}

    std::shared_ptr<Edit::Object> known;
    Recorder recorder;
};

// One row of the table: setFlags runs inside an open section, calls is the exact expected list
// after the close, and showing is what the showsObject hook answers.
struct CloseCase {
    const char* name;
    std::function<void(Edit::UpdateSection&, UpdateSectionTest&)> setFlags;
    std::vector<std::string> calls;
    bool showing = true;
};

// What an edit changed in its scene's picture or sound drops that scene's renders while the
// lock is still held; the rest is called once the lock is free.
TEST_F(UpdateSectionTest, CloseCallsWhatTheFlagsAskInOrderAfterTheLockIsFree)
{
    using S = Edit::UpdateSection;
    // The current scene has id 0, hence "renders:0". Flags that touch only panels, focus or cursor
    // expect no renders entry, as they leave picture and sound alone.
    const std::vector<CloseCase> cases = {
        {"no flags", [](S&, auto&) {}, {}},
        {"sections", [](S& s, auto&) { s.sectionsChanged = true; }, {"renders:0(locked)", "forget"}},
        {"effects and item values rebuild once",
         [](S& s, auto&) {
             // A rebuild already shows the new values, so the row refresh asked for by
             // itemValuesChanged is left out.
             s.effectsChanged = true;
             s.itemValuesChanged = true;
         },
         {"renders:0(locked)", "rebuild"}},
        {"item values refresh rows", [](S& s, auto&) { s.itemValuesChanged = true; }, {"renders:0(locked)", "rows"}},
        {"item values without a shown object", [](S& s, auto&) { s.itemValuesChanged = true; },
         {"renders:0(locked)"}, false},
        {"an undo group alone", [](S& s, auto&) { s.beginUndoGroup(); }, {"renders:0(locked)"}},
        {"time panel carries the event object",
         [](S& s, UpdateSectionTest& t) {
             s.timePanelChanged = true;
             // The same eventObject serves the time panel here and the object listeners in a later
             // case; left unset, both receive an empty pointer.
             s.eventObject = t.known;
         },
         {"time:known"}},
        {"time panel with any object", [](S& s, auto&) { s.timePanelChanged = true; }, {"time:empty"}},
        {"colour", [](S& s, auto&) { s.colorPanelChanged = true; }, {"color"}},
        {"text", [](S& s, auto&) { s.textPanelChanged = true; }, {"text"}},
        {"object changed",
         [](S& s, UpdateSectionTest& t) {
             s.objectChanged = true;
             s.eventObject = t.known;
         },
         {"renders:0(locked)", "object:known"}},
        {"layers", [](S& s, auto&) { s.layersChanged = true; }, {"renders:0(locked)", "layers"}},
        {"scene carries its id; any scene may render otherwise",
         [](S& s, auto&) {
             // A scene change widens the render removal from the edited scene to all of them. The
             // listeners get the id set here, 7, and not the id of the scene being edited.
             s.sceneChanged = true;
             s.sceneId = 7;
         },
         {"renders:all(locked)", "scene:7"}},
        {"focus",
         [](S& s, UpdateSectionTest& t) {
             t.scene().view.focusObject = t.known;
             s.focusChanged = true;
         },
         {"focus:known"}},
        {"cursor frame and layer",
         [](S& s, UpdateSectionTest& t) {
             // The flags carry no values: the close reads the frame and layer from the scene's
             // view, so both are set there.
             t.scene().view.cursorFrame = 42;
             t.scene().view.cursorLayer = 3;
             s.cursorFrameChanged = true;
             s.cursorLayerChanged = true;
         },
         {"frame:42", "layer:3"}},
        {"focused object taken out with only objectsChanged",
         [](S& s, UpdateSectionTest& t) {
             t.scene().view.focusObject = t.known;
             // Layer -1 marks the object as taken out, and removeDirty tells the close which layer
             // list to sweep. The focus is then cleared and announced although focusChanged was
             // never set.
             t.known->layer = -1;
             t.scene().layers.entries[0]->removeDirty = true;
             s.objectsChanged = true;
         },
         {"renders:0(locked)", "focus:empty"}},
        {"focused object still in the scene",
         [](S& s, UpdateSectionTest& t) {
             // The counterpart of the case above: with the object still on its layer,
             // objectsChanged alone announces no focus.
             t.scene().view.focusObject = t.known;
             s.objectsChanged = true;
         },
         {"renders:0(locked)"}},
        {"effects changed: the blocks and the three tool panels", [](S& s, auto&) { s.markEffectsChanged(); },
         {"renders:0(locked)", "rebuild", "time:empty", "color", "text"}},
        {"an object's effects changed: its event too",
         [](S& s, UpdateSectionTest& t) { s.markObjectEffectsChanged(t.known); },
         {"renders:0(locked)", "rebuild", "time:known", "color", "text", "object:known"}},
        {"timing changed",
         [](S& s, UpdateSectionTest& t) {
             s.markTimingChanged();
             // Set after the mark call on purpose: the object is read at the close, so the order
             // within the section does not matter.
             s.eventObject = t.known;
         },
         {"renders:0(locked)", "forget", "time:known", "object:known"}},
        {"every flag, in the close's order",
         [](S& s, UpdateSectionTest& t) {
             t.scene().view.focusObject = t.known;
             t.scene().view.cursorFrame = 5;
             t.scene().view.cursorLayer = 1;
             // With all flags set, the rows refresh is still missing because the rebuild covers
             // it, and the renders entry reads "all" because of sceneChanged.
             s.objectsChanged = s.effectsChanged = s.sectionsChanged = s.itemValuesChanged = true;
             s.timePanelChanged = s.colorPanelChanged = s.textPanelChanged = s.objectChanged = true;
             s.layersChanged = s.sceneChanged = s.focusChanged = s.cursorFrameChanged = true;
             s.cursorLayerChanged = true;
             s.sceneId = 2;
         },
         {"renders:all(locked)", "forget", "rebuild", "time:empty", "color", "text", "object:empty", "layers",
          "scene:2", "focus:known", "frame:5", "layer:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what earlier cases left behind. The case that takes the object out sets layer -1
        // and drops it from its list, so it is put back on layer 0 and filed again.
        known->layer = 0;
        scene().layers.setObjectLayer(known, 0);
        scene().layers.updateLayerObjectList();
        scene().view.focusObject.reset();
        // Cleared right before the section opens, so the list holds only what this case causes.
        recorder.calls.clear();
        recorder.showing = c.showing;
        {
            auto section = edit.beginUpdateSection();
            c.setFlags(section, *this);
        }
        // Compared after the inner scope ends, since the calls are made by the section's close.
        EXPECT_EQ(recorder.calls, c.calls);
        EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    }
}

TEST_F(UpdateSectionTest, TakenOutObjectLeavesTheListsAtTheClose)
{
    scene().view.focusObject = known;
    {
        auto section = edit.beginUpdateSection();
        // Only marks the removal; the object stays in the layer's list until the close sweeps it.
        known->layer = -1;
        scene().layers.entries[0]->removeDirty = true;
        section.objectsChanged = true;
    }
    EXPECT_TRUE(scene().layers.entries[0]->objects.empty());
    EXPECT_FALSE(scene().view.focusObject);
}

TEST_F(UpdateSectionTest, EditBeginsByCountingAndStoppingPlayback)
{
    std::vector<std::int32_t> stops;
    // The counter is global and may already have moved in other tests, so only the difference is
    // checked.
    const auto counter = Edit::editCounter.load();
    {
        System::ScopedHooks<Edit::ProjectHooks> hooks(Edit::projectHooks());
        // Installed in an inner scope, so the hook is gone again before the second section opens.
        // Sections declared after the hooks also close before them.
        hooks->stopPlayer = [&stops](std::int32_t flag) {
            stops.push_back(flag);
            EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0) << "playback stops before the lock is taken";
        };
        auto section = edit.beginUpdateSection();
        EXPECT_EQ(section.scene, edit.getCurrentScene());
        EXPECT_EQ(section.getLockDepth(), 1);
        EXPECT_EQ(Edit::EditLock::threadSectionCount(), 1);
    }
    // One opened section adds exactly one, whether or not anything was changed in it.
    EXPECT_EQ(Edit::editCounter.load(), counter + 1);
    EXPECT_EQ(stops, std::vector<std::int32_t>{0});
    // Without a player the hook is skipped.
    {
        auto section = edit.beginUpdateSection();
    }
    EXPECT_EQ(Edit::editCounter.load(), counter + 2);
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(UpdateSectionTest, ListenerOpensItsOwnSectionWithoutDeadlock)
{
    bool nestedOpened = false;
    bool readOpened = false;
    // Runs during the outer close. If the lock were still held, opening a section here would
    // raise, since a thread may hold only one at a time.
    events.getInstance()->layerChangedListeners.subscribe(&nestedOpened, [&] {
        {
            // The read section sits in its own scope so that it is closed before the update
            // section below opens.
            auto read = edit.getReadSection();
            readOpened = Edit::EditLock::threadSectionCount() == 1;
        }
        auto nested = edit.beginUpdateSection();
        nestedOpened = true;
        // Only the cursor flag is set: asking for layersChanged here would call this listener
        // again without end.
        nested.cursorFrameChanged = true;
        scene().view.cursorFrame = 9;
    });
    {
        auto section = edit.beginUpdateSection();
        section.layersChanged = true;
    }
    events.getInstance()->removeListeners(&nestedOpened);
    EXPECT_TRUE(readOpened);
    EXPECT_TRUE(nestedOpened);
    // The nested close finishes inside the outer one, so its frame call directly follows the
    // layers call that triggered it.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"renders:0(locked)", "layers", "frame:9"}));
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
}

TEST_F(UpdateSectionTest, ListenersOfTheTransactionLeaveAtItsClose)
{
    int calls = 0;
    {
        auto section = edit.beginUpdateSection();
        // Using the section's address as the key ties the subscription to the section. The close
        // calls the listener first and then removes it.
        events.getInstance()->layerChangedListeners.subscribe(&section, [&calls] { ++calls; });
        section.layersChanged = true;
    }
    EXPECT_EQ(calls, 1);
    // Calls the list directly, with no section involved, to show that the listener is gone and not
    // merely idle.
    events.getInstance()->layerChangedListeners.call();
    EXPECT_EQ(calls, 1);
}

TEST_F(UpdateSectionTest, RaisingStepIsLoggedAndTheCloseGoesOn)
{
    LogCapture log;
    // The recorder subscribed earlier under its own key, so it notes "layers" before this listener
    // throws, and removing by this leaves it in place.
    events.getInstance()->layerChangedListeners.subscribe(this, [] { throw std::runtime_error("listener failed"); });
    {
        auto section = edit.beginUpdateSection();
        section.layersChanged = true;
        section.sceneChanged = true;
        section.sceneId = 3;
    }
    events.getInstance()->removeListeners(this);
    EXPECT_TRUE(log.contains("listener failed", " "));
    // The scene call comes after layers in the close's order, so its presence shows that the
    // exception ended only its own step.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"renders:all(locked)", "layers", "scene:3"}));
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
}

TEST_F(UpdateSectionTest, ExceptionInsideTheEditReleasesTheLockAndCommitsTheGroup)
{
    try {
        auto section = edit.beginUpdateSection();
        section.beginUndoGroup();
        undo.pushObjectUpdate(known);
        known->frame.start += 10;
        known->frame.end += 10;
        section.objectsChanged = true;
        // Unwinding destroys the section, and that close commits the group like a normal one. The
        // moved object therefore still gets its undo step.
        throw std::runtime_error("edit failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    EXPECT_FALSE(undo.isGroupOpen());
    ASSERT_EQ(history().steps.size(), 1u);
    // Another thread gets the lock: it was released.
    std::atomic<bool> taken{false};
    // If the lock were still held, this thread would wait in beginUpdateSection and the join below
    // would never return.
    std::thread other([&] {
        auto section = edit.beginUpdateSection();
        taken = true;
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST_F(UpdateSectionTest, AGesturesStepsJoinItsGroupWhateverTheyRecord)
{
    // A drag opens the group, records the object, and changes it over several sections; one of
    // them records an effect the way an input does when it hears of its new range.
    undo.beginGroup();
    undo.pushObjectUpdate(known);
    const auto effect = known->effects.list.front();
    auto& value = static_cast<Fixture::ItemEffect&>(*effect).value;
    {
        auto section = edit.beginUpdateSection();
        // Without joining, the close of this section could end the group before the gesture is
        // over.
        section.joinUndoGroup();
        known->frame.end -= 10;
        section.objectsChanged = true;
    }
    {
        auto section = edit.beginUpdateSection();
        section.joinUndoGroup();
        // On a joined section this must keep the open group. Starting a new one would discard the
        // pushed object record, as a second beginGroup does.
        section.beginUndoGroup();
        undo.pushEffectUpdate(effect);
        value.value = 7;
        EXPECT_FALSE(section.commitUndo) << "the gesture commits, not its step";
    }
    EXPECT_TRUE(undo.isGroupOpen());
    EXPECT_TRUE(history().steps.empty());
    // The gesture's own commit turns both records into one step: the end moved from 99 to 89 and
    // the value from 0 to 7.
    undo.commit();
    ASSERT_EQ(history().steps.size(), 1u);
    EXPECT_EQ(history().steps.front().size(), 2u) << "the range and the effect in one step";
    undo.undo();
    EXPECT_EQ(known->frame.end, 99);
    EXPECT_EQ(value.value, 0);
}

TEST_F(UpdateSectionTest, SectionsLeaveTheThreadCountAtZero)
{
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    {
        auto read = edit.getReadSection();
        EXPECT_EQ(read.getLockDepth(), 1);
        EXPECT_EQ(Edit::EditLock::threadSectionCount(), 1);
        // Readers share the lock.
        std::atomic<std::int32_t> otherCount{-1};
        // Started while this thread still holds its read section. If readers excluded each other,
        // the join would hang. The count starts at -1, so a thread that stored nothing cannot pass
        // for a real count.
        std::thread other([&] {
            auto second = edit.getReadSection();
            otherCount = Edit::EditLock::threadSectionCount();
        });
        other.join();
        EXPECT_EQ(otherCount, 1) << "the count is per thread";
    }
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    {
        auto section = edit.beginUpdateSection();
        EXPECT_EQ(Edit::EditLock::threadSectionCount(), 1);
    }
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
}

TEST_F(UpdateSectionTest, ReaderWaitingForTheLockSeesTheSceneSwitchedUnderIt)
{
    std::shared_ptr<Edit::Scene> seen;
    std::thread reader;
    {
        auto section = edit.beginUpdateSection();
        // Started with the update section open, so the reader can only get the lock after the
        // close. It must pick its scene then; one picked before the wait would be scene 0.
        reader = std::thread([&] {
            auto read = edit.getReadSection();
            seen = read.scene;
        });
        // Gives the reader time to block on the lock; the result holds either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        edit.setCurrentScene(1);
        section.sceneChanged = true;
        section.sceneId = 1;
    }
    // Joined outside the section's scope: waiting inside it would block both threads for good. The
    // join also makes it valid to read seen here.
    reader.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->id, 1);
    edit.setCurrentScene(0);
}

TEST_F(UpdateSectionTest, EditGetsInWhileReadersKeepRetakingTheLock)
{
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        // Each reader holds its section through the sleep and takes a new one right away, so the
        // four holds overlap and the lock is seldom free by itself.
        readers.emplace_back([&] {
            bool counted = false;
            while (!stop) {
                auto read = edit.getReadSection();
                // Each reader counts itself once, and only while holding a section, so running
                // reaches 4 when all of them have truly had the lock.
                if (!counted) {
                    counted = true;
                    ++running;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    // Waits for all four readers, so the writer has to compete from its first round.
    while (running < 4) {
        std::this_thread::yield();
    }
    auto writer = std::async(std::launch::async, [&] {
        for (int round = 0; round < 20; ++round) {
            auto section = edit.beginUpdateSection();
        }
    });
    // Liveness only: a starved writer is reported after a generous wait, and
    // stopping the readers then lets it finish instead of hanging the run.
    const bool done = writer.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Has to be set before the get below, which otherwise could wait forever on a writer that the
    // readers keep out.
    stop = true;
    writer.get();
    // The threads are joined before the result is checked, as destroying a joinable std::thread
    // ends the program.
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_TRUE(done) << "the edit never got the lock while readers kept taking it";
}

TEST_F(UpdateSectionTest, SecondSectionOnTheSameThreadRaisesInsteadOfHanging)
{
    auto section = edit.beginUpdateSection();
    // Even a read section is refused while this thread holds the lock, because waiting for its own
    // section could never end.
    EXPECT_THROW(edit.getReadSection(), std::runtime_error);
    // The refused attempt leaves the count as it was: only the first section is still open.
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 1);
}

}  // namespace
