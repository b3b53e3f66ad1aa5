/*
 * Creates presets through the real preset dialog and checks the file written, the boxes shown and
 * the exclusion marks kept on the effect's definition. A dialog driver plays the user: it is
 * handed the dialog at every showing, fills in the name, clicks list cells and presses a command.
 * A message box sink records the texts and gives back queued answers. Both callbacks outlive a
 * single test, so the fixture clears them afterwards.
 */
#include "command/EffectPresetMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectDefine.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/CatalogFixture.h"
#include "project/EditFixture.h"

#include "ListViewInput.h"

#include <QDialog>

namespace {

namespace fs = std::filesystem;

// Binary mode leaves "\r\n" as stored, which the checks search for. A file that cannot be opened
// yields an empty string.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Making a preset through its dialog, the boxes answered by the test.
class EffectPresetMenuTest : public Fixture::EditTest {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }
    void SetUp() override
    {
        // Answers are used from the front. Once the queue is empty, each further box gets OK, so a
        // test without answers never stalls.
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            const int answer = answers.empty() ? Platform::Ui::kResultOk : answers.front();
            if (!answers.empty()) {
                answers.erase(answers.begin());
            }
            return answer;
        });
        fs::create_directories(folder());
        // QV_BINARY_DIR must be set for the test run. Overwriting lets the copy succeed when the
        // catalog already holds a style.conf.
        fs::copy_file(fs::path(std::getenv("QV_BINARY_DIR")) / "bin" / "style.conf", catalog.root / "style.conf",
                      fs::copy_options::overwrite_existing);
        System::Singleton<Setting::SettingService>::getInstance()->style.loadFile(L"%AppInstall%/style.conf", true);
    }
    void TearDown() override
    {
        // The sink captures this fixture and the drivers capture a test's locals by reference, so
        // neither may stay installed beyond the test.
        Platform::Ui::setMessageBoxSink({});
        Platform::Ui::setDialogDriver({});
    }
    fs::path folder() const { return catalog.root / "data" / "Preset"; }

    Fixture::Catalog catalog;
    std::vector<std::wstring> boxes;
    std::vector<int> answers;
};

TEST_F(EffectPresetMenuTest, ADeclinedReplaceBringsTheDialogBackAsItWasLeft)
{
    auto object = createObject(L"文字入力", 0, 0, 9);
    object->effects.setEffectByDefine(catalog.get(L"テスト補正"));
    const auto effect = object->effects.list.back();
    // The file name is the effect name, a dot and the preset name, so typing 強め for this effect
    // collides with this file.
    const fs::path existing = folder() / fs::path(u8"テスト補正.強め.preset");
    std::ofstream(existing, std::ios::binary) << "old";
    // Cancel turns down the first replace, OK accepts the second.
    answers = {Platform::Ui::kResultCancel, Platform::Ui::kResultOk};
    std::vector<std::wstring> namesShown;
    std::vector<bool> firstRowChecked;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        namesShown.push_back(Platform::Ui::controlText(inputs[0]));
        firstRowChecked.push_back(TestSupport::isListLineChecked(window, 0));
        // Only the first showing types and clicks. The second presses the command alone, so what
        // it shows must have survived the declined replace.
        if (namesShown.size() == 1) {
            Platform::Ui::setControlText(inputs[0], L"強め");
            TestSupport::clickListCell(window, 0, 0);
        }
        Platform::Ui::pressDialogCommand(window, 6);
    });
    Menu::createPreset(object, effect, false);
    EXPECT_EQ(namesShown, (std::vector<std::wstring>{L"", L"強め"}));
    EXPECT_EQ(firstRowChecked, (std::vector<bool>{true, false}));
    // Asked again after the second OK, and answered yes.
    EXPECT_EQ(boxes, (std::vector<std::wstring>(2, L"同名のプリセットが存在しています\n変更しますか？")));
    const std::string written = readBytes(existing);
    // The unchecked first row is X, so its line is missing while Y is still written.
    EXPECT_EQ(written.find("X="), std::string::npos);
    EXPECT_NE(written.find("\r\nY="), std::string::npos);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(written.rfind("[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=テスト補正\r\n", 0), 0u);
    EXPECT_EQ(catalog.get(L"テスト補正").presetExclude, L"X");

    // Cancel stores the marks as well.
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        TestSupport::clickListCell(window, 1, 0);
        Platform::Ui::pressDialogCommand(window, 2);
    });
    Menu::createPreset(object, effect, false);
    // Row 1 is Y; unchecking it adds to the stored X, joined with "|".
    EXPECT_EQ(catalog.get(L"テスト補正").presetExclude, L"X|Y");
}

TEST_F(EffectPresetMenuTest, AFailedSaveShowsItsBox)
{
    auto object = createObject(L"文字入力", 0, 0, 9);
    const auto effect = object->effects.list.front();
    fs::remove_all(folder());
    // A file where the folder should be: nothing can be written inside it.
    std::ofstream(folder()) << "x";
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        Platform::Ui::setControlText(Platform::Ui::dialogInputs(window)[0], L"新");
        Platform::Ui::pressDialogCommand(window, 6);
    });
    Menu::createPreset(object, effect, false);
    // Exactly one box: the failure is reported once, with no replace question before it.
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"プリセットの保存に失敗しました"}));
}

}  // namespace
