/*
 * Opens small input modules, each built with its own behaviour, through ExternalInputPlugin and
 * compares what the reader reports with what the modules export about themselves. Words in a
 * file's name, such as rgb32, pcm, own or fault, decide which stream the test module offers for
 * it. A reader yields input files, and those yield pictures, blocks of sound and time conversions.
 * The last test goes through InputService, which finds the reader by extension.
 */
#include "plugin/ExternalInputPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "MessageOf.h"
#include "TestModules.h"
#include "core/CacheService.h"
#include "core/Text.h"
#include "effect/EffectService.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "platform/os/Library.h"
#include "plugin/InputService.h"

namespace {

std::wstring inputModulePath(const std::string& name)
{
    return TestModules::path(name, ".vni2");
}

class ExternalInputPluginTest : public testing::Test {
protected:
    // As a fixture member it exists before the readers, files and buffers of a test, which are
    // locals, and outlives them.
    Cache::CacheService caches;
};

TEST_F(ExternalInputPluginTest, TableGivesNameFilterAndReaderFlags)
{
    Plugin::ExternalInputPlugin reader(inputModulePath("testinput"));
    EXPECT_EQ(reader.name, L"Test Input");
    EXPECT_EQ(reader.information, L"Test Input 1.0");
    EXPECT_EQ(reader.getExtensionList(), std::vector<std::wstring>{L"tin"});
    EXPECT_EQ(reader.flags, Plugin::InputPlugin::ReadsVideo | Plugin::InputPlugin::ReadsAudio
                                | Plugin::InputPlugin::HasSetting);
    Plugin::ExternalInputPlugin plain(inputModulePath("noconfiginput"));
    EXPECT_EQ(plain.flags, Plugin::InputPlugin::ReadsVideo | Plugin::InputPlugin::ReadsAudio);
}

TEST_F(ExternalInputPluginTest, OpensOnlyFormatsTheHostReads)
{
    Plugin::ExternalInputPlugin reader(inputModulePath("testinput"));
    // The file flags add up: 1 for pictures, 2 for sound and 8 when the module converts times
    // itself, so the pcm file has 1 + 2 = 3 and the own file 1 + 8 = 9. A file with sound alone
    // has pixel format 0. The refused rows cover unsupported formats, a rate of 0, no channels and
    // no stream at all.
    struct Case {
        const wchar_t* file;
        bool opens;
        std::int32_t pixelFormat;
        std::uint32_t flags;
    } const cases[] = {
        {L"a_rgb24.tin", true, 88, 1},
        {L"a_rgb32.tin", true, 87, 1},
        {L"a_yuy2.tin", true, 107, 1},
        {L"a_kt64.tin", true, 11, 1},
        {L"a_wv64.tin", true, 10, 1},
        {L"a_zr48.tin", true, 13, 1},
        {L"a_rgb32_pcm.tin", true, 87, 3},
        {L"a_float.tin", true, 0, 2},
        {L"a_rgb32_own.tin", true, 87, 9},
        {L"a_rgb16.tin", false, 0, 0},
        {L"a_abcd.tin", false, 0, 0},
        {L"a_rgb32_tag2.tin", false, 0, 0},
        {L"a_rgb32_rate0.tin", false, 0, 0},
        {L"a_chan0.tin", false, 0, 0},
        {L"a_none.tin", false, 0, 0},
    };
    const std::wstring module = inputModulePath("testinput");
    for (const Case& c : cases) {
        // The module's counters run on over all cases, so both are noted before the open and the
        // differences are compared afterwards.
        const int opened = TestModules::call<int>(module, "TestOpenCount");
        const int closed = TestModules::call<int>(module, "TestCloseCount");
        auto file = reader.createInputFile(c.file, 0);
        ASSERT_EQ(file != nullptr, c.opens) << System::wideToUtf8(c.file);
        if (file) {
            EXPECT_EQ(file->flags, c.flags) << System::wideToUtf8(c.file);
            EXPECT_EQ(file->pixelFormat, c.pixelFormat) << System::wideToUtf8(c.file);
            // The handle is closed when its last owner goes, so the file has to be released before
            // the close counter is read again.
            file.reset();
        }
        // A handle the plug-in gave is closed once, also when the host refused the file.
        EXPECT_EQ(TestModules::call<int>(module, "TestCloseCount") - closed,
                  TestModules::call<int>(module, "TestOpenCount") - opened)
            << System::wideToUtf8(c.file);
    }
}

TEST_F(ExternalInputPluginTest, ReadsFramesSoundAndTimes)
{
    Plugin::ExternalInputPlugin reader(inputModulePath("testinput"));
    auto file = reader.createInputFile(L"/x/clip_rgb32_pcm.tin", 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->width, 6);
    EXPECT_EQ(file->height, 4);
    EXPECT_EQ(file->rate, 30000);
    EXPECT_EQ(file->scale, 1001);
    EXPECT_EQ(file->frameCount, 10);
    EXPECT_EQ(file->audioSampleCount, 88200);
    EXPECT_EQ(file->sampleRate, 44100);
    auto image = file->readVideo(2);
    ASSERT_NE(image, nullptr);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 6; ++x) {
            for (std::uint32_t i = 0; i < 4; ++i) {
                // Rows are stepped by pitch because they may be longer than 6 x 4 = 24 bytes. At x
                // 5, y 3, byte 3 the expected value is 5 + 48 + 128 + 3 = 184.
                ASSERT_EQ(image->pixels.data[y * image->pitch + x * 4 + i], std::uint8_t(x + 16 * y + 128 + i))
                    << x << "," << y << "," << i;
            }
        }
    }
    auto block = file->readAudio(1);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->sampleCount, 44100);
    // Block 1 starts at sample 44100, one second in. Sample 5 of channel 1 is 44100 + 5 + 1 =
    // 44106, which wraps to -21430 in 16 bits and becomes about -0.654 after the division.
    EXPECT_FLOAT_EQ(block->getChannelData(1)[5], float(std::int16_t(44100 + 5 + 1)) / 32768.0f);
    // Past the end the plug-in writes nothing: silence.
    auto after = file->readAudio(2);
    // Block 2 would start at sample 88200, which is already the sample count, so the whole block
    // lies past the end.
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getChannelData(0)[0], 0.0f);
    EXPECT_EQ(after->getChannelData(1)[44099], 0.0f);
    // Without flag 16 of the info the base rule converts; with it the plug-in does.
    EXPECT_EQ(file->timeToFrame(0.1), 2);
    auto own = reader.createInputFile(L"clip_rgb32_own.tin", 0);
    ASSERT_NE(own, nullptr);
    // The module's own rule counts 1000 frames a second here. The base rule at 30000/1001 would
    // give 7, since 0.25 s is 7.49 frames; in the same way 0.1 s is 2.997 frames and gave 2 above.
    EXPECT_EQ(own->timeToFrame(0.25), 250);
}

