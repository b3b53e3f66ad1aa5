/*
 * Drives the plug-in editing interface from both ends: calls go in through the EDIT_SECTION table
 * or an EDIT_HANDLE, and results are read back from the scene, the undo service and the captured
 * log. The fixture owns the hooks and the services, and tests usually seed layers directly, act
 * inside a section, compare the scene, then undo once to show that the section was a single step.
 * Tests with several threads replace the sendCommand hook, so the payload of a waiting call
 * reaches the test thread, which plays the interface thread and runs it with runSentCall. The rest
 * covers refusals: bad names, bad settings, overlaps, deleted handles, read-only sections, nested
 * sections and a running file output.
 */
#include "plugin/CommonEditSection.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "OutputFakes.h"
#include "TestModules.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemNumber.h"
#include "media/TextDraw.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/FilterPluginService.h"
#include "effect/item/EffectItemButton.h"
#include "plugin/InputService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHooks.h"
#include "project/EditLock.h"
#include "project/EditService.h"
#include "project/NameValue.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/ReadSection.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace {

// Shared state of the tests. The services are held as Singleton members, so they live exactly as
// long as one test, and the helpers reach the scene directly, without a section, to set up and
// inspect what the table does.
class CommonEditSectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A current scene must exist before its zoom is read on the next line. Tests that need an
        // empty scene for each case switch to further ids in the same way.
        edit.getInstance()->setCurrentScene(1, false);
        // The frame count the tests expect for a new object when no length is given: a zoom of
        // 10000 gives 80 frames, 20000 gives 40. It is an integer division, so it belongs to this
        // zoom only and must be worked out again if a test changes the zoom.
        zoomLength = 800000 / scene().view.zoom.getValue();
    }

    Edit::Scene& scene() { return *edit.getInstance()->getCurrentScene(); }
    Plugin::CommonEditSection& section() { return service.getInstance()->getEditSection(); }

    // The body runs in a full section, as a menu entry's function does.
    void inSection(const std::function<void(EDIT_SECTION*)>& body) { section().runFullSection(body); }

    // Seeds a text object without going through a section. The list update follows the creation
    // directly, so the layer is up to date before a test queries it.
    void place(std::int32_t layer, std::int32_t start, std::int32_t end)
    {
        scene().layers.createObject(L"テキスト", layer, start, end);
        scene().layers.updateLayerObjectList();
    }

    // Like place(), but for a chosen effect and with the object handed back. The shared pointer
    // keeps the object alive in the test even after a section deletes it, so its address can still
    // be passed as a stale handle.
    std::shared_ptr<Edit::Object> placed(std::int32_t layer, std::int32_t start, std::int32_t end,
                                         const wchar_t* effect = L"テキスト")
    {
        scene().layers.createObject(effect, layer, start, end);
        scene().layers.updateLayerObjectList();
        // The object is found again by its start frame, so the requested range has to be free;
        // otherwise the lookup could return another object or none.
        return scene().layers.getEntry(layer).getObjectAt(start);
    }

    // {layer, start, end} of each object of a layer.
    std::vector<std::array<std::int32_t, 3>> layout(std::int32_t layer)
    {
        std::vector<std::array<std::int32_t, 3>> ranges;
        for (const auto& object : scene().layers.getEntry(layer).objects) {
            ranges.push_back({object->layer, object->frame.start, object->frame.end});
        }
        return ranges;
    }

    // True when a single line both starts with the prefix and contains the part; two lines that
    // each match one half do not count. An empty part matches any line with the prefix.
    static bool logged(const LogCapture& log, const std::string& prefix, const std::string& part)
    {
        for (const auto& line : log.snapshot()) {
            // Searching backwards from position 0 can only match at index 0, which makes rfind a
            // "starts with" test.
            if (line.message.rfind(prefix, 0) == 0 && line.message.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Declared first, so it is built before the services and destroyed after them: hooks a test
    // sets stay in place while the services shut down. Keep it above the singletons.
    System::ScopedHooks<Plugin::PluginHooks> hooks{Plugin::pluginHooks()};
    System::Singleton<Event::EventService> events;
    System::Singleton<Effect::EffectService> effects;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    System::Singleton<Plugin::CommonPluginService> service;
    // Taken from scene 1 in SetUp. The creation test also uses it for the scenes it switches to,
    // and so relies on a new scene starting with the same zoom.
    std::int32_t zoomLength = 0;
};

// Creation: (objects on layer 0, frame, length) → the new range, or null with its log line.
TEST_F(CommonEditSectionTest, CreateObjectPlacesDefaultAndExplicitLengths)
{
    // The clipping case starts at 50 with the next object at 100, so it only proves clipping when
    // the default length would reach past 99. A length above 60 ensures that.
    ASSERT_GT(zoomLength, 60);
    struct Case {
        const char* name;
        std::optional<std::pair<std::int32_t, std::int32_t>> existing;
        std::int32_t frame;
        std::int32_t length;
        std::optional<std::pair<std::int32_t, std::int32_t>> made;
    };
    const std::int32_t L = zoomLength;
    // Ends are inclusive. An explicit length of 5 from frame 10 ends at 10 + 5 - 1 = 14, while the
    // default length L ends at 10 + L, one frame more than the count suggests. Before an object at
    // 100 the default is cut to 99; a start at 150, inside 100 to 200, moves to 201. An explicit
    // 60 from frame 50 would end at 109 and is refused rather than shortened.
    const Case cases[] = {
        {"default length on an empty layer", std::nullopt, 10, 0, {{10, 10 + L}}},
        {"explicit length", std::nullopt, 10, 5, {{10, 14}}},
        {"default length clipped before the next object", {{100, 200}}, 50, 0, {{50, 99}}},
        {"starting inside an object moves behind it", {{100, 200}}, 150, 0, {{201, 201 + L}}},
        {"explicit length over an object", {{100, 200}}, 50, 60, std::nullopt},
    };
    std::int32_t sceneId = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scene of its own for each case, 11 onwards, so objects left by an earlier case cannot
        // cause an overlap.
        edit.getInstance()->setCurrentScene(++sceneId, false);
        if (c.existing) {
            place(0, c.existing->first, c.existing->second);
        }
        // Capturing starts after the seeding, so the line looked for below comes from the section.
        LogCapture log;
        OBJECT_HANDLE made = nullptr;
        OBJECT_LAYER_FRAME range{};
        inSection([&](EDIT_SECTION* e) {
            made = e->create_object(u"テキスト", 0, c.frame, c.length);
            // Also runs with a null handle in the refused case. The call has to cope with that,
            // and the count below is then expected to be 0.
            range = e->get_object_layer_frame(made);
            EXPECT_EQ(e->count_object_effect(made, u"テキスト"), made ? 1 : 0);
        });
        if (!c.made) {
            EXPECT_EQ(made, nullptr);
            EXPECT_TRUE(logged(log, "create object failed (", "object overlap"));
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(range.layer, 0);
        EXPECT_EQ(range.start, c.made->first);
        EXPECT_EQ(range.end, c.made->second);
        // One undo step takes the creation back.
        undo.getInstance()->undo();
        // The seeded object is still there: the undo took back the section's creation and nothing
        // before it.
        EXPECT_EQ(scene().layers.getEntry(0).objects.size(), c.existing ? 1u : 0u);
    }
}

// A deleted object's handle answers {-1, -1, 0} with a warning; deletion is one undo step.
TEST_F(CommonEditSectionTest, DeletedObjectHandle)
{
    place(2, 10, 20);
    // A handle is the plain address of the Edit::Object, so a test can take it from the layer's
    // list as well as from the table.
    OBJECT_HANDLE handle = scene().layers.getEntry(2).objects[0].get();
    inSection([&](EDIT_SECTION* e) { e->delete_object(handle); });
    EXPECT_TRUE(scene().layers.getEntry(2).objects.empty());
    LogCapture log;
    inSection([&](EDIT_SECTION* e) {
        const OBJECT_LAYER_FRAME range = e->get_object_layer_frame(handle);
        EXPECT_EQ(range.layer, -1);
        EXPECT_EQ(range.start, -1);
        EXPECT_EQ(range.end, 0);
    });
    // Stops the test before snapshot()[0] is read from an empty list.
    ASSERT_FALSE(log.snapshot().empty());
    EXPECT_EQ(log.snapshot()[0].message, "invalid object handle");
    undo.getInstance()->undo();
    EXPECT_EQ(scene().layers.getEntry(2).objects.size(), 1u);
}

// Scene settings below 1 are refused with a warning; valid ones are taken.
TEST_F(CommonEditSectionTest, SceneSettingsBelowOneChangeNothing)
{
    // Known values to compare with after the refused calls. The video scale is not set here, so
    // the 1 expected below is the value the scene starts with.
    scene().width = 640;
    scene().videoRate = 30;
    scene().audioRate = 44100;
    LogCapture log;
    inSection([](EDIT_SECTION* e) {
        // Each call carries one bad value: a width of 0 beside a valid height, a scale of 0 beside
        // a valid rate, a negative sample rate. One bad half is enough to refuse the pair.
        e->set_scene_size(0, 480);
        e->set_scene_frame_rate(30, 0);
        e->set_scene_sample_rate(-1);
    });
    EXPECT_EQ(scene().width, 640);
    EXPECT_EQ(scene().videoScale, 1);
    EXPECT_EQ(scene().audioRate, 44100);
    std::size_t warned = 0;
    for (const auto& line : log.snapshot()) {
        warned += line.message == "invalid scene settings.";
    }
    // Exactly one warning per refused call, so a call that warned twice or stayed silent would
    // show.
    EXPECT_EQ(warned, 3u);
    inSection([](EDIT_SECTION* e) {
        e->set_scene_size(320, 240);
        e->set_scene_frame_rate(60000, 1001);
        e->set_scene_sample_rate(48000);
    });
    EXPECT_EQ(scene().width, 320);
    EXPECT_EQ(scene().height, 240);
    EXPECT_EQ(scene().videoRate, 60000);
    EXPECT_EQ(scene().videoScale, 1001);
    EXPECT_EQ(scene().audioRate, 48000);
}

// A name the project file cannot hold (a line break, more than the limit) is refused
// with a log line and changes nothing, so the project still saves; one at the limit
// is taken and reads back the same.
TEST_F(CommonEditSectionTest, NamesTheProjectFileCannotHoldAreRefused)
{
    // An object whose items all save here, where no font list is loaded.
    placed(0, 0, 9, L"グループ制御");
    scene().name = L"元";
    const std::size_t layers = scene().layers.getLayerCount();
    auto& project = edit.getInstance()->project;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "common_names";
    std::filesystem::create_directories(folder);
    const std::wstring path = (folder / "names.vnp2").wstring();
    // The limit is counted in UTF-16 units here. The character used takes one unit, so the string
    // is exactly as long as the limit allows.
    const std::u16string atLimit(Edit::kNameLengthLimit, u'長');
    const struct {
        const char* label;
        std::u16string name;
        bool taken;
    } cases[] = {
        {"line feed", u"a\nb", false},
        {"carriage return", u"a\rb", false},
        {"trailing break", u"a\r\n", false},
        {"over the limit", std::u16string(Edit::kNameLengthLimit + 1, u'n'), false},
        {"at the limit", atLimit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring objectBefore = scene().layers.getEntry(0).objects[0]->name;
        const std::wstring sceneBefore = scene().name;
        LogCapture log;
        inSection([&](EDIT_SECTION* e) {
            e->set_object_name(e->find_object(0, 0), c.name.c_str());
            // Names a layer two past the first unused index. If the name is taken, the layers up
            // to it come into being: with 1 layer, index 3 is named and the count becomes 4, hence
            // layers + 3 below. A refused name must not create them.
            e->set_layer_name(std::int32_t(layers) + 2, c.name.c_str());
            e->set_scene_name(c.name.c_str());
        });
        // Copying unit by unit is enough because the names hold no surrogate pairs, so it works
        // for a wchar_t of 16 or 32 bits.
        const std::wstring wide(c.name.begin(), c.name.end());
        EXPECT_EQ(scene().layers.getEntry(0).objects[0]->name, c.taken ? wide : objectBefore);
        EXPECT_EQ(scene().name, c.taken ? wide : sceneBefore);
        EXPECT_EQ(scene().layers.getLayerCount(), c.taken ? layers + 3 : layers);
        for (const char* member : {"set_object_name", "set_layer_name", "set_scene_name"}) {
            // A captured line reads level, function and message, separated by bars. Checking the
            // function name shows that each of the three setters made its own refusal.
            EXPECT_EQ(log.contains(std::string("WARN|Plugin::CommonEditSection::") + member + "|name refused."), !c.taken)
                << member;
        }
        // Saving after a refusal as well shows that nothing unsaveable got into the project.
        EXPECT_NO_THROW(project.saveProjectFile(path));
    }
    // The id is read before the load and used to find the scene afterwards, so the checks look at
    // what came from the file and not at the scene edited above.
    const std::int32_t id = scene().id;
    project.loadProjectFile(path);
    const auto loaded = project.findScene(id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Media::toUtf16(loaded->name), atLimit);
    ASSERT_EQ(loaded->layers.getLayerCount(), layers + 3);
    EXPECT_EQ(Media::toUtf16(loaded->layers.getEntry(std::int32_t(layers) + 2).layer->name), atLimit);
    EXPECT_EQ(Media::toUtf16(loaded->layers.getEntry(0).objects.at(0)->name), atLimit);
}

// The read-only table: null info, changing members only warn "unavailable", readers read.
TEST_F(CommonEditSectionTest, ReadSectionRefusesChanges)
{
    place(0, 0, 9);
    scene().layers.getEntry(0).objects[0]->name = L"名前";
    // Edit handles are made only while a plug-in registers; this reaches the table itself.
    EDIT_HANDLE* handle = section().createEditHandle(nullptr);
    LogCapture log;
    std::u16string name;
    // The body captures nothing, so it can be passed as a plain function. The ASSERT inside it
    // leaves only the body and not the test, which is why the checks on the scene are repeated
    // after the call.
    EXPECT_TRUE(handle->call_read_section([](EDIT_SECTION* e) {
        EXPECT_EQ(e->info, nullptr);
        OBJECT_HANDLE object = e->find_object(0, 0);
        ASSERT_NE(object, nullptr);
        e->set_object_name(object, u"変更");
        EXPECT_EQ(std::u16string(e->get_object_name(object)), u"名前");
        EXPECT_EQ(e->create_object(u"テキスト", 1, 0, 0), nullptr);
        EXPECT_EQ(e->create_object_from_alias("[Object]\r\n", 1, 0, 0), nullptr);
        EXPECT_FALSE(e->set_object_item_value(object, u"テキスト", u"サイズ", "1"));
        EXPECT_FALSE(e->move_object(object, 2, 0));
        std::int32_t layer = 0;
        EXPECT_FALSE(e->pos_to_layer_frame(0, 0, &layer, &layer));
        // Reading an item still works after the refused write, so the refusal applies to a member
        // and does not end the section.
        EXPECT_NE(e->get_object_item_value(object, u"テキスト", u"サイズ"), nullptr);
    }));
    EXPECT_EQ(scene().layers.getEntry(0).objects[0]->name, L"名前");
    // Layer 1 may not exist at all, which is as good as empty here; the count is checked before
    // getEntry(1) is reached.
    EXPECT_EQ(scene().layers.getLayerCount() > 1 ? scene().layers.getEntry(1).objects.size() : 0u, 0u);
    std::size_t unavailable = 0;
    for (const auto& line : log.snapshot()) {
        unavailable += line.message == "unavailable";
    }
    // The six are set_object_name, both create calls, set_object_item_value, move_object and
    // pos_to_layer_frame. The find and the two getters do not warn. A further refused call in the
    // body means raising this number.
    EXPECT_EQ(unavailable, 6u);

    // get_edit_info copies only the size asked for.
    scene().width = 111;
    scene().view.cursorFrame = 7;
    EDIT_INFO info;
    // Every byte gets a known pattern, so a field the call did not write reads as 0x5a5a5a5a.
    std::memset(&info, 0x5a, sizeof info);
    // The first 40 bytes take in display_frame_start and stop before display_layer_start. A caller
    // built with a shorter structure therefore gets no write past its end.
    handle->get_edit_info(&info, 40);
    EXPECT_EQ(info.width, 111);
    EXPECT_EQ(info.frame, 7);
    EXPECT_EQ(info.display_frame_start, scene().view.displayFrame);
    EXPECT_EQ(info.display_layer_start, 0x5a5a5a5a);
}

// From another thread the section runs on the interface thread, and the caller returns after it.
TEST_F(CommonEditSectionTest, CallFromAnotherThreadRunsOnTheInterfaceThread)
{
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    std::mutex mutex;
    std::condition_variable changed;
    Event::CommandPayload* pending = nullptr;
    bool done = false;
    // Replaces delivery to the interface thread: it publishes the payload, wakes the test thread
    // and holds the worker until the section has run. The wait releases the mutex, so the test
    // thread can get in to read the payload.
    core->sendCommand = [&](Event::EventCommandType type, std::intptr_t, Event::CommandPayload* payload) {
        EXPECT_EQ(type, Event::EventCommandType::CallEditSection);
        std::unique_lock lock(mutex);
        pending = payload;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
        return true;
    };
    EDIT_HANDLE* handle = section().createEditHandle(nullptr);
    // Static because the section body may not capture. It is written and compared on the test
    // thread, and the worker never touches it.
    static std::thread::id ranOn;
    std::atomic<bool> answer{false};
    std::thread worker([&] {
        answer = handle->call_edit_section([](EDIT_SECTION* e) {
            ranOn = std::this_thread::get_id();
            e->set_scene_name(u"別スレッド");
        });
    });
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a payload that was published before this wait began, so the
        // wake-up cannot be missed.
        changed.wait(lock, [&] { return pending != nullptr; });
    }
    // Runs with the mutex free and before done is set. Until then the worker is still blocked
    // inside the call that sent the payload, so the payload is used only during that call.
    Plugin::CommonEditSection::runSentCall(pending);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    // Joining first makes the answer final, and it keeps the hook's captured locals alive for as
    // long as the worker can use them.
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(scene().name, L"別スレッド");
}

// A section that did not run whole answers false: one asked from inside another on
// the interface thread (its lock is refused), and one whose function failed, on the
// interface thread or sent there from another.
TEST_F(CommonEditSectionTest, ASectionThatFailedAnswersFalse)
{
    // The handle and the counters are static so that bodies without captures can reach them. They
    // are set again below because statics keep their values if the test runs more than once in a
    // process.
    static EDIT_HANDLE* handle = nullptr;
    handle = section().createEditHandle(nullptr);
    static int innerRan = 0;
    // -1 means that the outer body never got an answer, which keeps that apart from a refusal, 0.
    static int innerAnswer = -1;
    innerRan = 0;
    innerAnswer = -1;
    LogCapture log;
    EXPECT_TRUE(handle->call_edit_section([](EDIT_SECTION*) {
        // The inner call comes while the outer section is open on the same thread. It must return
        // false at once, without running its body, and the outer section must still complete with
        // true.
        innerAnswer = handle->call_edit_section([](EDIT_SECTION*) { ++innerRan; }) ? 1 : 0;
    }));
    EXPECT_EQ(innerAnswer, 0);
    EXPECT_EQ(innerRan, 0);
    EXPECT_TRUE(log.contains("ERROR|Plugin::CommonEditSection::call_edit_section|"));

    // Fails through the table itself: the 5000 bytes given to set_param_binary make the section
    // answer false. The same body is used on the interface thread here and from a worker further
    // down.
    const auto failing = [](EDIT_SECTION* e) {
        static std::array<std::uint8_t, 5000> bytes{};
        e->get_project_file(handle)->set_param_binary("key", bytes.data(), std::int32_t(bytes.size()));
    };
    EXPECT_FALSE(handle->call_edit_section(failing));
    // The form with a parameter takes the void pointer first, so the failing body is written out
    // again for its signature.
    EXPECT_FALSE(handle->call_edit_section_param(nullptr, [](void*, EDIT_SECTION* e) {
        static std::array<std::uint8_t, 5000> bytes{};
        e->get_project_file(handle)->set_param_binary("key", bytes.data(), std::int32_t(bytes.size()));
    }));
    // A section that succeeds straight after two failed ones shows that a failure does not leave
    // the edit lock held.
    EXPECT_TRUE(handle->call_edit_section([](EDIT_SECTION* e) { e->set_scene_name(u"成功"); }));

    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    std::mutex mutex;
    std::condition_variable changed;
    Event::CommandPayload* pending = nullptr;
    bool done = false;
    core->sendCommand = [&](Event::EventCommandType, std::intptr_t, Event::CommandPayload* payload) {
        std::unique_lock lock(mutex);
        pending = payload;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
        return true;
    };
    // Starts as true, so the false expected at the end must have been written by the call.
    std::atomic<bool> answer{true};
    std::thread worker([&] { answer = handle->call_edit_section(failing); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return pending != nullptr; });
    }
    // The body fails on this thread, yet the call returns normally here; the failure reaches the
    // worker as the false answer.
    Plugin::CommonEditSection::runSentCall(pending);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_FALSE(answer);
}

// Aliases: one object placed like a new one, or a group moved later until it fits.
TEST_F(CommonEditSectionTest, CreateObjectFromAliasPlacesOneObjectOrMovesAGroup)
{
    using Range = std::array<std::int32_t, 3>;
    // Three shapes of alias: one object without frames, one object with its own 30 frames (0 to
    // 29), and a group whose numbered sections each carry a layer and a frame range.
    const std::string one = "[Object]\r\n[Object.0]\r\neffect.name=テキスト\r\n";
    const std::string framed = "[Object]\r\nframe=0,29\r\n[Object.0]\r\neffect.name=テキスト\r\n";
    const std::string group = "[0]\r\nlayer=5\r\nframe=100,129\r\n[0.0]\r\neffect.name=テキスト\r\n"
                              "[1]\r\nlayer=6\r\nframe=110,119\r\n[1.0]\r\neffect.name=テキスト\r\n";
    struct Case {
        const char* name;
        // Only a reference, so the alias strings have to outlive the table of cases.
        const std::string& alias;
        std::optional<std::pair<std::int32_t, std::int32_t>> existing;
        std::int32_t zoom;
        std::int32_t frame;
        std::int32_t length;
        std::optional<Range> made;
        std::optional<Range> second;
        const char* logPart;
    };
    const std::string none = "[Nothing]\r\nkey=1\r\n";
    // Zoom 10000 gives 10 + 80 = 90, zoom 20000 gives 10 + 40 = 50. The framed alias keeps its 30
    // frames, 10 to 39, although a length of 5 is passed. The group keeps its inner distances:
    // layers 5 and 6 become 1 and 2, and frames 100 and 110 become 40 and 50. With 40 to 60 taken
    // it starts at 61, so its second object lands on 71 to 80; given a length of 10, it is refused
    // instead of moved.
    const Case cases[] = {
        {"one object, default length", one, std::nullopt, 10000, 10, 0, Range{1, 10, 90}, std::nullopt, nullptr},
        {"the zoom sets the default length", one, std::nullopt, 20000, 10, 0, Range{1, 10, 50}, std::nullopt,
         nullptr},
        {"default length clipped before the next object", one, {{60, 90}}, 10000, 10, 0, Range{1, 10, 59},
         std::nullopt, nullptr},
        {"the alias's own frames", framed, std::nullopt, 10000, 10, 5, Range{1, 10, 39}, std::nullopt, nullptr},
        {"explicit length over an object", one, {{60, 90}}, 10000, 50, 20, std::nullopt, std::nullopt,
         "object overlap"},
        {"a group where it was asked", group, std::nullopt, 10000, 40, 0, Range{1, 40, 69}, Range{2, 50, 59},
         nullptr},
        {"a group moves past an object", group, {{40, 60}}, 10000, 40, 0, Range{1, 61, 90}, Range{2, 71, 80},
         nullptr},
        {"a group of a given length does not move", group, {{40, 60}}, 10000, 40, 10, std::nullopt, std::nullopt,
         nullptr},
        {"no object at all", none, std::nullopt, 10000, 0, 0, std::nullopt, std::nullopt, "no object section."},
    };
    std::int32_t sceneId = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.getInstance()->setCurrentScene(++sceneId, false);
        // Set before the section runs, since the default length is worked out from the zoom of the
        // current scene.
        scene().view.zoom.setValue(c.zoom);
        if (c.existing) {
            place(1, c.existing->first, c.existing->second);
        }
        LogCapture log;
        OBJECT_HANDLE made = nullptr;
        OBJECT_LAYER_FRAME range{};
        inSection([&](EDIT_SECTION* e) {
            made = e->create_object_from_alias(c.alias.c_str(), 1, c.frame, c.length);
            if (made != nullptr) {
                range = e->get_object_layer_frame(made);
            }
        });
        EXPECT_EQ(made != nullptr, c.made.has_value());
        if (c.logPart != nullptr) {
            EXPECT_TRUE(logged(log, "create object alias failed (", c.logPart));
        }
        if (!c.made) {
            // A refusal leaves nothing half placed: layer 2 stays empty although the group's
            // second object would have fitted there.
            EXPECT_EQ(layout(1).size(), c.existing ? 1u : 0u);
            EXPECT_TRUE(layout(2).empty());
            continue;
        }
        // For a group the returned handle is the object on the first layer; the second one is
        // checked through the layout of layer 2.
        EXPECT_EQ((Range{range.layer, range.start, range.end}), *c.made);
        if (c.second) {
            EXPECT_EQ(layout(2), std::vector<Range>{*c.second});
        }
        // One undo step takes the whole alias back.
        undo.getInstance()->undo();
        EXPECT_EQ(layout(1).size(), c.existing ? 1u : 0u);
        EXPECT_TRUE(layout(2).empty());
    }
}

