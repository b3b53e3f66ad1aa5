/*
 * Runs output modules through ExternalOutputPlugin and checks what they received and what they
 * wrote. A Job joins a writer to a fake source of known frames and samples; save calls the module,
 * which fetches its data through callbacks, and the test then reads the module's probes and the
 * written file. The last test lets OutputService run the jobs on its worker, where a refusal and a
 * fault are reported in different ways.
 */
#include "plugin/ExternalOutputPlugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MessageOf.h"
#include "OutputFakes.h"
#include "TestModules.h"
#include "plugin/OutputService.h"
#include "plugin/PngFileSave.h"
#include "effect/EffectService.h"

namespace {

namespace fs = std::filesystem;

std::wstring outputModulePath(const std::string& name)
{
    return TestModules::path(name, ".vno2");
}

template <class Result>
Result probe(const std::string& module, const char* name)
{
    return TestModules::call<Result>(outputModulePath(module), name);
}

// Reads the whole file. One that cannot be opened gives an empty vector, so callers check the size
// before they index.
std::vector<std::uint8_t> outputBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// All jobs write to this one path, so a result has to be read before the next save. An existing
// folder is no error.
fs::path outputPath()
{
    const fs::path folder = fs::path(testing::TempDir()) / "external_output";
    fs::create_directories(folder);
    return folder / "movie.tout";
}

// Keeps the source beside the file so that a test can ask afterwards which frames were fetched.
// The writer is taken by reference and has to outlive the job.
struct Job {
    Job(Plugin::ExternalOutputPlugin& writer, const Plugin::OutputSceneSettings& scene)
        : source(std::make_shared<OutputFakes::FakeOutputSource>(scene))
    {
        Plugin::OutputJobSetup setup;
        setup.path = outputPath().wstring();
        setup.scene = scene;
        setup.source = source;
        file = std::make_shared<Plugin::ExternalOutputFile>(writer, setup);
    }
    std::shared_ptr<OutputFakes::FakeOutputSource> source;
    std::shared_ptr<Plugin::ExternalOutputFile> file;
};

TEST(ExternalOutputPluginTest, TableGivesWriterFlagsAndSettingText)
{
    struct Case {
        const char* module;
        std::uint32_t flags;
        const wchar_t* settingText;
    } const cases[] = {
        {"testoutput", 1 | 2 | 4, L"quality 5"},
        // Flag 0 is picture and sound; no func_config, no settings entry.
        {"flagzerooutput", 1 | 2, L""},
        {"imageoutput", 8 | 4, L"quality 5"},
    };
    for (const Case& c : cases) {
        Plugin::ExternalOutputPlugin writer(outputModulePath(c.module));
        EXPECT_EQ(writer.name, L"Test Output");
        // Each of the two parts ends in a NUL, 20 + 1 + 6 + 1 = 28 characters. The length is
        // passed because the constructor would otherwise stop at the first NUL.
        EXPECT_EQ(writer.fileFilter, std::wstring(L"Test output (*.tout)\0*.tout\0", 28));
        EXPECT_EQ(writer.flags, c.flags) << c.module;
        EXPECT_EQ(writer.getSettingText(), c.settingText) << c.module;
        // Also called for the module without func_config, where it must do nothing and raise
        // nothing.
        writer.showSetting();
    }
}

TEST(ExternalOutputPluginTest, SaveHandsOutFramesAndSoundThroughTheCallbacks)
{
    Plugin::ExternalOutputPlugin writer(outputModulePath("testoutput"));
    // 1919 pixels of YUY2 are 3838 bytes, padded to 3840 per row.
    const auto scene = OutputFakes::makeScene(3, 1919, 4, 30, 1, 48000);
    Job job(writer, scene);
    ASSERT_TRUE(job.file->save());
    EXPECT_EQ(Plugin::outputFrameExchange().header.biSizeImage, 3840u * 4);

    const auto* info = probe<const OUTPUT_INFO*>("testoutput", "TestSeenInfo");
    EXPECT_EQ(info->flag, 3);
    EXPECT_EQ(info->width, 1919);
    EXPECT_EQ(info->height, 4);
    EXPECT_EQ(info->rate, 30);
    EXPECT_EQ(info->scale, 1);
    EXPECT_EQ(info->frameCount, 3);
    EXPECT_EQ(info->audioRate, 48000);
    EXPECT_EQ(info->audioChannels, 2);
    // Three frames at 30 a second last 0.1 s, which is 4800 samples at 48000.
    EXPECT_EQ(info->audioCount, 4800);
    EXPECT_EQ(probe<int>("testoutput", "TestPastEnd"), 10);
    EXPECT_EQ(probe<int>("testoutput", "TestBadFormat"), 0);
    EXPECT_EQ(probe<int>("testoutput", "TestAborted"), 0);
    EXPECT_EQ(job.file->progress.done.load(), 3u);
    EXPECT_EQ(job.file->getVideoBufferSize(), 8);
    EXPECT_EQ(job.file->getAudioBufferSize(), 2);

    const auto bytes = outputBytes(outputPath());
    const std::size_t frameBytes = 3840 * 4;
    // The module writes the frames first and the sound after them: 3 x 15360 + 4800 x 4 = 65280
    // bytes.
    ASSERT_EQ(bytes.size(), 3 * frameBytes + 4800 * 4);
    // The fake source fills frame k with the byte k.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[frameBytes + 100], 1);
    // Offset 3837 is the last picture byte of the first row; 3838 and 3839 are padding and are
    // left unchecked.
    EXPECT_EQ(bytes[2 * frameBytes + 3837], 2);
    // Sample s: left s, right -s.
    const auto sample = [&](std::size_t s, int channel) {
        // The two channels alternate, 2 bytes each, so sample 1000 on the left is at 46080 + 4000
        // = 50080.
        const std::size_t at = 3 * frameBytes + s * 4 + std::size_t(channel) * 2;
        // Low byte first. The cast restores the sign: -4799 is stored as 60737.
        return std::int16_t(bytes[at] | bytes[at + 1] << 8);
    };
    EXPECT_EQ(sample(1000, 0), 1000);
    EXPECT_EQ(sample(4799, 1), -4799);
}

TEST(ExternalOutputPluginTest, ImageFlagWritesTheCursorFrameOnly)
{
    Plugin::ExternalOutputPlugin writer(outputModulePath("imageoutput"));
    auto scene = OutputFakes::makeScene(30, 8, 2);
    scene.cursorFrame = 7;
    Job job(writer, scene);
    ASSERT_TRUE(job.file->save());
    const auto* info = probe<const OUTPUT_INFO*>("imageoutput", "TestSeenInfo");
    EXPECT_EQ(info->frameCount, 1);
    EXPECT_EQ(info->flag, 1);
    EXPECT_EQ(info->audioCount, 0);
    // A multiset would show a repeated fetch, so this also proves that frame 7 was asked for once.
    EXPECT_EQ(job.source->videoCalls, std::multiset<std::int32_t>{7});
}

TEST(ExternalOutputPluginTest, FaultInOutputBecomesAnErrorNamingTheCallAndPlugin)
{
    Plugin::ExternalOutputPlugin writer(outputModulePath("faultingoutput"));
    Job job(writer, OutputFakes::makeScene(2, 8, 2));
    const std::string message = TestSupport::messageOf([&] { job.file->save(); });
    EXPECT_NE(message.find("table.func_output"), std::string::npos) << message;
    EXPECT_NE(message.find("Test Output 1.0"), std::string::npos) << message;
}

TEST(ExternalOutputPluginTest, ServiceRegistersModulesAndReportsTheirEndings)
{
    OutputFakes::OutputHarness harness;
    harness.chosenPath = outputPath().wstring();
    Plugin::OutputService service(false);
    ASSERT_NE(service.registerPlugin(outputModulePath("refusingoutput")), nullptr);
    EXPECT_EQ(service.registerPlugin(outputModulePath("absent")), nullptr);
    ASSERT_EQ(harness.errors.size(), 1u);
    // rfind from position 0 yields 0 exactly when the text starts with this prefix.
    EXPECT_EQ(harness.errors[0].rfind(L"failed to register output plugin. [class Plugin::ExternalOutputPlugin]", 0), 0u);
    harness.errors.clear();
    // false from the plug-in takes the output's failure path.
    harness.runToEnd(service);
    service.outputFileEnd();
    EXPECT_EQ(harness.errors, std::vector<std::wstring>{L"failed to output file. [" + harness.chosenPath + L"]"});

    ASSERT_NE(service.registerPlugin(outputModulePath("faultingoutput")), nullptr);
    // The module list: the plug-in writers only, as output plug-ins.
    service.registerPlugin("class Plugin::PngFileSave", [] { return std::make_shared<Plugin::PngFileSave>(); });
    const auto rows = service.getModuleInfoList();
    // Three writers are registered by now, but the built-in PNG writer gets no row.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, L"Test Output");
    EXPECT_EQ(rows[1].name, L"Test Output");
    EXPECT_EQ(rows[1].information, L"Test Output 1.0");
    EXPECT_EQ(rows[1].typeLabel, L"出力プラグイン");
    EXPECT_EQ(rows[1].type, 7);
    harness.errors.clear();
    // Index 1 is the second writer registered, the one that faults.
    service.outputFile(1);
    // The job runs on the worker, so it has to be finished before it is ended and its exception
    // looked at.
    service.getWorker().waitIdle();
    service.outputFileEnd();
    ASSERT_EQ(harness.exceptions.size(), 1u);
    EXPECT_NE(harness.exceptions[0].find("table.func_output"), std::string::npos) << harness.exceptions[0];
}

}  // namespace
