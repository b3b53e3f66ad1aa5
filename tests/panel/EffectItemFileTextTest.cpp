/*
 * Checks the plain functions that turn a path or scene id into the text of a row, list the scenes
 * that can be chosen and classify a media source. They take the project and the extension list as
 * arguments, so no panel or row is needed. Only the source kind test needs Plugin::InputService,
 * from which the image extensions are read.
 */
#include "panel/property/EffectItemFileText.h"

#include "core/Singleton.h"
#include "plugin/InputService.h"
#include "project/Project.h"
#include "project/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Component::MediaSource;

// Root, the current scene 1 and two more; scene 3 has no name.
Edit::Project makeProject()
{
    Edit::Project project;
    project.getOrCreateScene(0)->name = L"Root";
    project.getOrCreateScene(1)->name = L"今のシーン";
    project.getOrCreateScene(2)->name = L"背景";
    project.getOrCreateScene(3)->name = L"";
    return project;
}

TEST(EffectItemFileTextTest, FileAndFolderRowsShowTheNameAfterTheLastSeparator)
{
    const std::wstring placeholder = L"ファイルを選んでください";
    // Slash and backslash both count as separators. An empty path gives the placeholder if one is
    // passed and 未選択 if the pointer is null.
    const struct {
        const wchar_t* path;
        const std::wstring* placeholder;
        const wchar_t* shown;
    } cases[] = {
        {L"/media/video/clip.avi", nullptr, L"clip.avi"},
        {L"C:\\video\\clip.avi", nullptr, L"clip.avi"},
        {L"clip.avi", nullptr, L"clip.avi"},
        {L"/media/folder", nullptr, L"folder"},
        {L"", nullptr, L"未選択"},
        {L"", &placeholder, L"ファイルを選んでください"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Component::fileDisplayText(c.path, c.placeholder, L"テスト"), c.shown);
    }
}

TEST(EffectItemFileTextTest, MediaAndSceneRowsNameTheirSource)
{
    const Edit::Project project = makeProject();
    // -1 stands for no scene. *tempbuffer is a marker and not a file, so it gets a fixed name
    // instead of the text after a separator.
    const struct {
        const wchar_t* path;
        std::int32_t scene;
        const wchar_t* shown;
    } media[] = {
        {L"/media/image.png", -1, L"image.png"},
        {L"*tempbuffer", -1, L"仮想バッファ"},
        {L"", 2, L"背景"},
        {L"", -1, L"未選択"},
    };
    for (const auto& c : media) {
        EXPECT_EQ(Component::mediaDisplayText(c.path, c.scene, project, L"テスト"), c.shown);
    }
    // For a scene row 0 means no choice, so the root's own name is not shown although scene 0
    // exists.
    EXPECT_EQ(Component::sceneDisplayText(0, project, L"テスト"), L"未選択");
    EXPECT_EQ(Component::sceneDisplayText(2, project, L"テスト"), L"背景");
    EXPECT_EQ(Component::sceneDisplayText(3, project, L"テスト"), Edit::Scene::makeDefaultName(3));
    EXPECT_FALSE(Edit::Scene::makeDefaultName(3).empty());
}

TEST(EffectItemFileTextTest, SceneChoicesLeaveOutTheRootAndTheCurrentScene)
{
    Edit::Project project = makeProject();
    std::vector<std::int32_t> ids;
    for (const auto& scene : Component::selectableScenes(project, 1)) {
        ids.push_back(scene->id);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3}));

    Edit::Project alone;
    alone.getOrCreateScene(0);
    alone.getOrCreateScene(1);
    EXPECT_TRUE(Component::selectableScenes(alone, 1).empty());
    // With the root as the current scene only one scene drops out, so scene 1 is left.
    EXPECT_TRUE(Component::selectableScenes(alone, 0).size() == 1);
}

TEST(EffectItemFileTextTest, SourceKindsFollowTheInputReadersImageExtensions)
{
    System::Singleton<Plugin::InputService> inputs;
    System::Singleton<Plugin::InputService>::getInstance()->updateExtTypeList();
    const std::vector<std::wstring> images = Component::inputImageExtensions();
    ASSERT_NE(std::find(images.begin(), images.end(), L"png"), images.end());
    EXPECT_EQ(std::find(images.begin(), images.end(), L"avi"), images.end());
    // Case is ignored, so a.PNG is an image. A path whose extension is not among the images counts
    // as a video, even with no extension.
    const struct {
        const wchar_t* path;
        std::int32_t scene;
        MediaSource source;
    } cases[] = {
        {L"/media/a.png", -1, MediaSource::ImageFile},
        {L"/media/a.PNG", -1, MediaSource::ImageFile},
        {L"/media/a.avi", -1, MediaSource::VideoFile},
        {L"/media/noextension", -1, MediaSource::VideoFile},
        {L"*tempbuffer", -1, MediaSource::Buffer},
        {L"", 4, MediaSource::Scene},
        {L"", -1, MediaSource::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Component::mediaSourceOf(c.path, c.scene, images), c.source);
    }
}

}  // namespace