// An object's alias reads back as the same object; threads asking at once each get their own answer.
TEST_F(CommonEditSectionTest, ObjectAliasRoundTripsAndIsSafeOnSeveralThreads)
{
    // Movie objects: their items write without the fonts a text object needs.
    const auto first = placed(0, 0, 9, L"動画ファイル");
    const auto second = placed(1, 5, 24, L"動画ファイル");
    // The reading members are called on this table directly, without opening a section. That is
    // what lets the threads below share it.
    EDIT_SECTION* read = section().readTable();
    inSection([&](EDIT_SECTION* e) {
        // Different speeds, on top of different frames, so the two aliases cannot be mistaken for
        // each other.
        EXPECT_TRUE(e->set_object_item_value(first.get(), u"動画ファイル", u"再生速度", "50"));
        EXPECT_TRUE(e->set_object_item_value(second.get(), u"動画ファイル", u"再生速度", "150"));
    });
    // Copied into strings at once, so the comparisons below do not depend on how long the returned
    // text stays valid.
    const std::string firstAlias = read->get_object_alias(first.get());
    const std::string secondAlias = read->get_object_alias(second.get());
    EXPECT_EQ(firstAlias.rfind("[Object]\r\nframe=0,9\r\n", 0), 0u) << firstAlias;
    EXPECT_NE(firstAlias.find("[Object.0]\r\neffect.name=動画ファイル\r\n"), std::string::npos) << firstAlias;
    EXPECT_EQ(secondAlias.rfind("[Object]\r\nframe=5,24\r\n", 0), 0u) << secondAlias;

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // Neighbouring threads start on different objects and each thread swaps on every
                // pass. Answers kept in one buffer for all threads would sooner or later show the
                // other object's text.
                const bool odd = (t + i) % 2 != 0;
                const char* alias = read->get_object_alias(odd ? second.get() : first.get());
                // Null is tested first, because comparing a std::string with a null pointer is
                // undefined.
                if (alias == nullptr || alias != (odd ? secondAlias : firstAlias)) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);

    std::string copied;
    inSection([&](EDIT_SECTION* e) {
        // The alias covers frames 0 to 9, which is 10 frames, so a copy placed at 100 ends at 109.
        OBJECT_HANDLE copy = e->create_object_from_alias(firstAlias.c_str(), 3, 100, 0);
        ASSERT_NE(copy, nullptr);
        const OBJECT_LAYER_FRAME range = e->get_object_layer_frame(copy);
        EXPECT_EQ(range.start, 100);
        EXPECT_EQ(range.end, 109);
        // Held as a string before the next read, so the comparison does not set two returned
        // pointers against each other.
        copied = e->get_object_item_value(copy, u"動画ファイル", u"再生速度");
        EXPECT_EQ(copied, e->get_object_item_value(first.get(), u"動画ファイル", u"再生速度"));
        e->delete_object(first.get());
        // Deletion takes effect inside the same section: the handle already answers null here. The
        // shared pointer still owns the object, so no new object can have taken over its address.
        EXPECT_EQ(e->get_object_alias(first.get()), nullptr);
        EXPECT_EQ(e->get_object_item_value(first.get(), u"動画ファイル", u"再生速度"), nullptr);
    });
    // Written as "50" and read back with two decimals, so the text comes from the stored number
    // and not from the string that was passed in.
    EXPECT_EQ(copied, "50.00");
}

