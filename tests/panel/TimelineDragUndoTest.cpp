#include "TimelineFixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "FileText.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "SourceFrames.h"
#include "effect/object/MediaCacheGeneration.h"

namespace timeline_drag_undo_test {

using namespace TimelineTest;

// The movie inputs read a 3-second, 30 fps clip with sound, the sound input a 3-second tone: their
// range events (kinds 4 and 5) change the play position and may cut an object back to its media.
class TimelineDragUndoTest : public TimelineFixture {
protected:
    TimelineDragUndoTest()
    {
        edit().settings.reset();
        Effect::EffectHooks& effects = Effect::effectHooks();
        effects.getInputFile = [](const std::wstring& path, int stream) -> std::optional<Effect::InputFileInfo> {
            Effect::InputFileInfo info;
            if (path.ends_with(L".avi")) {
                info.video = true;
                info.videoFrameCount = 90;
                info.rate = 30;
                info.scale = 1;
                info.width = 320;
                info.height = 240;
            } else if (stream == Effect::InputStream::Video) {
                return std::nullopt;
            }
            info.audio = true;
            info.sampleRate = 48000;
            info.audioSampleCount = 48000 * 3;
            info.channelCount = 1;
            info.audioTrackCount = 1;
            return info;
        };
        Effect::MediaCacheGeneration::advance();
        effectsHolder = std::make_unique<System::Singleton<Effect::EffectService>>();
    }
    ~TimelineDragUndoTest() override
    {
        effectsHolder.reset();
        edit().settings.reset();
    }

    // Opens the project text as the editor opens a file, then builds the panel over it.
    void open(const std::string& objects)
    {
        const std::string text = "[project]\nversion=2001000\nfile=" + projectPath.string() +
                                 "\ndisplay.scene=0\n[scene.0]\nscene=0\nvideo.width=320\nvideo.height=240\n"
                                 "video.rate=30\nvideo.scale=1\naudio.rate=48000\ndisplay.zoom=10000\n" +
                                 objects;
        TestSupport::writeText(projectPath, TestSupport::crlf(text));
        ASSERT_TRUE(edit().loadProject(projectPath.wstring(), false, true, false));
        makePanel();
    }

    // The project as it is saved, without the view (cursor, scroll, focus), which no undo restores.
    std::string saved()
    {
        edit().project.saveProjectFile(savedPath.wstring());
        std::istringstream lines(TestSupport::readText(savedPath));
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("cursor.") && !line.starts_with("display.") && !line.starts_with("focus=")) {
                kept += line + "\n";
            }
        }
        return kept;
    }

    void drag(int fromX, int fromY, int toX, int toY, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(fromX, fromY, modifiers);
        move((fromX + toX) / 2, (fromY + toY) / 2, modifiers);
        move(toX, toY, modifiers);
        release(toX, toY, modifiers);
    }
    std::size_t undoSteps() { return scene().undoHistory.steps.size() - scene().undoHistory.position; }

    const std::filesystem::path folder = std::getenv("QV_TEST_TMP");
    const std::filesystem::path projectPath = folder / "drag.vnp2";
    const std::filesystem::path savedPath = folder / "saved.vnp2";
    System::ScopedHooks<Effect::EffectHooks> effectHooksScope{Effect::effectHooks()};
    std::unique_ptr<System::Singleton<Effect::EffectService>> effectsHolder;
};

// The lines of one saved text that the other lacks, with their sections: "-[3.0] 再生位置=…" for a
// line only in `from`, "+…" for one only in `to`; empty when the two are the same.
std::string changes(const std::string& from, const std::string& to)
{
    const auto keyed = [](const std::string& text) {
        std::multiset<std::string> lines;
        std::istringstream in(text);
        std::string section;
        for (std::string line; std::getline(in, line);) {
            if (line.ends_with('\r')) {
                line.pop_back();
            }
            if (line.starts_with("[")) {
                section = line;
            } else {
                lines.insert(section + " " + line);
            }
        }
        return lines;
    };
    const auto a = keyed(from);
    const auto b = keyed(to);
    std::string result;
    for (const auto& line : a) {
        if (a.count(line) > b.count(line)) {
            result += "-" + line + "\n";
        }
    }
    for (const auto& line : b) {
        if (b.count(line) > a.count(line)) {
            result += "+" + line + "\n";
        }
    }
    if (result.empty() && from != to) {
        result = "the sections differ in order";
    }
    return result;
}

