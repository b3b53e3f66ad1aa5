/*
 * Checks dropping files on the layer strip by calling its onDragOver and onDrop directly and
 * reading the outcome back from the log. The constructor installs fake hooks, then creates the
 * effect and input services and registers a plug-in. drop() plays one drag and drop and returns
 * both answers, the tooltip and the logged commands, while status texts gather in a member. The
 * table tests share a panel between cases, so each pass sets its settings anew and ends with
 * undoAll().
 */
#include "TimelineFixture.h"

#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "plugin/InputService.h"

namespace TimelineTest {
namespace {

// A drop handle as a general plug-in registers it: it logs what it was handed.
class RecordingDropHandle final : public Plugin::InputPlugin {
public:
    // Two zero-ended strings in one, a caption and a pattern, so the length must be passed along:
    // a wstring made from the pointer alone would stop after the caption. std::size counts the
    // closing zero too, 15+1+5+1+1 = 23 characters.
    static constexpr wchar_t kFilter[] = L"AbcFile (*.abc)\0*.abc\0";
    RecordingDropHandle() : InputPlugin(L"テスト取り込み", std::wstring(kFilter, std::size(kFilter)), L"", FileDrop) {}
    std::shared_ptr<Plugin::InputFile> createInputFile(const std::wstring&, std::int32_t) override { return nullptr; }
    void fileDrop(const std::wstring& path, std::int32_t layer, std::int32_t frame) override
    {
        // drop() finds this line by the Test:: prefix of its source, and the message is compared
        // whole, so a change to either breaks the expected calls.
        System::Log::info("Test::RecordingDropHandle", "drop %s layer=%d frame=%d",
                          System::wideToUtf8(path).c_str(), layer, frame);
    }
};

// Files dragged over and dropped on the strip, with the media readers' answers faked: avi files
// are clips with sound, wav files sound, "abc" files go to a recording drop handle.
class TimelineDropTest : public TimelineFixture {
protected:
    // The fakes go in before the two services are created, so whatever those ask while starting up
    // already gets the faked answers.
    TimelineDropTest()
    {
        Effect::EffectHooks& effects = Effect::effectHooks();
        effects.hasInputExtension = [](const std::wstring& extension, int stream) {
            return extension == L"avi" || (extension == L"wav" && stream == Effect::InputStream::Audio);
        };
        // Picture and sound of an avi last equally long: 90 frames at 30/1 are 3 seconds, and so
        // are 48000 * 3 samples at 48000.
        effects.getInputFile = [](const std::wstring& path, int stream) -> std::optional<Effect::InputFileInfo> {
            Effect::InputFileInfo info;
            if (path.ends_with(L".avi")) {
                info.video = true;
                info.videoFrameCount = 90;
                info.rate = 30;
                info.scale = 1;
                info.width = 640;
                info.height = 360;
            }
            info.audio = true;
            info.sampleRate = 48000;
            info.audioSampleCount = 48000 * 3;
            info.channelCount = 2;
            info.audioTrackCount = 1;
            // A video request for c.wav gets no value, while an audio request for it gets the
            // sound fields alone.
            if (!path.ends_with(L".avi") && stream == Effect::InputStream::Video) {
                return std::nullopt;
            }
            return info;
        };
        // Both hook sets write to one list, so messages keep the order in which they were posted,
        // whichever set they came through.
        effects.postStatusMessage = [this](const std::wstring& text) { status.push_back(text); };
        hooks->postStatusMessage = [this](const std::wstring& text) { status.push_back(text); };
        hooks->getMediaFileInfo = [](const std::wstring& path) -> std::optional<Edit::MediaFileInfo> {
            if (path.ends_with(L".avi")) {
                return Edit::MediaFileInfo{3, 640, 360, 30000, 1001, 48000};
            }
            return std::nullopt;
        };
        effectsHolder = std::make_unique<System::Singleton<Effect::EffectService>>();
        inputHolder = std::make_unique<System::Singleton<Plugin::InputService>>();
        Plugin::InputService& input = *System::Singleton<Plugin::InputService>::getInstance();
        input.registerPlugin("Test::RecordingDropHandle", [] { return std::make_shared<RecordingDropHandle>(); });
        input.updateExtTypeList();
    }
    ~TimelineDropTest() override
    {
        inputHolder.reset();
        effectsHolder.reset();
    }

    // Drops the files at the frame and row, answering (over, drop) and noting what ran.
    struct Result {
        bool over = false;
        std::wstring tip;
        bool dropped = false;
        std::vector<std::string> calls;
    };
    // onDrop is called even when the drag over said no, so a case can also check what the drop
    // itself does with a refused file.
    Result drop(const std::vector<std::wstring>& names, std::int32_t frame, std::int32_t row)
    {
        Platform::Ui::DropData data;
        for (const auto& name : names) {
            data.files.push_back(L"/media/" + name);
        }
        const int x = panel().frameToX(frame);
        // rowY counts from the window's top but the strip's handlers count from the strip's own
        // corner, so its offset comes off again. frameToX is already relative to the strip.
        const int y = rowY(row) - strip().fullRect.y;
        Result result;
        Window::ToolTips::reset();
        result.over = strip().onDragOver(x, y, data);
        result.tip = Window::ToolTips::isShown() ? Window::ToolTips::getText() : L"";
        // Starts after the drag over, so the calls are those logged during onDrop.
        LogCapture log;
        result.dropped = strip().onDrop(x, y, data);
        for (const auto& line : log.snapshot()) {
            if (line.source.starts_with("Edit::EditCommand") || line.source.starts_with("Test::")) {
                result.calls.push_back(line.message);
            }
        }
        return result;
    }
    // Takes back a case's drops. The objects from buildScene have to survive this, as later cases
    // snap to the same one.
    void undoAll()
    {
        while (undo().canUndo()) {
            undo().undo();
        }
    }