// Item writes: the n-th match, the item's range, hidden items, and one undo step per section.
// A filter plug-in's button: without a focused object nothing is called; with one, the
// callback runs in an edit section with the item records filled for that object at the
// cursor, and what it sets through the section lands in the object as one undo step.
TEST_F(CommonEditSectionTest, AFilterPluginsButtonCallsBackForTheFocusedObject)
{
    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks()};
    Plugin::FilterPluginService filters(false);
    const std::wstring module = TestModules::path("testfilter", ".vnf2");
    const auto plugin = filters.registerPlugin(module);
    ASSERT_NE(plugin, nullptr);
    // Must be set before registerFilterPlugins below, so that the plug-in's effect is known by
    // name when addEffect asks for it. Every effect created this way shares the one loaded
    // plug-in.
    Effect::effectHooks().filterPlugins = [plugin] {
        Effect::FilterPluginEntry entry;
        entry.create = [plugin] { return std::make_shared<Plugin::FilterPluginEffect>(plugin, true); };
        entry.typeName = "Plugin::FilterPluginEffect";
        entry.kind = plugin->kind;
        return std::vector<Effect::FilterPluginEntry>{entry};
    };
    effects.getInstance()->registerFilterPlugins();
    // Read through a pointer that the test module returns, so the order and types of the fields
    // must match the structure on the module's side.
    struct Pressed {
        int calls;
        double track;
        OBJECT_LAYER_FRAME place;
        bool changed;
    };
    // Returns a copy, so a value read earlier does not change when the button is pressed again.
    const auto pressed = [&module] { return *TestModules::call<const Pressed*>(module, "TestPressed"); };

    const auto object = placed(2, 10, 99);
    const auto effect = object->addEffect(L"Test Filter");
    ASSERT_NE(effect, nullptr);
    using Effect::EffectItem;
    // The effect's first item is the track and its last is the button; the test depends on that
    // order in the module.
    auto& track = EffectItem::to<Effect::EffectItemNumber>(*effect->items[0]);
    // Set directly and not in a section, so the undo at the end returns to 42 and not to the
    // track's initial value.
    track.setValueAt(42.0, 0);
    auto& button = EffectItem::to<Effect::EffectItemButton>(*effect->items.back());
    ASSERT_TRUE(button.onClick);

    scene().view.focusObject = nullptr;
    button.onClick();
    EXPECT_EQ(pressed().calls, 0);

    scene().view.focusObject = object;
    // Frame 20 lies inside the object's range of 10 to 99, so the callback gets values from a
    // point where the object is present.
    scene().view.cursorFrame = 20;
    button.onClick();
    const Pressed seen = pressed();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.track, 42.0);
    EXPECT_EQ(seen.place.layer, 2);
    EXPECT_EQ(seen.place.start, 10);
    EXPECT_EQ(seen.place.end, 99);
    EXPECT_TRUE(seen.changed);
    // The 150 was set by the module's callback through its section. The module had read 42 just
    // before, so the records were filled before the callback ran.
    EXPECT_EQ(track.getPointValueDouble(0), 150.0);
    // One undo step takes the change back.
    undo.getInstance()->undo();
    EXPECT_EQ(track.getPointValueDouble(0), 42.0);
}

