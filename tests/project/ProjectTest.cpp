/*
 * Checks how a Project keeps its scenes and how a lone Scene fills in its defaults. Scenes are
 * made through getOrCreateScene, moved, deleted or copied by direct calls, and then read back as
 * displayOrder numbers, as the id sequence of getSceneList or as the raw history queue. The test
 * bodies build their own projects, with no dialogs or edit service in between. The settings for
 * new scenes are shared state, so the test that changes them resets them before and after.
 */
#include "project/Project.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "project/Group.h"
#include "project/NewSceneSettings.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace {

using Edit::Project;
using Edit::Scene;

std::vector<std::int32_t> orderedIds(const Project& project)
{
    std::vector<std::int32_t> ids;
    for (const auto& scene : project.getSceneList()) {
        ids.push_back(scene->id);
    }
    return ids;
}

TEST(Project, DisplayOrderOfNewScenes)
{
    Project project;
    EXPECT_EQ(project.getOrCreateScene(0)->displayOrder, 0);
    project.getOrCreateScene(1);
    project.getOrCreateScene(2);
    // The order follows the scenes already there, not the id: with 0, 1 and 2 present, scene 5
    // gets order 3.
    EXPECT_EQ(project.getOrCreateScene(5)->displayOrder, 3);
    EXPECT_EQ(project.getOrCreateScene(5)->displayOrder, 3) << "an existing scene is returned as it is";
    EXPECT_EQ(project.scenes.size(), 4u);
}

TEST(Project, NewSceneIds)
{
    Project project;
    project.getOrCreateScene(0);
    EXPECT_EQ(project.getNewSceneId(), 1);
    project.getOrCreateScene(1);
    project.getOrCreateScene(2);
    project.getOrCreateScene(4);
    // Ids 0, 1, 2 and 4 are taken, so the gap at 3 is filled before 5 is used.
    EXPECT_EQ(project.getNewSceneId(), 3);
}

TEST(Project, InsertOrderBeforeAndAfter)
{
    struct Case {
        bool after;
        std::int32_t reference;  // -1: none
        std::vector<std::int32_t> wantIds;
        // The raw displayOrder can differ from the index in wantIds: with no reference the scene
        // gets 5 while standing at index 4.
        std::int32_t wantOrder;
    };
    // Root 0, A 1, B 2, C 3; the new scene has id 4.
    const std::vector<Case> cases = {
        {false, 2, {0, 1, 4, 2, 3}, 2},
        {true, 2, {0, 1, 2, 4, 3}, 3},
        {false, 0, {0, 4, 1, 2, 3}, 1},
        {false, -1, {0, 1, 2, 3, 4}, 5},
        {true, 3, {0, 1, 2, 3, 4}, 4},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.after << " " << item.reference);
        Project project;
        for (std::int32_t id = 0; id < 4; ++id) {
            project.getOrCreateScene(id);
        }
        auto scene = project.getOrCreateScene(4);
        const Scene* reference = item.reference < 0 ? nullptr : project.findScene(item.reference).get();
        if (item.after) {
            project.insertSceneOrderAfter(*scene, reference);
        } else {
            project.insertSceneOrderBefore(*scene, reference);
        }
        EXPECT_EQ(orderedIds(project), item.wantIds);
        EXPECT_EQ(scene->displayOrder, item.wantOrder);
        EXPECT_EQ(project.findScene(0)->displayOrder, 0);
    }
    Project project;
    auto root = project.getOrCreateScene(0);
    project.getOrCreateScene(1);
    // Moving the root is refused: it keeps order 0, so it stays first.
    project.insertSceneOrderBefore(*root, project.findScene(1).get());
    EXPECT_EQ(root->displayOrder, 0);
}