TEST_F(ExternalInputPluginTest, CallsAreSerialisedUnlessThePluginAllowsThreads)
{
    for (const auto& [name, most] : {std::pair{"serialinput", 1}, std::pair{"concurrentinput", 2}}) {
        Plugin::ExternalInputPlugin reader(inputModulePath(name));
        std::shared_ptr<Plugin::InputFile> a;
        std::shared_ptr<Plugin::InputFile> b;
        // One open runs on a second thread so that the two can meet inside the module.
        // TestMostAtOnce gives the largest number of calls that did: 2 if they may overlap, 1 if
        // the host makes them wait.
        std::thread other([&] { a = reader.createInputFile(L"a_rgb32.tin", 0); });
        b = reader.createInputFile(L"b_rgb32.tin", 0);
        // Until the join, a belongs to the other thread and must not be read.
        other.join();
        EXPECT_TRUE(a && b);
        EXPECT_EQ(TestModules::call<int>(inputModulePath(name), "TestMostAtOnce"), most) << name;
    }
}

TEST_F(ExternalInputPluginTest, MultiTrackSelectionIsClampedAndChecked)
{
    Plugin::ExternalInputPlugin reader(inputModulePath("multitrackinput"));
    // Track 5 is asked for but there are three video tracks, so the request is cut down to the
    // last index, 2.
    auto file = reader.createInputFile(L"a_rgb32.tin", 5);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->flags & Plugin::InputFile::MultiTrack, Plugin::InputFile::MultiTrack);
    EXPECT_EQ(file->videoTrackCount, 3);
    EXPECT_EQ(file->audioTrackCount, 0);
    EXPECT_EQ(TestModules::call<int>(inputModulePath("multitrackinput"), "TestSelectedTrack", 0), 2);
    // No audio track: none is selected.
    EXPECT_EQ(TestModules::call<int>(inputModulePath("multitrackinput"), "TestSelectedTrack", 1), -1);

    // A track answer the host does not accept makes the open return null, with no error thrown.
    Plugin::ExternalInputPlugin wrong(inputModulePath("wrongtrackinput"));
    EXPECT_EQ(wrong.createInputFile(L"a_rgb32.tin", 1), nullptr);
}