// Each row writes one item in a section of its own, checks the answer and the stored points, and
// undoes the write if it was taken. The defaults are checked after every row, so rows do not
// depend on their order.
TEST_F(CommonEditSectionTest, SetObjectItemValueFindsClampsAndUndoes)
{
    const auto object = placed(0, 0, 99);
    object->addEffect(L"方向ブラー");
    object->addEffect(L"方向ブラー");
    const auto movie = placed(1, 0, 99, L"動画ファイル");
    // Returns the raw stored points of an item in the n-th effect of that name, counted from 0.
    // The counter drops only on a matching name and is negative after the hit, so a later effect
    // cannot match. An unknown effect or item gives an empty list.
    const auto points = [&](const wchar_t* effect, std::int32_t n, const wchar_t* item) {
        for (const auto& e : object->effects.list) {
            if (e->name == std::wstring(effect) && n-- == 0) {
                for (auto* entry : e->items) {
                    if (entry->name == item) {
                        return Effect::EffectItem::to<Effect::EffectItemNumber>(*entry).points;
                    }
                }
            }
        }
        return std::vector<std::int32_t>{};
    };
    const auto size = [&] { return points(L"テキスト", 0, L"サイズ"); };
    const auto blur = [&](std::int32_t n) { return points(L"方向ブラー", n, L"範囲"); };
    // Points are stored as scaled integers: the text size keeps two decimals, so 40.00 is 4000,
    // while the blur range is stored as it is, 20 for 20.
    ASSERT_EQ(size(), std::vector<std::int32_t>{4000});
    struct Case {
        OBJECT_HANDLE target;
        const char16_t* effect;
        const char16_t* item;
        const char* value;
        bool result;
        std::function<bool()> stored;
    };
    // Finite values are clamped: 5000 is stored as 100000, the upper bound of 1000.00, and a huge
    // negative one as 100, the lower bound of 1.00. The value 3e9 is already beyond a 32-bit
    // integer, so clamping has to come before the conversion. A comma list stores two points, 1000
    // and 2000. A suffix picks among effects of the same name: ":1" is the second and no suffix
    // the first, while ":2" with only two present, or a suffix that is no number, is refused.
    const Case cases[] = {
        {object.get(), u"テキスト", u"サイズ", "12.5", true, [&] { return size() == std::vector{1250}; }},
        {object.get(), u"テキスト", u"サイズ", "5000", true, [&] { return size() == std::vector{100000}; }},
        {object.get(), u"テキスト", u"サイズ", "1e300", true, [&] { return size() == std::vector{100000}; }},
        {object.get(), u"テキスト", u"サイズ", "3e9", true, [&] { return size() == std::vector{100000}; }},
        {object.get(), u"テキスト", u"サイズ", "-1e300", true, [&] { return size() == std::vector{100}; }},
        {object.get(), u"テキスト", u"サイズ", "10,20,直線移動,0", true, [&] { return size() == std::vector{1000, 2000}; }},
        // Numbers that are not finite are refused, also inside a moving track.
        {object.get(), u"テキスト", u"サイズ", "nan", false, [&] { return size() == std::vector{4000}; }},
        {object.get(), u"テキスト", u"サイズ", " -INF", false, [&] { return size() == std::vector{4000}; }},
        {object.get(), u"テキスト", u"サイズ", "infinity", false, [&] { return size() == std::vector{4000}; }},
        {object.get(), u"テキスト", u"サイズ", "10,nan,直線移動,0", false, [&] { return size() == std::vector{4000}; }},
        {object.get(), u"方向ブラー", u"範囲", "NaN", false, [&] { return blur(0) == std::vector{20}; }},
        {object.get(), u"方向ブラー:1", u"範囲", "7", true,
         [&] { return blur(0) == std::vector{20} && blur(1) == std::vector{7}; }},
        {object.get(), u"方向ブラー", u"範囲", "8", true,
         [&] { return blur(0) == std::vector{8} && blur(1) == std::vector{20}; }},
        {object.get(), u"方向ブラー:2", u"範囲", "9", false, [&] { return blur(0) == std::vector{20}; }},
        {object.get(), u"方向ブラー:x", u"範囲", "9", false, [&] { return blur(0) == std::vector{20}; }},
        {object.get(), u"テキスト", u"無い項目", "1", false, [] { return true; }},
        {movie.get(), u"動画ファイル", u"音声付き", "1", false, [] { return true; }},
        {nullptr, u"テキスト", u"サイズ", "1", false, [] { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Starts as the opposite of the expected answer, so a section that never ran its body
        // fails the check.
        bool result = !c.result;
        inSection([&](EDIT_SECTION* e) { result = e->set_object_item_value(c.target, c.effect, c.item, c.value); });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(c.stored());
        // A refused write leaves no undo step, so undoing here anyway would take back something
        // older.
        if (result) {
            undo.getInstance()->undo();
        }
        EXPECT_EQ(size(), std::vector<std::int32_t>{4000});
        EXPECT_EQ(blur(0), std::vector<std::int32_t>{20});
        EXPECT_EQ(blur(1), std::vector<std::int32_t>{20});
    }

    // Several writes to one effect are one undo step.
    inSection([&](EDIT_SECTION* e) {
        // The second write to the size wins, and a different item of the same effect is written as
        // well. One undo must bring back 4000 and 0 together, with no stop at 10.
        e->set_object_item_value(object.get(), u"テキスト", u"サイズ", "10");
        e->set_object_item_value(object.get(), u"テキスト", u"サイズ", "20");
        e->set_object_item_value(object.get(), u"テキスト", u"字間", "3");
    });
    EXPECT_EQ(size(), std::vector<std::int32_t>{2000});
    undo.getInstance()->undo();
    EXPECT_EQ(size(), std::vector<std::int32_t>{4000});
    EXPECT_EQ(points(L"テキスト", 0, L"字間"), std::vector<std::int32_t>{0});
}

// The panels showing the focused object follow a write; the effect hears of it (kind 7).
TEST_F(CommonEditSectionTest, SetObjectItemValueMarksTheFocusedObjectsPanels)
{
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    // Counts the calls of four hooks in one number. A focused object is expected to trigger each
    // of them once, which makes 4, and an object without focus none.
    int refreshed = 0;
    project->refreshColor = [&] { ++refreshed; };
    project->refreshText = [&] { ++refreshed; };
    project->forgetSectionState = [&] { ++refreshed; };
    // The property panel's rows read the value again.
    project->showsObject = [] { return true; };
    project->refreshBlocks = [&] { ++refreshed; };
    const auto object = placed(0, 0, 99);
    Effect::EffectBase& text = *object->effects.list.front();
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused);
        scene().view.focusObject = focused ? object : nullptr;
        refreshed = 0;
        // A different text on each pass, so a name kept from the first pass could not satisfy the
        // check in the second.
        const std::string value = focused ? "後" : "前";
        inSection([&](EDIT_SECTION* e) {
            EXPECT_TRUE(e->set_object_item_value(object.get(), u"テキスト", u"テキスト", value.c_str()));
        });
        EXPECT_EQ(refreshed, focused ? 4 : 0);
        // The shown name was kept from the last write until the event dropped it.
        EXPECT_EQ(text.getDisplayName(), System::utf8ToWide(value));
    }
}

