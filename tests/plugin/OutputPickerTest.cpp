// The save picker's extension as the writers fill it, and their settings buttons.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "plugin/JpgFileSave.h"
#include "plugin/PluginHooks.h"
#include "plugin/PngFileSave.h"
#include "plugin/SequentialFileSave.h"

namespace {

using Texts = std::map<std::int32_t, std::wstring>;

// Stands in for the picker's controls. A later text for the same id replaces the earlier one, so a
// test sees what the user would see last.
struct RecordedItems : Plugin::OutputPickerItems {
    void setItemText(std::int32_t id, const std::wstring& text) override { texts[id] = text; }
    Texts texts;
};

// Drives the writers without a real dialog: the hooks answer in place of the windows, and items
// collects the texts the writers set.
class OutputPickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        scene.width = 320;
        scene.height = 240;
        scene.lastFrame = 89;
        // The hook copies the member at the time of each call, so a test that changes scene later
        // changes what the writer reads next.
        hooks->getOutputScene = [this]() -> std::optional<Plugin::OutputSceneSettings> { return scene; };
    }

    System::ScopedHooks<Plugin::PluginHooks> hooks{Plugin::pluginHooks()};
    Plugin::OutputSceneSettings scene;
    RecordedItems items;
};

TEST_F(OutputPickerTest, OpeningShowsTheButtonsTheOutputAndTheSetting)
{
    Plugin::JpgFileSave writer;
    writer.onInitDialog(items);
    // The whole map is compared, so a text set on any further id would fail as well. 1003 shows
    // the output size and 1004 the writer's own setting, here the starting quality of 90.
    EXPECT_EQ(items.texts, (Texts{{1001, L"シーンの設定"}, {1002, L"設定"}, {1003, L"320x240"}, {1004, L"JPEG品質:90"}}));
}

// "設定" of the JPEG writer: the number dialog under the name; OK keeps the number and the
// text beside the button follows, Cancel changes nothing.
TEST_F(OutputPickerTest, JpegQualityButton)
{
    std::vector<std::wstring> asked;
    // The hook captures this by reference: a number plays OK, and the reset further down turns the
    // same hook into Cancel.
    std::optional<std::int32_t> answer = 50;
    hooks->inputInteger = [&](const std::wstring& title, const std::wstring& label, std::int32_t value,
                              std::int32_t minimum, std::int32_t maximum) {
        asked.push_back(title + L"|" + label + L"|" + std::to_wstring(value) + L"|" + std::to_wstring(minimum) + L"|"
                        + std::to_wstring(maximum));
        return answer;
    };
    Plugin::JpgFileSave writer;
    writer.onInitDialog(items);
    writer.onCommand(items, Plugin::OutputPlugin::SettingButton);
    EXPECT_EQ(writer.quality, 50);
    EXPECT_EQ(items.texts.at(1004), L"JPEG品質:50");
    answer.reset();
    writer.onCommand(items, Plugin::OutputPlugin::SettingButton);
    EXPECT_EQ(writer.quality, 50);
    // The second question opens with 50, which shows that the dialog starts from the kept value
    // and not from the default of 90. The last two numbers are the allowed range.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"JPEGファイル出力|JPEG品質|90|1|100", L"JPEGファイル出力|JPEG品質|50|1|100"}));
}

// "シーンの設定": the scene's output settings; only a confirmed change is logged, and the
// output text follows the scene.
TEST_F(OutputPickerTest, SceneSettingButton)
{
    bool confirm = true;
    int shown = 0;
    hooks->editSceneOutputSetting = [&] {
        ++shown;
        if (confirm) {
            scene.outputWidth = 160;
            scene.outputHeight = 120;
        }
        return confirm;
    };
    Plugin::PngFileSave writer;
    writer.onInitDialog(items);
    // Cancel runs first, while the scene still has its 320x240; the confirmed pass then changes it
    // for good.
    for (const bool ok : {false, true}) {
        confirm = ok;
        // A fresh capture for each pass keeps the counts apart, so the cancelled pass must show 0
        // by itself.
        LogCapture log;
        writer.onCommand(items, Plugin::OutputPlugin::SceneSettingButton);
        EXPECT_EQ(items.texts.at(1003), ok ? L"160x120" : L"320x240");
        EXPECT_EQ(log.count("INFO|Plugin::OutputPlugin::showOutputFormatSetting|update scnene output setting"),
                  ok ? 1 : 0);
    }
    // Both passes reached the dialog, so the missing log line of the first comes from the refusal
    // and not from a button that did nothing.
    EXPECT_EQ(shown, 2);
}

