/*
 * Runs the PNG, JPEG and numbered-sequence writers on frames from a fake source and inspects the
 * files they leave. The fixture gives each test a scene, a source and a folder that is removed
 * afterwards; setupFor bundles them into a job setup, save() writes the files, and ImageMagick
 * reads them back. The dialog tests replace the plugin hooks with scripted answers and record what
 * the writer asked. The last test stands apart from the fixture and follows writer settings from
 * the store into the output service and back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MessageOf.h"
#include "OutputFakes.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "plugin/AviFileSave.h"
#include "plugin/JpgFileSave.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHooks.h"
#include "plugin/PngFileSave.h"
#include "plugin/SequentialFileSave.h"

namespace image_file_save_test {

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using OutputFakes::FakeOutputSource;
using OutputFakes::makeScene;

// Returns the command's standard output, or an empty string if the pipe cannot be opened. The exit
// status is not looked at, so a failing command shows up as output that does not match. Error text
// is dropped to keep warnings out of the comparison.
std::string capture(const std::string& command)
{
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[256];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        // Appending by count keeps zero bytes, which raw pixel output may contain.
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

// "<channels> <quality>" as ImageMagick reads the file.
std::string identify(const fs::path& path)
{
    return capture("identify -format '%[channels] %Q' " + path.string());
}

// Premultiplied BGRA with alpha falling across the picture; BGRX frames are opaque grey.
std::shared_ptr<Media::ImageBuffer> makeFrame(std::int32_t frame, std::int32_t width, std::int32_t height,
                                              std::uint32_t format)
{
    auto image = Media::ImageBuffer::makeShared(format, static_cast<std::uint32_t>(width),
                                                static_cast<std::uint32_t>(height), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image->pixels.data + std::size_t(y) * image->pitch + std::size_t(x) * 4;
            // For format 87 alpha falls by 4 per column, from 255 to 67 at column 47. Since 255 -
            // 4x always leaves 3 when divided by 4, it is never zero, even if it wraps in a wider
            // picture, and the remainder below stays defined.
            const auto alpha = static_cast<std::uint8_t>(format == 87 ? 255 - x * 4 : 255);
            // The three colours stay at or below alpha, as premultiplied pixels must. Green
            // changes with the frame number; blue and red depend on alpha alone.
            p[0] = static_cast<std::uint8_t>(alpha / 2);
            p[1] = static_cast<std::uint8_t>((frame * 20) % alpha);
            p[2] = static_cast<std::uint8_t>(alpha / 3);
            p[3] = alpha;
        }
    }
    return image;
}

// Holds what the writer tests share. A test changes `scene` or `source` first and then calls
// setupFor, because the setup takes the scene as it stands at that moment.
class ImageSaveTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(std::getenv("HOME")) / "image_save";
        fs::create_directories(folder);
        scene = makeScene(10, 48, 32);
        // The single-picture writers save this frame. It differs from 0, so a writer that simply
        // took the first frame would be noticed.
        scene.cursorFrame = 6;
        source = std::make_shared<FakeOutputSource>(scene);
        source->makeFrame = makeFrame;
    }
    // Several tests compare the complete folder listing, so files must not survive into the next
    // test.
    void TearDown() override { fs::remove_all(folder); }

    Plugin::OutputJobSetup setupFor(const fs::path& path)
    {
        // The scene is assigned by value, but the source is a shared pointer: calls made by the
        // job can be read from the fixture's `source` afterwards.
        Plugin::OutputJobSetup setup;
        setup.path = path.wstring();
        setup.scene = scene;
        setup.source = source;
        return setup;
    }

    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    Plugin::OutputSceneSettings scene;
    std::shared_ptr<FakeOutputSource> source;
};

TEST_F(ImageSaveTest, PngOfTheCursorFrameWithOrWithoutAlpha)
{
    // Both settings save the same frame, so the differences checked below come from `transparent`.
    for (const int transparent : {1, 0}) {
        SCOPED_TRACE(transparent);
        Plugin::PngFileSave writer;
        writer.transparent = transparent;
        const fs::path path = folder / ("cursor" + std::to_string(transparent) + ".png");
        Plugin::PngFileSaveFile job(writer, setupFor(path));
        EXPECT_FALSE(job.notify);
        EXPECT_TRUE(job.save());
        EXPECT_EQ(identify(path).substr(0, identify(path).find(' ')), transparent == 1 ? "srgba" : "srgb");
        // Pixel (10, 0) as straight RGBA: alpha 215 kept, colours un-premultiplied.
        const std::string pixel = capture("convert " + path.string() + " -crop 1x1+10+0 -depth 8 rgba:-");
        ASSERT_EQ(pixel.size(), 4u);
        // Going through unsigned char matters where char is signed: 215 would otherwise read as
        // -41.
        const auto byte = [&](int i) { return static_cast<int>(static_cast<unsigned char>(pixel[i])); };
        if (transparent == 1) {
            EXPECT_EQ(byte(3), 215);
            // At column 10 alpha is 255 - 40 = 215, so red is stored as 215 / 3 = 71 and blue as
            // 215 / 2 = 107. Dividing alpha out gives 84 and 126, with 1 allowed for rounding.
            EXPECT_NEAR(byte(0), 71 * 255 / 215, 1);
            EXPECT_NEAR(byte(2), 107 * 255 / 215, 1);
        } else {
            EXPECT_EQ(byte(3), 255);
            // An opaque frame has alpha 255, hence red 255 / 3 = 85 and blue 255 / 2 = 127. No
            // alpha is divided out here, so the values must match exactly.
            EXPECT_EQ(byte(0), 85);
            EXPECT_EQ(byte(2), 127);
        }
    }
    // One request for each of the two saves, both for the cursor frame: a writer must not render
    // other frames or the same one twice.
    EXPECT_EQ(source->videoCalls, (std::multiset<std::int32_t>{6, 6}));
}

TEST_F(ImageSaveTest, JpegQualityAsIdentifyReadsIt)
{
    for (const int quality : {90, 40}) {
        SCOPED_TRACE(quality);
        Plugin::JpgFileSave writer;
        writer.quality = quality;
        const fs::path path = folder / ("cursor" + std::to_string(quality) + ".jpg");
        Plugin::JpgFileSaveFile job(writer, setupFor(path));
        EXPECT_TRUE(job.save());
        // The quality is read from the written file, not from the writer, so this shows that the
        // setting reached the encoder.
        EXPECT_EQ(identify(path), "srgb " + std::to_string(quality));
    }
}

TEST_F(ImageSaveTest, UnrenderableFrameWritesNoImage)
{
    // Frame 6 is the cursor frame, the one both writers ask for.
    source->failingFrames = {6};
    Plugin::PngFileSave png;
    Plugin::PngFileSaveFile pngJob(png, setupFor(folder / "none.png"));
    EXPECT_FALSE(pngJob.save());
    Plugin::JpgFileSave jpg;
    Plugin::JpgFileSaveFile jpgJob(jpg, setupFor(folder / "none.jpg"));
    EXPECT_FALSE(jpgJob.save());
    // A failed save must not leave an empty or partial file behind either.
    EXPECT_TRUE(filesInFolder().empty());
}

// The whole range, numbered with as many digits as the count needs.
TEST_F(ImageSaveTest, SequenceNumbersEveryFrame)
{
    struct Case {
        std::int32_t frames;
        const char* chosen;
        std::vector<std::string> files;
        const char* channels;
    };
    // The digits come from the count, not from the highest number: 10 frames end at 09 and still
    // get two digits, while 9 frames get one.
    const Case cases[] = {
        {10, "seq.png", {"seq00.png", "seq01.png", "seq02.png", "seq03.png", "seq04.png", "seq05.png", "seq06.png",
                         "seq07.png", "seq08.png", "seq09.png"}, "srgba"},
        {9, "seq.jpg", {"seq0.jpg", "seq1.jpg", "seq2.jpg", "seq3.jpg", "seq4.jpg", "seq5.jpg", "seq6.jpg",
                        "seq7.jpg", "seq8.jpg"}, "srgb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Replaced before setupFor is called, so that the job covers as many frames as makeNames
        // was given.
        scene = makeScene(c.frames, 48, 32);
        Plugin::SequentialFileSave writer;
        const auto names = Plugin::SequentialFileSave::makeNames((folder / c.chosen).wstring(), c.frames);
        ASSERT_TRUE(names.has_value());
        Plugin::SequentialFileSaveFile job(writer, setupFor(folder / c.chosen), *names);
        EXPECT_TRUE(job.save());
        EXPECT_EQ(filesInFolder(), c.files);
        const std::string found = identify(folder / c.files.back());
        EXPECT_EQ(found.substr(0, found.find(' ')), c.channels);
        if (c.files.back().find(".jpg") != std::string::npos) {
            // The test sets no quality, so 90 is the writer's default.
            EXPECT_EQ(found, "srgb 90");
        }
        // The counter ends on the last frame's number, not on the frame count: 9 after ten frames.
        EXPECT_EQ(job.progress.done.load(), static_cast<std::uint32_t>(c.frames - 1));
        // Clears the folder so that the next case can again compare the full listing.
        for (const auto& file : c.files) {
            fs::remove(folder / file);
        }
    }
    // PNG files of a sequence keep alpha only when "transparent" is 1.
    Plugin::SequentialFileSave opaque;
    opaque.transparent = 0;
    scene = makeScene(2, 48, 32);
    const auto names = Plugin::SequentialFileSave::makeNames((folder / "o.png").wstring(), 2);
    Plugin::SequentialFileSaveFile job(opaque, setupFor(folder / "o.png"), *names);
    EXPECT_TRUE(job.save());
    // The space after "srgb" is part of the check; without it "srgba" would pass as well.
    EXPECT_EQ(identify(folder / "o1.png").substr(0, 5), "srgb ");
}

TEST_F(ImageSaveTest, SequenceStopsAtAnUnrenderableFrameAndKeepsTheFilesBefore)
{
    // With numbering from 0, a failure at frame 3 leaves exactly three files. Frames 4 to 9 could
    // be rendered, so their absence shows that the job stops instead of skipping the bad frame.
    source->failingFrames = {3};
    Plugin::SequentialFileSave writer;
    const auto names = Plugin::SequentialFileSave::makeNames((folder / "f.png").wstring(), 10);
    Plugin::SequentialFileSaveFile job(writer, setupFor(folder / "f.png"), *names);
    EXPECT_FALSE(job.save());
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"f00.png", "f01.png", "f02.png"}));
}

// The dialog comes back for a refused extension and after a declined overwrite; the
// overwrite question is asked once however many files exist.
TEST_F(ImageSaveTest, SequenceDialogRefusesAndAsksOnce)
{
    fs::create_directories(folder);
    // Two of the five target names exist already, so asking once per file would give one question
    // too many. Both files are empty, which lets the end of the test see that they were replaced.
    std::FILE* existing = std::fopen((folder / "shot3.PNG").c_str(), "w");
    std::fclose(existing);
    existing = std::fopen((folder / "shot4.PNG").c_str(), "w");
    std::fclose(existing);
    scene = makeScene(5, 48, 32);

    // The dialog's answers in order: no extension, an extension that is not supported, then the
    // same good name twice because the first overwrite question is declined.
    std::vector<std::wstring> answers = {L"shot", (folder / "a.jpeg").wstring(), (folder / "shot.PNG").wstring(),
                                         (folder / "shot.PNG").wstring()};
    std::vector<std::wstring> startPaths;
    std::vector<std::wstring> questions;
    // One entry per expected question: the first two acknowledge the refusal messages, the third
    // declines the overwrite and the fourth accepts it.
    std::vector<bool> confirmAnswers = {true, true, false, true};
    System::ScopedHooks hooks(Plugin::pluginHooks());
    hooks->selectSaveFile = [&](std::wstring& path, const std::wstring& title, const std::wstring& filter,
                                Plugin::OutputPlugin&, bool singleFile) {
        // No extension is added to what was typed: "shot" must reach the refusal.
        EXPECT_FALSE(singleFile);
        EXPECT_EQ(title, L"連番ファイル出力");
        // The s suffix builds the string with its length, so the embedded zero characters count; a
        // plain literal would be cut at the first one.
        EXPECT_EQ(filter, L"Imaeg File (*.png;*.jpg)\0*.png;*.jpg\0\0"s);
        startPaths.push_back(path);
        // Acts as a cancelled dialog once the answers run out, so a writer that keeps asking ends
        // the loop instead of reading past the vector.
        if (startPaths.size() > answers.size()) {
            return false;
        }
        path = answers[startPaths.size() - 1];
        return true;
    };
    hooks->confirm = [&](const std::wstring& text, const std::wstring& caption) {
        EXPECT_EQ(caption, L"Quelmo Vantor2");
        questions.push_back(text);
        return confirmAnswers[questions.size() - 1];
    };
    Plugin::SequentialFileSave writer;
    Plugin::OutputJobSetup setup = setupFor(fs::path());
    const auto job = writer.createOutputFile(setup);
    ASSERT_NE(job, nullptr);
    // Each dialog starts from the previous answer, so the user can correct what was typed. The
    // first one starts empty.
    EXPECT_EQ(startPaths, (std::vector<std::wstring>{L"", L"shot", (folder / "a.jpeg").wstring(),
                                                     (folder / "shot.PNG").wstring()}));
    EXPECT_EQ(questions, (std::vector<std::wstring>{L"対応していないファイル拡張子です", L"対応していないファイル拡張子です",
                                                    L"同名のファイルが存在しています\n上書きしますか？",
                                                    L"同名のファイルが存在しています\n上書きしますか？"}));
    // The job keeps the chosen name without a number, and the upper-case extension is carried into
    // the numbered files.
    EXPECT_EQ(job->path, (folder / "shot.PNG").wstring());
    ASSERT_TRUE(job->save());
    EXPECT_EQ(filesInFolder(),
              (std::vector<std::string>{"shot0.PNG", "shot1.PNG", "shot2.PNG", "shot3.PNG", "shot4.PNG"}));
    EXPECT_EQ(identify(folder / "shot4.PNG").substr(0, 5), "srgba");
}

// The sequence's picker starts in the folder of a saved project; an unsaved one's gets nothing
// and starts where the last picker ended.
TEST_F(ImageSaveTest, SequencePickerStartsInTheProjectsFolder)
{
    scene = makeScene(1, 8, 8);
    std::vector<std::wstring> startPaths;
    System::ScopedHooks hooks(Plugin::pluginHooks());
    hooks->selectSaveFile = [&](std::wstring& path, const std::wstring&, const std::wstring&, Plugin::OutputPlugin&,
                                bool) {
        startPaths.push_back(path);
        // Cancelling ends createOutputFile with null after a single dialog, so each project adds
        // one start path.
        return false;
    };
    Plugin::SequentialFileSave writer;
    for (const std::wstring project : {L"/projects/edit/a.vnp2", L""}) {
        Plugin::OutputJobSetup setup = setupFor(fs::path());
        setup.scene.projectPath = project;
        EXPECT_EQ(writer.createOutputFile(setup), nullptr);
    }
    // The folder keeps its trailing slash and loses the project's file name.
    EXPECT_EQ(startPaths, (std::vector<std::wstring>{L"/projects/edit/", L""}));
}

// Each writer's settings live in "Output.<name>" and come back on the next start.
TEST(OutputWriterSettings, SectionsAndSettingTexts)
{
    // Has to exist before the store is asked for, and it outlives the service below.
    System::Singleton<Setting::SettingService> settings;
    auto* store = Setting::getUserSettingStore();
    ASSERT_NE(store, nullptr);
    // Stored before the service is built, so the setting texts further down show whether the
    // writers loaded these values.
    store->getValue("Output.AVIファイル出力", "VideoType").text = "YUY2";
    store->getValue("Output.JPEGファイル出力", "quality").text = "75";
    {
        // The inner block ends the service's life before the store is read again. The changes at
        // its end are made on the writers alone, with no explicit save call.
        Plugin::OutputService service(true);
        const auto& list = service.getPluginList();
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0]->name, L"AVIファイル出力");
        EXPECT_EQ(list[1]->name, L"PNGファイル出力");
        EXPECT_EQ(list[2]->name, L"JPEGファイル出力");
        EXPECT_EQ(list[3]->name, L"連番ファイル出力");
        EXPECT_EQ(list[0]->flags, 7u);
        EXPECT_EQ(list[1]->flags, 13u);
        EXPECT_EQ(list[2]->flags, 13u);
        EXPECT_EQ(list[3]->flags, 5u);
        EXPECT_EQ(list[0]->getSettingText(), L"Video: YUY2 / Audio: PCM16bit");
        EXPECT_EQ(list[1]->getSettingText(), L"PNGファイル(透過付き)");
        EXPECT_EQ(list[2]->getSettingText(), L"JPEG品質:75");
        EXPECT_EQ(list[3]->getSettingText(), L"PNG透明色あり / JPEG品質:90");
        // The cast to a reference throws if the list holds another type at this place, so a
        // changed order fails here as well.
        auto& avi = dynamic_cast<Plugin::AviFileSave&>(*list[0]);
        avi.audioType = L"PCM(float)32bit";
        dynamic_cast<Plugin::PngFileSave&>(*list[1]).transparent = 0;
    }
    // Covers three routes into the store: a value changed on the writer, one loaded and left
    // alone, and defaults such as the sequence's quality that the test never set.
    EXPECT_EQ(store->getValue("Output.AVIファイル出力", "AudioType").text, "PCM(float)32bit");
    EXPECT_EQ(store->getValue("Output.AVIファイル出力", "VideoType").text, "YUY2");
    EXPECT_EQ(store->getValue("Output.PNGファイル出力", "transparent").text, "0");
    EXPECT_EQ(store->getValue("Output.連番ファイル出力", "quality").text, "90");
    EXPECT_EQ(store->getValue("Output.連番ファイル出力", "order").text, "3");
}

}  // namespace

}  // namespace image_file_save_test