// A layer-range item files the object's control range again at once.
TEST_F(CommonEditSectionTest, SetObjectItemValueRefilesLayerRanges)
{
    const auto group = placed(0, 0, 99, L"グループ制御");
    ASSERT_EQ(scene().layers.getEntry(0).controlRanges.size(), 1u);
    inSection([&](EDIT_SECTION* e) {
        EXPECT_TRUE(e->set_object_item_value(group.get(), u"グループ制御", u"対象レイヤー数", "3"));
        // Checked while the section is still open: later calls in the same section must already
        // see the new range, without waiting for the section to end.
        EXPECT_EQ(scene().layers.getEntry(0).controlRanges.at(0).layerCount, 3);
    });
    undo.getInstance()->undo();
    // The undo is followed by an explicit list update before the item is read back through the
    // table.
    scene().layers.updateLayerObjectList();
    EXPECT_EQ(std::string(section().readTable()->get_object_item_value(group.get(), u"グループ制御",
                                                                      u"対象レイヤー数")),
              "0");
}

// Moves: refused onto another object or negative places; onto its own range and another layer, undone in one step.
TEST_F(CommonEditSectionTest, MoveObjectChecksItsPlaceAndUndoes)
{
    using Range = std::array<std::int32_t, 3>;
    // Ten frames, 10 to 19. The object keeps that length in every accepted move, so the expected
    // end is the new start plus 9.
    const auto moved = placed(0, 10, 19);
    placed(1, 30, 39);
    struct Case {
        const char* name;
        std::int32_t layer;
        std::int32_t frame;
        std::optional<Range> result;
    };
    // At frame 25 the object would cover 25 to 34 and hit the one at 30 to 39. At frame 15 it
    // covers 15 to 24, which overlaps only its own old place and is allowed. Frame 40 is the first
    // free one after 39, so objects may touch.
    const Case cases[] = {
        {"negative frame", 0, -1, std::nullopt},
        {"negative layer", -1, 0, std::nullopt},
        {"onto another object", 1, 25, std::nullopt},
        {"over its own range", 0, 15, Range{0, 15, 24}},
        {"to a new layer", 4, 100, Range{4, 100, 109}},
        {"to a free place of a used layer", 1, 40, Range{1, 40, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool result = false;
        OBJECT_LAYER_FRAME range{};
        inSection([&](EDIT_SECTION* e) {
            result = e->move_object(moved.get(), c.layer, c.frame);
            range = e->get_object_layer_frame(moved.get());
        });
        EXPECT_EQ(result, c.result.has_value());
        if (c.result) {
            EXPECT_EQ((Range{range.layer, range.start, range.end}), *c.result);
            // Compares the pointers: the same object sits at the new place, not a copy, so handles
            // held by a plug-in stay usable after a move.
            EXPECT_EQ(scene().layers.getEntry(c.layer).getObjectAt(c.frame), moved);
            undo.getInstance()->undo();
        }
        // Holds for refused moves too, so a refusal must not have taken the object off its layer.
        EXPECT_EQ(layout(0), (std::vector<Range>{Range{0, 10, 19}}));
        EXPECT_EQ(layout(1), (std::vector<Range>{Range{1, 30, 39}}));
    }
    inSection([&](EDIT_SECTION* e) {
        // Deletes and moves in one section: the stale handle must be refused even before the
        // section ends.
        e->delete_object(moved.get());
        EXPECT_FALSE(e->move_object(moved.get(), 0, 0));
    });
}

// Media files through a test reader: support, information and an object that loads the file.
TEST_F(CommonEditSectionTest, MediaFileMembers)
{
    System::Singleton<Plugin::InputService> input;
    input.getInstance()->registerPlugin(TestModules::path("testinput", ".vni2"));
    input.getInstance()->updateExtTypeList();
    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks()};
    // These two hooks join the effect side to the input service of this test, so creating a media
    // object asks the same reader as the support check does. An unreadable file is passed on as no
    // information.
    effectHooks->hasInputExtension = [&](const std::wstring& extension, int stream) {
        return input.getInstance()->hasExtension(extension, stream);
    };
    effectHooks->getInputFile = [&](const std::wstring& path, int stream) -> std::optional<Effect::InputFileInfo> {
        const auto file = input.getInstance()->getInputFile(path, stream);
        if (!file) {
            return std::nullopt;
        }
        Effect::InputFileInfo info;
        info.video = (file->flags & Plugin::InputFile::HasVideo) != 0;
        info.audio = (file->flags & Plugin::InputFile::HasAudio) != 0;
        info.videoFrameCount = file->frameCount;
        return info;
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "common_media";
    std::filesystem::create_directories(folder);
    // Each file holds the single letter x. Since one .tin file is accepted and the other refused,
    // the difference does not come from the contents.
    const auto file = [&](const char* name) {
        std::ofstream(folder / name) << "x";
        return Media::toUtf16((folder / name).wstring());
    };
    const std::u16string clip = file("clip_rgb32_pcm.tin");
    const std::u16string refused = file("none.tin");
    const std::u16string other = file("clip.xyz");
    EDIT_SECTION* read = section().readTable();

    // With false, the extension alone decides, so the unreadable .tin file still counts as
    // supported. With true, the reader has to accept the file itself, and the same file is turned
    // down.
    EXPECT_TRUE(read->is_support_media_file(clip.c_str(), false));
    EXPECT_TRUE(read->is_support_media_file(refused.c_str(), false));
    EXPECT_FALSE(read->is_support_media_file(other.c_str(), false));
    EXPECT_TRUE(read->is_support_media_file(clip.c_str(), true));
    EXPECT_FALSE(read->is_support_media_file(refused.c_str(), true));

    MEDIA_INFO info{};
    ASSERT_TRUE(read->get_media_info(clip.c_str(), &info, sizeof info));
    EXPECT_EQ(info.video_track_num, 1);
    EXPECT_EQ(info.audio_track_num, 1);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 4);
    // The sound's 2 seconds are longer than the 10 pictures at 30000/1001.
    EXPECT_DOUBLE_EQ(info.total_time, 2.0);
    MEDIA_INFO part;
    // The same pattern as in the edit info check: with a size of 4 only the first field is written
    // and the second keeps the fill value.
    std::memset(&part, 0x5a, sizeof part);
    ASSERT_TRUE(read->get_media_info(clip.c_str(), &part, 4));
    EXPECT_EQ(part.video_track_num, 1);
    EXPECT_EQ(part.audio_track_num, 0x5a5a5a5a);
    EXPECT_FALSE(read->get_media_info(refused.c_str(), &info, sizeof info));

    LogCapture log;
    inSection([&](EDIT_SECTION* e) {
        // The extension is known but the reader refuses the file, so no object is made and frame 0
        // stays free for the next call.
        EXPECT_EQ(e->create_object_from_media_file(refused.c_str(), 0, 0, 0), nullptr);
        OBJECT_HANDLE made = e->create_object_from_media_file(clip.c_str(), 0, 0, 30);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(e->count_object_effect(made, u"動画ファイル"), 1);
        // The object above covers frames 0 to 29, so 5 frames from 10 overlap it. This is the
        // failure looked for in the log.
        EXPECT_EQ(e->create_object_from_media_file(clip.c_str(), 0, 10, 5), nullptr);
    });
    EXPECT_TRUE(logged(log, "create media file object failed (", "object overlap"));
    const auto object = scene().layers.getEntry(0).getObjectAt(0);
    ASSERT_TRUE(object);
    const std::wstring* path = nullptr;
    // getFilePath returns null for items that hold no file, so the first item with a path is used.
    // The pointer leads into the item, which the shared object above keeps alive.
    for (auto* item : object->effects.list.front()->items) {
        if (path == nullptr) {
            path = item->getFilePath();
        }
    }
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, (folder / "clip_rgb32_pcm.tin").wstring());
}