std::string movie(int number, int layer, const std::string& frames, const std::string& position = "")
{
    const std::string n = std::to_string(number);
    return "[" + n + "]\nlayer=" + std::to_string(layer) + "\nframe=" + frames + "\n[" + n +
           ".0]\neffect.name=動画ファイル\n" + (position.empty() ? "" : "再生位置=" + position + "\n") +
           "ファイル=/media/clip.avi\n[" + n + ".1]\neffect.name=標準描画\n";
}

std::string sound(int number, int layer, const std::string& frames)
{
    const std::string n = std::to_string(number);
    return "[" + n + "]\nlayer=" + std::to_string(layer) + "\nframe=" + frames + "\n[" + n +
           ".0]\neffect.name=音声ファイル\nファイル=/media/tone.wav\n[" + n + ".1]\neffect.name=音声再生\n";
}

// The placements a change gave the objects: its "+" lines of frames and layers.
std::string placements(const std::string& change)
{
    std::istringstream in(change);
    std::string result;
    for (std::string line; std::getline(in, line);) {
        const bool placed = line.find(" frame=") != std::string::npos || line.find(" layer=") != std::string::npos;
        if (line.starts_with("+") && placed) {
            result += (result.empty() ? "" : " | ") + line.substr(1);
        }
    }
    return result;
}

