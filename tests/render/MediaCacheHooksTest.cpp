#include "render/MediaCacheHooks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "project/Project.h"
#include "project/Scene.h"
#include "render/MediaCacheKey.h"

namespace media_cache_hooks_test {

namespace {

TEST(MediaCacheHooksTest, SceneNamesGiveTheirIdWithOrWithoutTheOutputStar)
{
    struct Case {
        const wchar_t* name;
        std::optional<std::int32_t> id;
    };
    const Case cases[] = {
        {L"*0", 0},
        {L"*12", 12},
        {L"*12*", 12},
        {L"*2147483647", 2147483647},
        {L"*2147483648", std::nullopt},
        {L"*99999999999", std::nullopt},
        {L"*", std::nullopt},
        {L"**", std::nullopt},
        {L"*-1", std::nullopt},
        {L"*1a", std::nullopt},
        {L"*1*2", std::nullopt},
        {L"*1**", std::nullopt},
        {L"1", std::nullopt},
        {L"/m/a.avi", std::nullopt},
        {L"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::wstring name = c.name;
        EXPECT_EQ(Cache::sceneIdOfName(name), c.id) << std::string(name.begin(), name.end());
    }
}

TEST(MediaCacheHooksTest, TheProjectsSceneGivesRatesAndLastFrame)
{
    Edit::Project project;
    auto scene = project.getOrCreateScene(3);
    scene->videoRate = 60000;
    scene->videoScale = 1001;
    scene->audioRate = 44100;
    scene->layers.lastFrame = 299;
    Cache::SceneMediaInfo info;
    ASSERT_TRUE(Cache::findSceneMediaInfo(project, L"*3", info));
    EXPECT_EQ(info.rate, 60000);
    EXPECT_EQ(info.scale, 1001);
    EXPECT_EQ(info.lastFrame, 299);
    EXPECT_EQ(info.audioRate, 44100);
    // The name a running file output uses is the same scene.
    Cache::SceneMediaInfo output;
    ASSERT_TRUE(Cache::findSceneMediaInfo(project, L"*3*", output));
    EXPECT_EQ(output.rate, 60000);
    EXPECT_FALSE(Cache::findSceneMediaInfo(project, L"*4", info));
    EXPECT_FALSE(Cache::findSceneMediaInfo(project, L"/m/3", info));
}

}  // namespace

}  // namespace media_cache_hooks_test