// The pointer's layer and frame: the drop position while a drop handler runs, else the
// timeline's last pointer position; a desktop point maps through the timeline's window.
TEST_F(CommonEditSectionTest, MouseLayerFrameFollowsDropsAndTheTimeline)
{
    // Keeps the desktop point passed to the hook. It stays empty when the hook is not called and
    // also when it is asked for the last pointer position.
    std::optional<std::pair<std::int32_t, std::int32_t>> asked;
    // Describes a timeline whose window starts at the desktop point (1000, 500). Without a desktop
    // point it reports the pointer at (250, 95), which lies inside the area that starts at (50,
    // 35).
    hooks->getTimelinePoint = [&](const std::optional<std::pair<std::int32_t, std::int32_t>>& screen) {
        asked = screen;
        Plugin::TimelinePoint point;
        point.x = screen ? screen->first - 1000 : 250;
        point.y = screen ? screen->second - 500 : 95;
        point.left = 50;
        point.top = 35;
        point.layerHeight = 30;
        point.zoom = 5000;
        point.firstLayer = 2;
        point.firstFrame = 100;
        point.inside = point.x >= point.left && point.y >= point.top;
        return std::optional(point);
    };
    // Static, since the handler must be a plain function; the plus sign turns the lambda into a
    // function pointer.
    static std::array<std::int32_t, 3> seen;
    auto* handler = +[](EDIT_SECTION* e, const char16_t*) {
        seen[0] = e->get_mouse_layer_frame(&seen[1], &seen[2]);
    };
    service.getInstance()->callFileDrop(handler, nullptr, nullptr, L"/tmp/dropped.txt", 7, 70);
    // The position comes from the two numbers passed with the drop, layer 7 and frame 70, although
    // the hook is set and would have given another one.
    EXPECT_EQ(seen, (std::array<std::int32_t, 3>{1, 7, 70}));
    EXPECT_FALSE(asked.has_value());

    std::int32_t layer = -1;
    std::int32_t frame = -1;
    bool inside = false;
    inSection([&](EDIT_SECTION* e) { inside = e->get_mouse_layer_frame(&layer, &frame); });
    EXPECT_TRUE(inside);
    // (95 - 35) / 30 is 2 layers below the first shown layer, 2, which makes 4. Across, 250 - 50
    // is 200 pixels; at zoom 5000 a pixel is 2 frames, so 100 + 400 = 500.
    EXPECT_EQ(layer, 4);
    EXPECT_EQ(frame, 500);
    inSection([&](EDIT_SECTION* e) { inside = e->pos_to_layer_frame(1010, 510, &layer, &frame); });
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(*asked, std::pair(1010, 510));
    // The desktop point becomes (10, 10) in the window, left of and above the area. The answer is
    // false, yet both outputs are written: 40 pixels to the left give 100 - 80 = 20, and the layer
    // stays at the first shown one.
    EXPECT_FALSE(inside);
    EXPECT_EQ(layer, 2);
    EXPECT_EQ(frame, 20);

    hooks->getTimelinePoint = nullptr;
    inSection([&](EDIT_SECTION* e) { inside = e->get_mouse_layer_frame(&layer, &frame); });
    // Without the hook there is no timeline to ask, and the call answers false.
    EXPECT_FALSE(inside);
}