TEST_F(ExternalInputPluginTest, FaultInAReadBecomesAnErrorNamingTheCallAndModule)
{
    Plugin::ExternalInputPlugin reader(inputModulePath("testinput"));
    // Opening this file succeeds; the fault comes with the first read.
    auto faulting = reader.createInputFile(L"a_rgb32_fault.tin", 0);
    ASSERT_NE(faulting, nullptr);
    const std::string message = TestSupport::messageOf([&] { faulting->readVideo(0); });
    EXPECT_NE(message.find("table.func_read_video"), std::string::npos) << message;
    EXPECT_NE(message.find("testinput.vni2"), std::string::npos) << message;
    // The lock and the shared buffer were released: the next read goes through.
    auto file = reader.createInputFile(L"a_rgb32.tin", 0);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file->readVideo(0), nullptr);
}

TEST_F(ExternalInputPluginTest, SettingsReachTheModuleWithWindowAndInstance)
{
    const std::wstring path = inputModulePath("testinput");
    Plugin::ExternalInputPlugin reader(path);
    reader.showSetting(reinterpret_cast<void*>(std::uintptr_t(0x2a00007)));
    EXPECT_EQ(TestModules::call<std::uint64_t>(path, "TestConfigWindow"), 0x2a00007u);
    // Opening the loaded module again gives the handle the host holds, to compare with the one
    // func_config received. The close gives back just this extra reference.
    void* own = Platform::Os::openLibraryFile(System::wideToUtf8(path));
    EXPECT_EQ(TestModules::call<void*>(path, "TestConfigInstance"), own);
    Platform::Os::closeLibrary(own);
    // Without func_config nothing is called and nothing raises.
    Plugin::ExternalInputPlugin plain(inputModulePath("noconfiginput"));
    plain.showSetting(nullptr);
}

TEST_F(ExternalInputPluginTest, InputServiceRegistersAndMapsModules)
{
    Plugin::InputService service;
    ASSERT_NE(service.registerPlugin(inputModulePath("testinput")), nullptr);
    EXPECT_EQ(service.registerPlugin(inputModulePath("absent")), nullptr);
    // Extensions are looked up in a list, so it is brought up to date after the registration and
    // before the first query.
    service.updateExtTypeList();
    EXPECT_TRUE(service.hasExtension(L"tin", Plugin::InputService::Video));
    EXPECT_TRUE(service.hasExtension(L"tin", Plugin::InputService::Audio));
    auto file = service.openFile(L"/media/clip_yuy2.tin", Plugin::InputService::Video);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->pixelFormat, 107);
    EXPECT_EQ(service.getInputFile(L"/media/clip_rgb16.tin", Plugin::InputService::Video), nullptr);

    // The module list: readers with an information text, as input plug-ins.
    const auto rows = service.getModuleInfoList();
    const auto test = std::find_if(rows.begin(), rows.end(), [](const Effect::ModuleInfo& row) {
        return row.name == L"Test Input";
    });
    ASSERT_NE(test, rows.end());
    EXPECT_EQ(test->information, L"Test Input 1.0");
    EXPECT_EQ(test->typeLabel, L"入力プラグイン");
    EXPECT_EQ(test->type, 6);
    // Checks both directions: a reader with an information text must have a row, and one without
    // must have none.
    for (const auto& reader : service.getPluginList()) {
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const Effect::ModuleInfo& row) {
            return row.name == reader->name;
        });
        EXPECT_EQ(listed, !reader->information.empty()) << System::wideToUtf8(reader->name);
    }
}

}  // namespace
