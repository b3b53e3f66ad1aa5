#include "plugin/CommonEditSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "plugin/CommonPluginService.h"
#include "plugin/PluginHooks.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace {

class CommonEditSectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        edit.getInstance()->setCurrentScene(1, false);
        zoomLength = 800000 / scene().view.zoom.getValue();
    }

    Edit::Scene& scene() { return *edit.getInstance()->getCurrentScene(); }
    Plugin::CommonEditSection& section() { return service.getInstance()->getEditSection(); }

    // The body runs in a full section, as a menu entry's function does.
    void inSection(const std::function<void(EDIT_SECTION*)>& body) { section().runFullSection(body); }

    void place(std::int32_t layer, std::int32_t start, std::int32_t end)
    {
        scene().layers.createObject(L"テキスト", layer, start, end);
        scene().layers.updateLayerObjectList();
    }

    System::ScopedHooks<Plugin::PluginHooks> hooks{Plugin::pluginHooks()};
    System::Singleton<Event::EventService> events;
    System::Singleton<Effect::EffectService> effects;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    System::Singleton<Plugin::CommonPluginService> service;
    std::int32_t zoomLength = 0;
};

// Creation: (objects on layer 0, frame, length) → the new range, or null with its log line.
TEST_F(CommonEditSectionTest, CreateObjectPlacesDefaultAndExplicitLengths)
{
    ASSERT_GT(zoomLength, 60);
    struct Case {
        const char* name;
        std::optional<std::pair<std::int32_t, std::int32_t>> existing;
        std::int32_t frame;
        std::int32_t length;
        std::optional<std::pair<std::int32_t, std::int32_t>> made;
    };
    const std::int32_t L = zoomLength;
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
        edit.getInstance()->setCurrentScene(++sceneId, false);
        if (c.existing) {
            place(0, c.existing->first, c.existing->second);
        }
        LogCapture log;
        OBJECT_HANDLE made = nullptr;
        OBJECT_LAYER_FRAME range{};
        inSection([&](EDIT_SECTION* e) {
            made = e->create_object(u"テキスト", 0, c.frame, c.length);
            range = e->get_object_layer_frame(made);
            EXPECT_EQ(e->count_object_effect(made, u"テキスト"), made ? 1 : 0);
        });
        if (!c.made) {
            EXPECT_EQ(made, nullptr);
            bool logged = false;
            for (const auto& line : log.snapshot()) {
                logged |= line.message.rfind("create object failed (", 0) == 0
                          && line.message.find("object overlap") != std::string::npos;
            }
            EXPECT_TRUE(logged);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(range.layer, 0);
        EXPECT_EQ(range.start, c.made->first);
        EXPECT_EQ(range.end, c.made->second);
        // One undo step takes the creation back.
        undo.getInstance()->undo();
        EXPECT_EQ(scene().layers.getEntry(0).objects.size(), c.existing ? 1u : 0u);
    }
}

// A deleted object's handle answers {-1, -1, 0} with a warning; deletion is one undo step.
TEST_F(CommonEditSectionTest, DeletedObjectHandle)
{
    place(2, 10, 20);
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
    ASSERT_FALSE(log.snapshot().empty());
    EXPECT_EQ(log.snapshot()[0].message, "invalid object handle");
    undo.getInstance()->undo();
    EXPECT_EQ(scene().layers.getEntry(2).objects.size(), 1u);
}

// Scene settings below 1 are refused with a warning; valid ones are taken.
TEST_F(CommonEditSectionTest, SceneSettingsBelowOneChangeNothing)
{
    scene().width = 640;
    scene().videoRate = 30;
    scene().audioRate = 44100;
    LogCapture log;
    inSection([](EDIT_SECTION* e) {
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

// The read-only table: null info, changing members only warn "unavailable", readers read.
TEST_F(CommonEditSectionTest, ReadSectionRefusesChanges)
{
    place(0, 0, 9);
    scene().layers.getEntry(0).objects[0]->name = L"名前";
    // Edit handles are made only while a plug-in registers; this reaches the table itself.
    EDIT_HANDLE* handle = section().createEditHandle(nullptr);
    LogCapture log;
    std::u16string name;
    EXPECT_TRUE(handle->call_read_section([](EDIT_SECTION* e) {
        EXPECT_EQ(e->info, nullptr);
        OBJECT_HANDLE object = e->find_object(0, 0);
        ASSERT_NE(object, nullptr);
        e->set_object_name(object, u"変更");
        EXPECT_EQ(std::u16string(e->get_object_name(object)), u"名前");
        EXPECT_EQ(e->create_object(u"テキスト", 1, 0, 0), nullptr);
    }));
    EXPECT_EQ(scene().layers.getEntry(0).objects[0]->name, L"名前");
    EXPECT_EQ(scene().layers.getLayerCount() > 1 ? scene().layers.getEntry(1).objects.size() : 0u, 0u);
    std::size_t unavailable = 0;
    for (const auto& line : log.snapshot()) {
        unavailable += line.message == "unavailable";
    }
    EXPECT_EQ(unavailable, 2u);

    // get_edit_info copies only the size asked for.
    scene().width = 111;
    scene().view.cursorFrame = 7;
    EDIT_INFO info;
    std::memset(&info, 0x5a, sizeof info);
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
    core->sendCommand = [&](Event::EventCommandType type, std::intptr_t, Event::CommandPayload* payload) {
        EXPECT_EQ(type, Event::EventCommandType::CallEditSection);
        std::unique_lock lock(mutex);
        pending = payload;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
        return true;
    };
    EDIT_HANDLE* handle = section().createEditHandle(nullptr);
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
        changed.wait(lock, [&] { return pending != nullptr; });
    }
    Plugin::CommonEditSection::runSentCall(pending);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(scene().name, L"別スレッド");
}

}  // namespace