TEST(Project, DeleteScene)
{
    Project project;
    project.getOrCreateScene(0);
    auto kept = project.getOrCreateScene(3);
    auto object = kept->layers.entries[0]->objects.emplace_back(std::make_shared<Edit::Object>(0, 0, 5));
    project.getOrCreateScene(4);
    project.displaySceneId = 4;
    project.copiedScene = kept;

    // The root, the displayed scene 4 and the unknown id 9 are left alone, so three scenes remain.
    project.deleteScene(0);
    project.deleteScene(4);
    project.deleteScene(9);
    EXPECT_EQ(project.scenes.size(), 3u);

    project.deleteScene(3);
    EXPECT_EQ(project.scenes.size(), 2u);
    EXPECT_EQ(object->layer, -1);
    EXPECT_EQ(project.getCopiedScene(), nullptr);
    // The field still holds the deleted scene, but getCopiedScene answers with whatever scene now
    // has its id: null here, the new scene 3 below.
    EXPECT_EQ(project.copiedScene, kept);
    auto again = project.getOrCreateScene(3);
    EXPECT_EQ(project.getCopiedScene(), again);
}

TEST(Project, NavigationHistory)
{
    Project project;
    project.sceneHistory = {5, 3, 0};
    project.sceneHistoryPosition = 1;
    project.displaySceneId = 3;
    // The front is the newest visit. Position 1 stands on 3, so the 5 ahead of it is dropped
    // before 7 goes in front.
    project.pushSceneHistory(7);
    EXPECT_EQ(project.sceneHistory, (std::deque<std::int32_t>{7, 3, 0}));
    EXPECT_EQ(project.sceneHistoryPosition, 0);

    project.pushSceneHistory(3);
    EXPECT_EQ(project.sceneHistory.size(), 3u) << "pushing the displayed scene does nothing";

    Project empty;
    empty.displaySceneId = 2;
    empty.pushSceneHistory(4);
    EXPECT_EQ(empty.sceneHistory, (std::deque<std::int32_t>{4, 2}));

    Project many;
    // The first push also records the displayed scene 0, so 102 ids pass through a queue capped at
    // 100.
    for (std::int32_t id = 1; id <= 101; ++id) {
        many.pushSceneHistory(id);
        many.displaySceneId = id;
        EXPECT_LE(many.sceneHistory.size(), 100u);
    }
    ASSERT_EQ(many.sceneHistory.size(), 100u);
    EXPECT_EQ(many.sceneHistory.front(), 101);
    EXPECT_EQ(many.sceneHistory.back(), 2) << "the oldest entries (0 and 1) are gone";

    // Stepping back further than the queue holds empties it first.
    Project stepped;
    stepped.sceneHistory = {1};
    stepped.sceneHistoryPosition = 5;
    stepped.displaySceneId = 1;
    stepped.pushSceneHistory(2);
    EXPECT_EQ(stepped.sceneHistory, (std::deque<std::int32_t>{2, 1}));
}

TEST(Scene, DefaultsAndNames)
{
    Edit::NewSceneSettings::reset();
    Edit::NewSceneSettings::current().projectAudioRate = 22050;
    Edit::NewSceneSettings::current().gridX = L"8,x,4";
    Scene scene(12, 3);
    // Resetting before the checks shows that the scene took its values when it was constructed.
    Edit::NewSceneSettings::reset();
    EXPECT_EQ(scene.name, L"Scene12");
    EXPECT_EQ(Scene::makeDefaultName(0), L"Root");
    EXPECT_EQ(scene.audioRate, 22050);
    EXPECT_EQ(scene.width, 1920);
    // Reading "8,x,4" stops at the x, so the 4 is lost too.
    EXPECT_EQ(scene.view.gridX, (std::vector<std::int32_t>{8}));
    EXPECT_EQ(scene.view.gridY, (std::vector<std::int32_t>{16, -16}));
    EXPECT_EQ(scene.view.zoom.getValue(), 10000);
    scene.view.zoom.setValue(5);
    EXPECT_EQ(scene.view.zoom.getValue(), 20);
    EXPECT_EQ(scene.layers.getLayerCount(), 1);

    Project project;
    project.getOrCreateScene(2)->name = L"named";
    EXPECT_EQ(project.getSceneName(2), L"named");
    EXPECT_EQ(project.getSceneName(3), L"");
}

}  // namespace
