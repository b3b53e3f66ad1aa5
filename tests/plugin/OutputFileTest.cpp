/*
 * Checks how an output job turns scene settings into frame and sample ranges and serves pictures
 * and sound from its source, and how the path, info and progress texts are built. Most tests run a
 * table of named cases. The job tests put a fake source behind the job whose data tells which
 * frame or sample it belongs to, so a wrong position shows in the values. With a read-ahead in the
 * setup, a request also fills caches in the background, which must be idle before the renders are
 * counted.
 */
#include "plugin/OutputFile.h"

#include <gtest/gtest.h>

#include "OutputFakes.h"
#include "plugin/OutputService.h"

namespace {

using OutputFakes::FakeOutputPlugin;
using OutputFakes::FakeOutputSource;
using OutputFakes::makeScene;

// The same scene goes to the setup and to the fake source, so that the two agree on length and
// rates. The read-ahead is a plain pointer that stays with the caller; left null, the job works
// without one.
Plugin::OutputJobSetup setupFor(const Plugin::OutputSceneSettings& scene, Plugin::OutputReadAhead* readAhead = nullptr)
{
    Plugin::OutputJobSetup setup;
    setup.path = L"/tmp/out.fak";
    setup.scene = scene;
    setup.source = std::make_shared<FakeOutputSource>(scene);
    setup.readAhead = readAhead;
    return setup;
}

// Selection ends are inclusive, so 10 to 19 is 10 frames. A start beyond the scene is pulled back
// to the last frame, 89, while a reversed selection keeps its start and gets a count of 0.
TEST(OutputFileTest, RangeOfSceneSelectionAndCursor)
{
    // The sample count is rounded from the number of frames, not taken between two rounded
    // positions. Frame 1 starts at 1601.6, rounded to 1602, and ends at 3203.2, rounded to 3203;
    // the difference would be 1601, but the expected count is 1601.6 rounded, 1602.
    struct Case {
        const char* name;
        std::int32_t selectionStart, selectionEnd;
        std::uint32_t flags;
        bool audioOutput;
        std::int32_t start, count;
        std::int64_t audioStart, audioCount;
    };
    // 90 frames at 30000/1001 and 48 kHz: 1601.6 samples a frame.
    const Case cases[] = {
        {"none", -1, -1, 3, true, 0, 90, 0, 144144},
        {"middle", 10, 19, 3, true, 10, 10, 16016, 16016},
        {"one frame rounds up", 1, 1, 3, true, 1, 1, 1602, 1602},
        {"past the end", 80, 200, 3, true, 80, 10, 128128, 16016},
        {"start past the end", 120, 150, 3, true, 89, 1, 142542, 1602},
        {"reversed", 50, 40, 3, true, 50, 0, 80080, 0},
        {"no sound", -1, -1, 3, false, 0, 90, 0, 0},
        {"cursor only", 10, 19, 9, true, 42, 1, 16016, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = makeScene(90, 320, 240, 30000, 1001);
        scene.selectionStart = c.selectionStart;
        scene.selectionEnd = c.selectionEnd;
        scene.audioOutput = c.audioOutput;
        // Only the case with flag 8 uses the cursor: start 42 and count 1 in spite of the
        // selection. Its audioStart still follows the selection, 10 * 1601.6 = 16016, with no
        // samples to read.
        scene.cursorFrame = 42;
        FakeOutputPlugin plugin(L"Fake", c.flags);
        OutputFakes::FakeOutputFile job(plugin, setupFor(scene), {});
        EXPECT_EQ(job.startFrame, c.start);
        EXPECT_EQ(job.frameCount, c.count);
        EXPECT_EQ(job.audioStart, c.audioStart);
        EXPECT_EQ(job.audioCount, c.audioCount);
        EXPECT_EQ(job.notify, (c.flags & 8) == 0);
        EXPECT_EQ(job.progress.total.load(), static_cast<std::uint32_t>(c.count));
    }
}

TEST(OutputFileTest, ReadAudioSamplesAcrossFramesAndPastTheEnd)
{
    // 10 frames at 30000/1001 and 48 kHz: blocks of 1601 or 1602 samples, 16016 in all.
    const auto scene = makeScene(10, 64, 48, 30000, 1001);
    FakeOutputPlugin plugin;
    OutputFakes::FakeOutputFile job(plugin, setupFor(scene), {});
    struct Case {
        const char* name;
        // Both are in samples from the start of the scene. 1000 plus 3000 ends at 4000 and touches
        // the blocks starting at 0, 1602 and 3203; 16000 plus 100 is cut at 16016, which leaves
        // 16.
        std::int64_t first, count;
        std::uint32_t formatTag;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"inside the first block", 10, 100, 1, 100},
        {"across two blocks", 1500, 300, 1, 300},
        {"across three blocks, float", 1000, 3000, 3, 3000},
        {"at a block start", 1602, 5, 1, 5},
        {"cut at the end", 16000, 100, 1, 16},
        {"past the end", 16016, 100, 1, 0},
        {"far past the end", 1000000, 10, 3, 0},
        {"nothing asked", 50, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& buffer = job.readAudioSamples(c.first, c.count, c.formatTag);
        // This has to stop the test on a mismatch, because the loop below takes sampleCount as its
        // bound into the data.
        ASSERT_EQ(buffer.sampleCount, c.expected);
        EXPECT_EQ(buffer.channels, 2u);
        // Two channels of 4-byte floats make 8 bytes a sample, two of 16-bit integers make 4.
        EXPECT_EQ(buffer.blockAlign, c.formatTag == 3 ? 8u : 4u);
        EXPECT_EQ(buffer.bitsPerSample, c.formatTag == 3 ? 32u : 16u);
        EXPECT_EQ(buffer.data.size, c.expected * buffer.blockAlign);
        for (std::uint32_t i = 0; i < buffer.sampleCount; ++i) {
            const std::int64_t sample = c.first + i;
            // The fake source stores each sample's own index, negated in the right channel for
            // float, so a value proves its position. The indices stay below 16016, which a float
            // holds exactly.
            if (c.formatTag == 3) {
                ASSERT_EQ(buffer.data.as<float>()[i * 2], static_cast<float>(sample)) << i;
                ASSERT_EQ(buffer.data.as<float>()[i * 2 + 1], -static_cast<float>(sample)) << i;
            } else {
                ASSERT_EQ(buffer.data.as<std::int16_t>()[i * 2], sample % 32768) << i;
            }
        }
    }
}

TEST(OutputFileTest, MissingBlockLeavesItsSamplesOut)
{
    const auto scene = makeScene(3, 64, 48, 30, 1, 300);  // 10 samples a frame
    FakeOutputPlugin plugin;
    auto setup = setupFor(scene);
    std::static_pointer_cast<FakeOutputSource>(setup.source)->failingAudio = {1};
    OutputFakes::FakeOutputFile job(plugin, setup, {});
    // The request covers samples 5 to 24, and the failing frame 1 would hold 10 to 19. Only 5 to 9
    // come before it.
    auto& buffer = job.readAudioSamples(5, 20, 1);
    // Frame 1 delivers nothing: the read ends at the gap instead of reading
    // frame 2's block from before its start.
    ASSERT_EQ(buffer.sampleCount, 5u);
    // The last sample delivered has index 5 + 4 = 9; the factor 2 steps over the right channel.
    EXPECT_EQ(buffer.data.as<std::int16_t>()[4 * 2], 9);
}

TEST(OutputFileTest, FramesAreClampedAndReadAhead)
{
    const auto scene = makeScene(10);
    Plugin::OutputReadAhead readAhead;
    FakeOutputPlugin plugin;
    auto setup = setupFor(scene, &readAhead);
    auto source = std::static_pointer_cast<FakeOutputSource>(setup.source);
    source->failingFrames = {8};
    OutputFakes::FakeOutputFile job(plugin, setup, {});

    // Frame numbers outside the scene are clamped, -5 to 0 and 25 to 9. The first pixel byte
    // carries the number of the frame rendered.
    auto image = job.getVideoFrame(-5, 87, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(image->pixels.data[0], 0);
    image = job.getVideoFrame(25, 87, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels.data[0], 9);

    // With a larger buffer a request also queues frames after the one asked for. Waiting for idle
    // lets those renders finish, so the loop below reads settled caches.
    job.setVideoBufferSize(6);
    image = job.getVideoFrame(3, 87, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels.data[0], 3);
    readAhead.waitVideoIdle();
    // Frames 3 to 6 were queued, each rendered once; the cached ones are not asked again.
    for (std::int32_t frame = 3; frame <= 6; ++frame) {
        image = job.getVideoFrame(frame, 87, false);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixels.data[0], frame);
    }
    readAhead.waitVideoIdle();
    {
        // Renders for the read-ahead record their calls from another thread, so the record is read
        // under the source's mutex.
        std::lock_guard lock(source->mutex);
        EXPECT_EQ(source->videoCalls.count(3), 1u);
        EXPECT_EQ(source->videoCalls.count(4), 1u);
        EXPECT_EQ(source->videoCalls.count(5), 1u);
    }
    EXPECT_LE(readAhead.getVideoCount(), 6u);

    // The source fails frame 8, and the caller gets an empty result, not a neighbouring frame.
    EXPECT_FALSE(job.getVideoFrame(8, 87, false));
    auto block = job.getAudioBlock(2, 1);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->sampleCount, 1600u);

    // A new job starts with empty caches and read-ahead 1.
    OutputFakes::FakeOutputFile next(plugin, setup, {});
    // The first job still exists here. Constructing another one on the same read-ahead empties the
    // caches, and the buffer size of 6 does not carry over.
    EXPECT_EQ(readAhead.getVideoCount(), 0u);
    EXPECT_EQ(readAhead.getAudioCount(), 0u);
    EXPECT_EQ(next.getVideoBufferSize(), 1);
    next.setAudioBufferSize(0);
    EXPECT_EQ(next.getAudioBufferSize(), 1);
}

TEST(OutputFileTest, DefaultOutputPath)
{
    struct Case {
        const char* name;
        const wchar_t* last;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"no output yet: the project folder", L"", L"/home/u/proj/"},
        {"an extension of the writer", L"/out/a.AVI", L"/out/a.AVI"},
        {"the second extension", L"/out/a.avi2", L"/out/a.avi2"},
        {"another extension is replaced", L"/out/a.png", L"/out/a.avi"},
        {"no extension is added", L"/out/movie", L"/out/movie.avi"},
        {"a dot in the folder only", L"/out.d/movie", L"/out.d/movie.avi"},
    };
    // The filter holds a description and its patterns, separated by null characters. An extension
    // listed there stays, compared without regard to case; a missing or foreign one becomes that
    // of the first pattern, .avi.
    FakeOutputPlugin plugin(L"AVI", 3, L"AVI (*.avi;*.avi2)\0*.avi;*.avi2\0\0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = makeScene(10);
        scene.projectPath = L"/home/u/proj/a.vnp2";
        scene.lastOutputPath = c.last;
        EXPECT_EQ(plugin.getDefaultOutputPath(scene), c.expected);
    }
}