TEST_F(TimelineDragUndoTest, EveryStripDragIsUndoneAndRedoneWhole)
{
    // The panel fixture's clip with its point and its sound, two touching clips, a clip that starts
    // a second into its file, a short clip and one to move. Snapping would move the drags' ends.
    edit().settings.layerObjectMoveSnap = 0;
    open(movie(0, 0, "0,30,89") + sound(1, 1, "0,89") + movie(2, 2, "0,44") + movie(3, 2, "45,89", "1.5") +
         movie(4, 3, "100,159", "1.0") + movie(5, 4, "200,239") + movie(6, 5, "300,359"));
    const auto x = [this](std::int32_t frame) { return stripX(frame); };
    const auto y = [this](std::int32_t layer) { return rowY(layer); };
    // Ctrl+clicks on the first two layers' bodies select both for the drag that follows.
    const auto selectFirstTwo = [&] {
        click(x(50), y(0), Qt::ControlModifier);
        click(x(50), y(1), Qt::ControlModifier);
    };
    const struct {
        const char* name;
        std::function<void()> gesture;
        const char* placed;
    } rows[] = {
        {"the clip's end trimmed", [&] { drag(x(88), y(0), x(78), y(0)); }, "[0] frame=0,30,79"},
        {"the clip's start trimmed", [&] { drag(x(1), y(0), x(11), y(0)); }, "[0] frame=10,30,89"},
        {"the sound's end trimmed", [&] { drag(x(88), y(1), x(78), y(1)); }, "[1] frame=0,79"},
        {"the sound's start trimmed", [&] { drag(x(1), y(1), x(21), y(1)); }, "[1] frame=20,89"},
        {"the boundary of touching clips dragged right", [&] { drag(x(45), y(2), x(55), y(2)); },
         "[2] frame=0,54 | [3] frame=55,89"},
        {"the boundary of touching clips dragged left", [&] { drag(x(45), y(2), x(35), y(2)); },
         "[2] frame=0,34 | [3] frame=35,89"},
        {"a start lengthened into the file", [&] { drag(x(101), y(3), x(91), y(3)); }, "[4] frame=90,159"},
        {"an end lengthened", [&] { drag(x(238), y(4), x(248), y(4)); }, "[5] frame=200,249"},
        {"an end lengthened past the file, cut back to the file's end", [&] { drag(x(238), y(4), x(298), y(4)); },
         "[5] frame=200,289"},
        {"a clip moved to another layer", [&] { drag(x(320), y(5), x(340), y(6)); },
         "[6] frame=320,379 | [6] layer=6"},
        {"a section point", [&] { drag(x(30), y(0), x(40), y(0)); }, "[0] frame=0,40,89"},
        {"a section point with Shift, the end going along",
         [&] { drag(x(31), y(0), x(41), y(0), Qt::ShiftModifier); }, "[0] frame=0,40,99"},
        {"a section point with Shift, the start going along",
         [&] { drag(x(29), y(0), x(39), y(0), Qt::ShiftModifier); }, "[0] frame=10,40,89"},
        {"two selected ends",
         [&] {
             selectFirstTwo();
             drag(x(88), y(0), x(68), y(0));
             releaseControl();
         },
         "[0] frame=0,30,69 | [1] frame=0,69"},
        {"two selected starts",
         [&] {
             selectFirstTwo();
             drag(x(1), y(0), x(16), y(0));
             releaseControl();
         },
         "[0] frame=15,30,89 | [1] frame=15,89"},
        {"two selected moved",
         [&] {
             click(x(220), y(4), Qt::ControlModifier);
             drag(x(320), y(5), x(360), y(5), Qt::ControlModifier);
             releaseControl();
         },
         "[5] frame=240,279 | [6] frame=340,399"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string before = saved();
        const std::size_t steps = undoSteps();
        row.gesture();
        const std::string after = saved();
        ASSERT_EQ(placements(changes(before, after)), row.placed);
        EXPECT_EQ(undoSteps(), steps + 1) << "one drag, one step";
        undo().undo();
        EXPECT_EQ(changes(before, saved()), "") << "undo";
        undo().redo();
        EXPECT_EQ(changes(after, saved()), "") << "redo";
        // The next row starts from the opened project again.
        undo().undo();
        EXPECT_EQ(changes(before, saved()), "") << "undo after redo";
    }
}

// A start edge dragged a few frames on: from its new start on, the clip shows and sounds the frames of
// its file that it showed there before, so no frame comes twice at the start.
TEST_F(TimelineDragUndoTest, AStartDraggedOnKeepsEachFrameWhereItWas)
{
    edit().settings.layerObjectMoveSnap = 0;
    open(movie(0, 0, "0,89") + sound(1, 1, "0,89"));
    Plugin::InputFile clip;
    clip.rate = 30;
    clip.scale = 1;
    clip.frameCount = 90;
    // The source frames of the picture, the movie's sound and the sound object at a scene frame.
    const auto shown = [&](std::int32_t frame) {
        const auto movie = objectAt(0, frame);
        const auto sound = objectAt(1, frame);
        if (!movie || !sound) {
            return std::vector<std::int32_t>{};
        }
        const auto played = TestSupport::sourceFramesAt(scene(), movie, frame, clip);
        return std::vector<std::int32_t>{played.picture, played.sound,
                                         TestSupport::sourceFramesAt(scene(), sound, frame, clip).sound};
    };
    std::vector<std::vector<std::int32_t>> before;
    for (std::int32_t frame = 0; frame < 90; ++frame) {
        before.push_back(shown(frame));
        // The whole clip plays from its start at its own rate.
        ASSERT_EQ(before.back(), (std::vector<std::int32_t>{frame, frame, frame}));
    }
    for (const std::int32_t by : {10, 11, 12, 13}) {
        SCOPED_TRACE("dragged by " + std::to_string(by));
        const auto x = [this](std::int32_t frame) { return stripX(frame); };
        drag(x(1), rowY(0), x(1 + by), rowY(0));
        drag(x(1), rowY(1), x(1 + by), rowY(1));
        ASSERT_TRUE(objectAt(0, by) && objectAt(0, by)->frame.start == by);
        ASSERT_TRUE(objectAt(1, by) && objectAt(1, by)->frame.start == by);
        for (const std::int32_t frame : {by, by + 1, 89}) {
            EXPECT_EQ(shown(frame), before[std::size_t(frame)]) << "frame " << frame;
        }
        undo().undo();
        undo().undo();
        ASSERT_EQ(objectAt(0, 0)->frame.start, 0);
    }
}

}  // namespace timeline_drag_undo_test