// Ends the run when a thread of a test never comes back, instead of hanging it.
class Watchdog {
public:
    explicit Watchdog(std::chrono::minutes limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              // wait_for returns the predicate's value, so false means that the limit passed with
              // the test still running. _Exit skips destructors, which could otherwise block on
              // joining the stuck threads.
              if (!changed_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fputs("watchdog: a section never completed\n", stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, so the change cannot fall between the waiter's check and its
            // sleep, where the notification would be lost.
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    // Must stay the last member: members are initialised in order of declaration, and the thread
    // uses the mutex, the condition and the flag as soon as it starts.
    std::thread thread_;
};

// While a render thread keeps reading frames under read sections, a plug-in thread's section
// runs on the interface thread and completes; the render thread itself is refused at once.
TEST_F(CommonEditSectionTest, SectionsFromOtherThreadsWhileFramesRender)
{
    // Declared first, so it is destroyed last and still watches over the joins and waits below.
    Watchdog watchdog(std::chrono::minutes(5));
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    std::mutex mutex;
    std::condition_variable changed;
    Event::CommandPayload* pending = nullptr;
    bool served = false;
    int sends = 0;
    core->sendCommand = [&](Event::EventCommandType, std::intptr_t, Event::CommandPayload* payload) {
        std::unique_lock lock(mutex);
        ++sends;
        pending = payload;
        changed.notify_all();
        changed.wait(lock, [&] { return served; });
        return true;
    };
    EDIT_HANDLE* handle = section().createEditHandle(nullptr);
    // Counts the bodies that ran in both callers. Atomic, because a body let through on the render
    // thread would run beside the other one.
    static std::atomic<int> ran{0};
    ran = 0;
    std::atomic<bool> stop{false};
    int frames = 0;
    std::optional<bool> renderAnswer;
    LogCapture log;
    std::thread render([&] {
        while (!stop) {
            // Held through the whole pass. The edit section asked for below therefore comes from a
            // thread that already holds the lock; waiting for it would never end, so it has to be
            // refused.
            Edit::ReadSection read = edit.getInstance()->getReadSection();
            if (!renderAnswer) {
                renderAnswer = handle->call_edit_section([](EDIT_SECTION*) { ++ran; });
            }
            // Taken while the read section is still held, and released before it. The test thread
            // must therefore not hold this mutex while it runs a section.
            std::lock_guard lock(mutex);
            ++frames;
            changed.notify_all();
        }
    });
    std::atomic<bool> answer{false};
    std::thread plugin([&] {
        answer = handle->call_edit_section([](EDIT_SECTION* e) {
            ++ran;
            e->set_scene_name(u"描画中");
        });
    });
    Event::CommandPayload* call = nullptr;
    {
        std::unique_lock lock(mutex);
        // Waiting for a frame as well ensures that the render thread has had its refusal, since
        // the frame count goes up only after that call.
        changed.wait(lock, [&] { return pending != nullptr && frames > 0; });
        // Copied out so that the mutex can be released before the section runs. Holding it could
        // deadlock: the render thread needs it to finish a frame and give up its read section.
        call = pending;
    }
    Plugin::CommonEditSection::runSentCall(call);
    int afterSection = 0;
    {
        std::lock_guard lock(mutex);
        served = true;
        // Noted under the mutex after the section, so a higher count later proves that rendering
        // carried on.
        afterSection = frames;
    }
    changed.notify_all();
    plugin.join();
    {
        // Frames go on after the section.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return frames > afterSection; });
    }
    stop = true;
    render.join();

    EXPECT_TRUE(answer);
    ASSERT_TRUE(renderAnswer.has_value());
    EXPECT_FALSE(*renderAnswer);
    EXPECT_EQ(ran.load(), 1);
    // Only the plug-in thread's call was sent. The refusal on the render thread came without going
    // to the interface thread.
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(scene().name, L"描画中");
    EXPECT_TRUE(logged(log, "called while the thread holds an edit section", ""));
}

// While a file output runs, every section form answers false at once and runs nothing.
TEST_F(CommonEditSectionTest, SectionsRefusedWhileAFileOutputRuns)
{
    OutputFakes::OutputHarness harness;
    System::Singleton<Plugin::OutputService> output;
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    int sends = 0;
    // Counts deliveries and runs nothing. The count has to stay 0, which shows that the refusal
    // comes before a call is sent.
    core->sendCommand = [&](Event::EventCommandType, std::intptr_t, Event::CommandPayload*) {
        ++sends;
        return true;
    };
    auto writer = std::make_shared<OutputFakes::FakeOutputPlugin>(L"Fake");
    std::promise<void> release;
    auto released = release.get_future().share();
    // Keeps the output running until the test releases it, so the checks in between cannot race
    // with its end. The future is shared so that the copyable body can hold it.
    writer->body = [released](OutputFakes::FakeOutputFile&) {
        released.wait();
        return true;
    };
    output.getInstance()->registerPlugin("FakeOutputPlugin", [&] { return writer; });
    // The plug-in just registered is the last one, so its index is the count minus 1.
    output.getInstance()->outputFile(std::int32_t(output.getInstance()->getPluginCount()) - 1);
    ASSERT_TRUE(output.getInstance()->isRunning());

    EDIT_HANDLE* handle = section().createEditHandle(nullptr);
    static int ran = 0;
    ran = 0;
    // The state is 2 while the output runs and 0 once it has ended, as checked further down.
    EXPECT_EQ(handle->get_host_app_state(), 2);
    EXPECT_FALSE(handle->call_edit_section([](EDIT_SECTION*) { ++ran; }));
    EXPECT_FALSE(handle->call_edit_section_param(nullptr, [](void*, EDIT_SECTION*) { ++ran; }));
    EXPECT_FALSE(handle->call_read_section([](EDIT_SECTION*) { ++ran; }));
    EXPECT_FALSE(handle->call_read_section_param(nullptr, [](void*, EDIT_SECTION*) { ++ran; }));
    bool fromThread = true;
    // The temporary thread is joined in the same statement, so a plain bool and a plain counter
    // are enough here.
    std::thread([&] { fromThread = handle->call_edit_section([](EDIT_SECTION*) { ++ran; }); }).join();
    EXPECT_FALSE(fromThread);
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(ran, 0);

    // The order matters: the body has to be released before the worker can become idle, and the
    // output is ended only after that. Waiting first would block for good.
    release.set_value();
    output.getInstance()->getWorker().waitIdle();
    output.getInstance()->outputFileEnd();
    EXPECT_EQ(handle->get_host_app_state(), 0);
    // The same handle works again after the output, so the refusal lasted only as long as the
    // output did.
    EXPECT_TRUE(handle->call_edit_section([](EDIT_SECTION*) { ++ran; }));
    EXPECT_EQ(ran, 1);
}

}  // namespace