TEST(OutputFileTest, OutputInfoText)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool audioOutput;
        std::int32_t selectionStart, selectionEnd;
        const wchar_t* expected;
    };
    // Flag 1 brings the size, rate and length, flag 2 the sound rate and length, and flag 8 cuts
    // the text down to the size. Without a picture the text still begins with the separator.
    const Case cases[] = {
        {"picture and sound", 3, true, -1, -1, L"320x240 / 29.97003fps / 44.1khz / 00:03.00"},
        {"sound off", 3, false, -1, -1, L"320x240 / 29.97003fps / 00:03.00"},
        {"sound only", 2, true, -1, -1, L" / 44.1khz / 00:03.00"},
        {"selection", 1, true, 0, 29, L"320x240 / 29.97003fps / 00:01.00(選択範囲)"},
        {"reversed selection", 1, true, 40, 30, L"320x240 / 29.97003fps / 00:00.00(選択範囲)"},
        {"cursor frame", 9, true, -1, -1, L"320x240"},
        {"nothing written", 4, true, -1, -1, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 90 frames last 90 * 1001 / 30000 = 3.003 seconds, shown as 00:03.00. The 30 frames of
        // the selection 0 to 29 last 1.001 seconds, shown as 00:01.00.
        auto scene = makeScene(90, 640, 480, 30000, 1001, 44100);
        // The output size differs from the scene's 640x480, so that the text reveals which of the
        // two it uses.
        scene.outputWidth = 320;
        scene.outputHeight = 240;
        scene.audioOutput = c.audioOutput;
        scene.selectionStart = c.selectionStart;
        scene.selectionEnd = c.selectionEnd;
        FakeOutputPlugin plugin(L"Fake", c.flags);
        EXPECT_EQ(plugin.getOutputInfoText(scene), c.expected);
    }
}

TEST(OutputFileTest, ProgressText)
{
    struct Case {
        std::uint32_t done, total;
        std::int64_t elapsed;
        const wchar_t* expected;
    };
    // The remaining time needs both enough progress and enough elapsed milliseconds: 14 of 100
    // after 60000 and 50 of 100 after 14999 lack it, 15 of 100 after 15000 has it. There 15 frames
    // in 15 seconds are 1 fps, so the 85 left take 00:01:25. A total of 0 gives 0.00% instead of a
    // division by zero.
    const Case cases[] = {
        {0, 0, 0, L"0.00% (0/0)"},
        {10, 80, 1000, L"12.50% (10/80)"},
        {14, 100, 60000, L"14.00% (14/100)"},
        {50, 100, 14999, L"50.00% (50/100)"},
        {15, 100, 15000, L"15.00% (15/100) | RemainingTime 00:01:25 (1.00fps)"},
        {100, 100, 40000, L"100.00% (100/100) | RemainingTime 00:00:00 (2.50fps)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Plugin::OutputService::makeProgressText(c.done, c.total, c.elapsed), c.expected);
    }
}

}  // namespace
