/*
 * Makes scenes from a generated WAV, a PNG and two unsupported files, and checks the values
 * proposed to the scene dialog or the error reported. The real hooks are filled first, then two of
 * them are replaced: the dialog hook stores its values in shown and accepts them, and the command
 * hook stores message texts in errors. The files live in a folder that each test creates and
 * removes again.
 */
#include "app/Hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "command/EditCommand.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectHooks.h"
#include "plugin/InputService.h"
#include "project/CatalogFixture.h"
#include "project/EditFixture.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"

#include <QImage>

namespace {

namespace fs = std::filesystem;

// Scenes made from real small files through the program's input service.
class SceneFromFileTest : public Fixture::EditTest {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    // The two replacements go in after fillHooks, so they are what stays in the hook structs
    // during the test.
    SceneFromFileTest()
    {
        App::fillHooks();
        // Returning true without touching the values stands for a user who accepts the proposal as
        // it is.
        project->showSceneDialog = [this](Edit::SceneDialogValues& values) {
            shown.push_back(values);
            return true;
        };
        core->postCommand = [this](Event::EventCommandType, std::intptr_t,
                                   std::unique_ptr<Event::CommandPayload> payload) {
            // The cast gives null for a missing payload or one of another type; "?" then still
            // counts as an error and matches no expected text.
            const auto* text = dynamic_cast<const Event::Payload<std::wstring>*>(payload.get());
            errors.push_back(text ? text->value : L"?");
            return true;
        };
        folder = fs::path(std::getenv("QV_TEST_TMP")) / "scene_from_file";
        fs::create_directories(folder);
        inputs.getInstance()->updateExtTypeList();
    }
    // The body runs before the members are destroyed, so the folder path is still valid here.
    ~SceneFromFileTest() override { fs::remove_all(folder); }

    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::ScopedHooks<Effect::EffectHooks> effect{Effect::effectHooks()};
    Fixture::Catalog catalog;
    System::Singleton<Plugin::InputService> inputs;
    fs::path folder;
    std::vector<Edit::SceneDialogValues> shown;
    std::vector<std::wstring> errors;
};

TEST_F(SceneFromFileTest, WavGivesASmallSceneAtTheFilesAudioRate)
{
    const fs::path wav = folder / "voice.wav";
    // Writes 0.2 seconds of a 440 Hz sine as 16-bit mono at 22050 Hz; the quotes keep a path with
    // spaces in one piece.
    const std::string command = "sox -q -n -r 22050 -c 1 -b 16 '" + wav.string() + "' synth 0.2 sine 440";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Set to differ from the file's rate, so the 22050 expected below cannot have come from the
    // current scene.
    scene().audioRate = 44100;
    ASSERT_TRUE(Edit::EditCommand::createSceneFromFile(wav.wstring(), 0));
    ASSERT_EQ(shown.size(), 1u);
    // The scene is named after the file without its extension.
    EXPECT_EQ(shown[0].name, std::optional<std::wstring>(L"voice"));
    // Sound brings no picture size or frame rate, so the dialog gets 32 by 32 at 1/1.
    EXPECT_EQ(shown[0].width, 32);
    EXPECT_EQ(shown[0].height, 32);
    EXPECT_EQ(shown[0].videoRate, 1);
    EXPECT_EQ(shown[0].videoScale, 1);
    EXPECT_EQ(shown[0].audioRate, 22050);
    ASSERT_TRUE(scene().view.focusObject);
    EXPECT_EQ(std::wstring(scene().view.focusObject->effects.list.front()->name), L"音声ファイル");
    EXPECT_TRUE(errors.empty());
}

TEST_F(SceneFromFileTest, PngTakesItsSize)
{
    const fs::path png = folder / "still.png";
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(png.string()), "PNG"));
    ASSERT_TRUE(Edit::EditCommand::createSceneFromFile(png.wstring(), 0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].width, 20);
    EXPECT_EQ(shown[0].height, 10);
    // An image is no video file: the scene format stays.
    const auto width = scene().width;
    edit.updateSceneSetting(png.wstring());
    EXPECT_EQ(scene().width, width);
}

TEST_F(SceneFromFileTest, SvgAndTextAreNotSupported)
{
    const fs::path svg = folder / "logo.svg";
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>\n";
    const fs::path text = folder / "notes.txt";
    std::ofstream(text) << "hello\n";
    // Kept to show that a refused file does not change the current scene.
    const std::int32_t before = scene().id;
    for (const auto& path : {svg, text}) {
        // Cleared on each pass, so each file must give exactly one message of its own.
        errors.clear();
        EXPECT_FALSE(Edit::EditCommand::createSceneFromFile(path.wstring(), 0));
        EXPECT_EQ(errors, std::vector<std::wstring>{L"このファイルには対応していません"});
    }
    // The refusal comes before the dialog would be shown.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(scene().id, before);
}

}  // namespace
