// The model cache's loader: keys with and without "*", failed loads.
#include "render/ModelCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/LogCapture.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "media/ModelBuffer.h"

namespace model_cache_test {

namespace {

namespace fs = std::filesystem;

class ModelCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(testing::TempDir()) / ("model_cache_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "m.obj") << "v 1 2 3\nv 4 5 6\nv 7 8 9\nvn 0 0 1\nf 1//1 2//1 3//1\n";
        path = System::utf8ToWide((folder / "m.obj").string());
    }
    void TearDown() override { fs::remove_all(folder); }

    System::Singleton<Setting::SettingService> settings;
    fs::path folder;
    std::wstring path;
};

TEST_F(ModelCacheTest, StarredKeyIsAnEntryOfItsOwnWithConvertedCoordinates)
{
    Cache::ModelCache cache;
    const auto plain = cache.getModel(path);
    const auto converted = cache.getModel(L"*" + path);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(plain, converted);
    EXPECT_EQ(cache.getStore().getCount(), 2u);
    // Winding reversed and z mirrored only under the star.
    EXPECT_EQ(plain->meshes[0].vertices[0].x, 1.0f);
    EXPECT_EQ(plain->meshes[0].vertices[0].z, 3.0f);
    EXPECT_EQ(converted->meshes[0].vertices[0].x, 7.0f);
    EXPECT_EQ(converted->meshes[0].vertices[0].z, -9.0f);
    EXPECT_EQ(converted->meshes[0].vertices[0].nz, -1.0f);
    EXPECT_EQ(cache.getStore().getTotal(), 2 * 3 * sizeof(Media::ModelVertex));
    // Found again, not loaded again.
    EXPECT_EQ(cache.getModel(path), plain);
}

TEST_F(ModelCacheTest, PreloadedModelIsWhatGetReturns)
{
    Cache::ModelCache cache;
    cache.preLoadModel(L"*" + path);
    const auto model = cache.getModel(L"*" + path);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(cache.getStore().find({L"*" + path, 0}), model);
}

TEST_F(ModelCacheTest, FailedLoadStoresNothingAndLogsOncePerLoad)
{
    Cache::ModelCache cache;
    LogCapture log;
    const std::wstring missing = System::utf8ToWide((folder / "gone.obj").string());
    const std::string line = "ERROR|Exception|obj file read failed in Media::ModelLoaderObj::loadFromFile()";
    EXPECT_EQ(cache.getModel(missing), nullptr);
    EXPECT_EQ(log.count(line), 1);
    EXPECT_EQ(cache.getModel(L"*" + missing), nullptr);
    EXPECT_EQ(log.count(line), 2);
    EXPECT_EQ(cache.getStore().getCount(), 0u);
    EXPECT_EQ(cache.getStore().getPendingCount(), 0u);
    // Not an OBJ file: nothing is read, nothing logged.
    EXPECT_EQ(cache.getModel(path + L".txt"), nullptr);
    EXPECT_EQ(log.count(line), 2);
}

}  // namespace

}  // namespace model_cache_test