// What "シーンの設定" changed while the picker showed is what the job writes.
TEST_F(OutputPickerTest, JobsTakeTheSceneAsThePickerLeftIt)
{
    hooks->selectSaveFile = [this](std::wstring& path, const std::wstring&, const std::wstring&,
                                   Plugin::OutputPlugin&, bool) {
        scene.outputWidth = 160;
        scene.outputHeight = 120;
        path = L"/nowhere/frame.jpg";
        return true;
    };
    Plugin::JpgFileSave writer;
    Plugin::OutputJobSetup setup;
    // The setup receives the scene before the picker changes it. The job can only end up at
    // 160x120 if createOutputFile reads the scene again after selectSaveFile returns.
    setup.scene = scene;
    const auto job = writer.createOutputFile(setup);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->width, 160);
    EXPECT_EQ(job->height, 120);
}

// The PNG writer's popup of the two kinds, the current one checked; no choice keeps it.
TEST_F(OutputPickerTest, PngKindMenu)
{
    std::vector<std::wstring> offered;
    std::vector<int> checked;
    // Menu positions run opposite to the stored value: position 0 is the transparent kind, stored
    // as 1, and position 1 the opaque kind, stored as 0.
    int choice = 1;
    hooks->choosePopupItem = [&](const std::vector<std::wstring>& choices, int current) {
        offered = choices;
        checked.push_back(current);
        return choice;
    };
    Plugin::PngFileSave writer;
    writer.onCommand(items, Plugin::OutputPlugin::SettingButton);
    EXPECT_EQ(writer.transparent, 0);
    EXPECT_EQ(items.texts.at(1004), L"PNGファイル(透過無し)");
    // -1 stands for a menu closed without a choice; it must not be taken for a position.
    choice = -1;
    writer.onCommand(items, Plugin::OutputPlugin::SettingButton);
    EXPECT_EQ(writer.transparent, 0);
    choice = 0;
    writer.onCommand(items, Plugin::OutputPlugin::SettingButton);
    EXPECT_EQ(writer.transparent, 1);
    EXPECT_EQ(items.texts.at(1004), L"PNGファイル(透過付き)");
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"PNGファイル(透過付き)", L"PNGファイル(透過無し)"}));
    // The writer starts transparent, so position 0 is checked first. After choosing 1 the check
    // moves there, and it is still there at the third opening because the second made no choice.
    EXPECT_EQ(checked, (std::vector<int>{0, 1, 1}));
}

// The numbered writer's dialog sets both values on OK and neither on Cancel.
TEST_F(OutputPickerTest, SequenceSettingDialog)
{
    bool confirm = false;
    std::vector<std::wstring> titles;
    hooks->showImageSaveSetting = [&](const std::wstring& title, std::int32_t& transparent, std::int32_t& quality) {
        titles.push_back(title);
        // Both references are written even when the hook returns false, so the writer has to hold
        // the results apart until OK. If the cancelled pass leaked, the second flip would bring
        // transparency back to 1 and the final text would differ.
        transparent = 1 - transparent;
        quality = 40;
        return confirm;
    };
    Plugin::SequentialFileSave writer;
    writer.onCommand(items, Plugin::OutputPlugin::SettingButton);
    // No opening call was made here, so this text comes from the command itself: it is set even
    // after Cancel, with the old values.
    EXPECT_EQ(items.texts.at(1004), L"PNG透明色あり / JPEG品質:90");
    confirm = true;
    writer.onCommand(items, Plugin::OutputPlugin::SettingButton);
    EXPECT_EQ(items.texts.at(1004), L"PNG透明色なし / JPEG品質:40");
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"連番ファイル出力", L"連番ファイル出力"}));
}

}  // namespace
