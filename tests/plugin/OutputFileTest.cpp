#include "plugin/OutputFile.h"

#include <gtest/gtest.h>

#include "OutputFakes.h"
#include "plugin/OutputService.h"

namespace {

using OutputFakes::FakeOutputPlugin;
using OutputFakes::FakeOutputSource;
using OutputFakes::makeScene;

Plugin::OutputJobSetup setupFor(const Plugin::OutputSceneSettings& scene, Plugin::OutputReadAhead* readAhead = nullptr)
{
    Plugin::OutputJobSetup setup;
    setup.path = L"/tmp/out.fak";
    setup.scene = scene;
    setup.source = std::make_shared<FakeOutputSource>(scene);
    setup.readAhead = readAhead;
    return setup;
}

TEST(OutputFileTest, RangeOfSceneSelectionAndCursor)
{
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

}  // namespace