    std::vector<std::wstring> status;
    System::ScopedHooks<Effect::EffectHooks> effectHooksScope{Effect::effectHooks()};
    std::unique_ptr<System::Singleton<Effect::EffectService>> effectsHolder;
    std::unique_ptr<System::Singleton<Plugin::InputService>> inputHolder;
};

// The pointer is at frame 146 on row 2. With snapping, the object on 100-149 pulls the drop to
// 150, the first frame after it; without, 146 stands. Each file taken uses up one layer, also when
// a drop handle or an alias takes it, so the next goes one layer further.
TEST_F(TimelineDropTest, DropsCreateObjectsAtTheSnappedFrameOnConsecutiveLayers)
{
    buildScene("L0: 100-149");
    scene().layers.ensureLayer(20);
    makePanel();
    struct Case {
        const char* name;
        std::vector<std::wstring> files;
        bool snap;
        bool separate;
        bool over;
        std::wstring tip;
        bool dropped;
        std::vector<std::string> calls;
        std::vector<std::wstring> status;
    };
    const std::wstring add = L"レイヤーに追加";
    const std::wstring unsupported = L"このファイルには対応していません";
    // A file nothing takes ends the drop: a.avi stays created although the answer is false, and
    // b.avi after it is not tried.
    const std::vector<Case> cases = {
        {"a clip lands on the snapped frame", {L"a.avi"}, true, false, true, add, true,
         {"create object [動画ファイル] layer=2 frame=150"}, {}},
        {"without snapping on the pointed frame", {L"a.avi"}, false, false, true, add, true,
         {"create object [動画ファイル] layer=2 frame=146"}, {}},
        {"three files on three layers at one frame", {L"a.avi", L"b.avi", L"c.wav"}, true, false, true, add, true,
         {"create object [動画ファイル] layer=2 frame=150", "create object [動画ファイル] layer=3 frame=150",
          "create object [音声ファイル] layer=4 frame=150"},
         {}},
        {"the list stops at the file nothing takes", {L"a.avi", L"x.xyz", L"b.avi"}, true, false, true, add, false,
         {"create object [動画ファイル] layer=2 frame=150"}, {unsupported}},
        {"the first file decides the drag over", {L"x.xyz", L"a.avi"}, true, false, false, L"", false, {},
         {unsupported}},
        {"a drop handle shows its caption and gets path, layer and frame", {L"d.abc", L"a.avi"}, true, false, true,
         L"テスト取り込み", true,
         {"drop /media/d.abc layer=2 frame=150", "create object [動画ファイル] layer=3 frame=150"}, {}},
        {"an alias file is loaded at the layer and frame", {L"e.object", L"a.avi"}, true, false, true, add, true,
         {"load object [/media/e.object] layer=2 frame=150", "create object [動画ファイル] layer=3 frame=150"}, {}},
        {"separating sound follows each clip", {L"a.avi"}, true, true, true, add, true,
         {"create object [動画ファイル] layer=2 frame=150", "separate audio layer=2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit().settings.layerObjectMoveSnap = c.snap ? 1 : 0;
        panel().separateVideoAudio = c.separate ? 1 : 0;
        status.clear();
        const Result result = drop(c.files, 146, 2);
        EXPECT_EQ(result.over, c.over);
        EXPECT_EQ(System::wideToUtf8(result.tip), System::wideToUtf8(c.tip));
        EXPECT_EQ(result.dropped, c.dropped);
        EXPECT_EQ(result.calls, c.calls);
        EXPECT_EQ(status, c.status);
        undoAll();
    }
}

// With layer 9990 scrolled to the top, a place 15 rows down stands for layer 10005, and the object
// has to land on 9999 instead.
TEST_F(TimelineDropTest, ADropRowPastTheLastLayerCountsAsTheLast)
{
    buildScene("L9990: 0-9");
    makePanel();
    panel().setScroll(9990, 0);
    const int past = (10005 - panel().getFirstLayer()) * panel().getLayerHeight();
    Platform::Ui::DropData data;
    data.files = {L"/media/a.avi"};
    LogCapture log;
    EXPECT_TRUE(strip().onDrop(panel().frameToX(20), past, data));
    std::vector<std::string> calls;
    for (const auto& line : log.snapshot()) {
        if (line.source == "Edit::EditCommand::createObject") {
            calls.push_back(line.message);
        }
    }
    EXPECT_EQ(calls, std::vector<std::string>{"create object [動画ファイル] layer=9999 frame=20"});
}

// The scene is left without objects on purpose. One clip with the setting on brings its width of
// 640; two clips, or the setting off, leave the 1920 set at the start of the pass.
TEST_F(TimelineDropTest, OneFileOnAnEmptySceneAdaptsTheSceneWhenAsked)
{
    makePanel();
    struct Case {
        const char* name;
        bool adjust;
        std::vector<std::wstring> files;
        std::int32_t width;
    };
    for (const Case& c : std::vector<Case>{{"asked, one clip", true, {L"a.avi"}, 640},
                                           {"not asked", false, {L"a.avi"}, 1920},
                                           {"asked, two clips", true, {L"a.avi", L"b.avi"}, 1920}}) {
        SCOPED_TRACE(c.name);
        scene().width = 1920;
        edit().settings.adjustSceneByDropFile = c.adjust ? 1 : 0;
        drop(c.files, 10, 0);
        EXPECT_EQ(scene().width, c.width);
        undoAll();
    }
    edit().settings.adjustSceneByDropFile = 0;
}

}  // namespace
}  // namespace TimelineTest
