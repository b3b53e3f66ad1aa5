#include "dialog/SceneDialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

namespace scene_dialog_test {

namespace {

// The shipped system settings, with their frame-rate presets, for the scope's life.
struct InstallFolderScope {
    InstallFolderScope() { TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"}); }
    ~InstallFolderScope() { System::FileName::resetVariableList(); }
};

// The scene's values as the dialog reads and writes them.
struct Values {
    std::wstring name = L"Root";
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::int32_t rate = 30;
    std::int32_t scale = 1;
    std::int32_t audioRate = 44100;
    Media::ColorF background{1.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
    bool outputAudio = true;
};

// Input order without the name item.
enum Input { Width, Height, Rate, AudioRate, Color, OutputWidth, OutputHeight, AudioOutput };

class SceneDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }
    void TearDown() override { Platform::Ui::setDialogDriver({}); }

    // Shows the dialog without a name item; the driver types the texts given
    // for inputs, runs the check and presses OK (6).
    bool run(Values& v, const std::vector<std::pair<int, std::wstring>>& typed, bool outputOnly = false,
             std::function<void(QDialog&, const std::vector<QWidget*>&)> check = {})
    {
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            const auto inputs = Platform::Ui::dialogInputs(window);
            ASSERT_EQ(inputs.size(), 8u);
            shownTexts.clear();
            for (QWidget* input : inputs) {
                shownTexts.push_back(Platform::Ui::controlText(input));
            }
            for (const auto& [index, text] : typed) {
                Platform::Ui::setControlText(inputs[static_cast<std::size_t>(index)], text);
            }
            if (check) {
                check(window, inputs);
            }
            Platform::Ui::pressDialogCommand(window, 6);
        });
        Dialog::SceneDialog dialog;
        dialog.title = L"シーンの設定";
        return dialog.show(nullptr, v.width, v.height, v.rate, v.scale, v.audioRate, v.background, v.outputWidth,
                           v.outputHeight, v.outputAudio, outputOnly);
    }

    std::vector<std::wstring> shownTexts;
};

// A typed rate is stored as a preset's rate and scale, else reduced by tens.
TEST_F(SceneDialogTest, FrameRatesWithAndWithoutPresets)
{
    struct Case {
        const char* name;
        bool presets;
        std::wstring typed;
        std::int32_t rate;
        std::int32_t scale;
    };
    const Case cases[] = {
        {"29.97 without presets", false, L"29.97", 2997, 100},
        {"23.976 without presets", false, L"23.976", 23976, 1000},
        {"29.97 preset", true, L"29.97", 30000, 1001},
        {"23.976 preset", true, L"23.976", 24000, 1001},
        {"30", false, L"30", 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<InstallFolderScope> install;
        std::optional<System::Singleton<Setting::SettingService>> settings;
        if (c.presets) {
            install.emplace();
            settings.emplace();
        }
        Values v;
        ASSERT_TRUE(run(v, {{Rate, c.typed}}));
        EXPECT_EQ(v.rate, c.rate);
        EXPECT_EQ(v.scale, c.scale);
    }
}

// The 30000/1001 preset shows as its key, 29.97.
TEST_F(SceneDialogTest, APresetRateShowsItsKey)
{
    InstallFolderScope install;
    System::Singleton<Setting::SettingService> settings;
    Values v;
    v.rate = 30000;
    v.scale = 1001;
    ASSERT_TRUE(run(v, {}));
    ASSERT_EQ(shownTexts.size(), 8u);
    EXPECT_EQ(std::stod(shownTexts[Rate]), 29.97);
    EXPECT_EQ(v.rate, 30000);
    EXPECT_EQ(v.scale, 1001);
}

// An empty colour: a grey swatch struck through from the top-left corner, and
// a colour of four zeros.
TEST_F(SceneDialogTest, AnEmptyColourShowsAGreySwatchWithADiagonal)
{
    QImage swatch;
    Values v;
    ASSERT_TRUE(run(v, {{Color, L""}}, false, [&](QDialog&, const std::vector<QWidget*>& inputs) {
        for (QWidget* child : inputs[Color]->parentWidget()->findChildren<QWidget*>()) {
            // The swatch sits right of the colour edit, square, on its row.
            if (child != inputs[Color] && child->y() == inputs[Color]->y() && child->width() == child->height()
                && child->x() > inputs[Color]->x()) {
                swatch = child->grab().toImage();
            }
        }
    }));
    ASSERT_FALSE(swatch.isNull());
    const int k = swatch.width() / 2;
    EXPECT_EQ(swatch.pixelColor(k, k), QColor(Qt::black));
    EXPECT_EQ(swatch.pixelColor(swatch.width() - 3, 2), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(v.background.r, 0.0f);
    EXPECT_EQ(v.background.g, 0.0f);
    EXPECT_EQ(v.background.b, 0.0f);
    EXPECT_EQ(v.background.a, 0.0f);
}

// The empty output boxes show the resolution as typed, and store 0 × 0.
TEST_F(SceneDialogTest, OutputResizeFollowsTheTypedResolution)
{
    QString widthCue;
    QString heightCue;
    Values v;
    ASSERT_TRUE(run(v, {{Width, L"1280"}, {Height, L"720"}}, false, [&](QDialog&, const std::vector<QWidget*>& in) {
        widthCue = qobject_cast<QLineEdit*>(in[OutputWidth])->placeholderText();
        heightCue = qobject_cast<QLineEdit*>(in[OutputHeight])->placeholderText();
    }));
    EXPECT_EQ(widthCue, "1280");
    EXPECT_EQ(heightCue, "720");
    EXPECT_EQ(v.width, 1280);
    EXPECT_EQ(v.height, 720);
    EXPECT_EQ(v.outputWidth, 0);
    EXPECT_EQ(v.outputHeight, 0);
}

// Output-only: the scene's own items are disabled and keep their values; only
// the output size and audio output come back.
TEST_F(SceneDialogTest, OutputOnlyDisablesTheSceneItems)
{
    std::vector<bool> enabled;
    Values v;
    ASSERT_TRUE(run(v, {{OutputWidth, L"640"}, {OutputHeight, L"360"}}, true,
                    [&](QDialog&, const std::vector<QWidget*>& inputs) {
                        for (QWidget* input : inputs) {
                            enabled.push_back(input->isEnabled());
                        }
                        Platform::Ui::setCurrentChoice(inputs[AudioOutput], 0);
                    }));
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, true, true, true}));
    EXPECT_EQ(v.outputWidth, 640);
    EXPECT_EQ(v.outputHeight, 360);
    EXPECT_FALSE(v.outputAudio);
    EXPECT_EQ(v.width, 1920);
    EXPECT_EQ(v.background.a, 1.0f);
}

TEST_F(SceneDialogTest, CancelWritesNothing)
{
    Platform::Ui::setDialogDriver([](QDialog& window) {
        Platform::Ui::setControlText(Platform::Ui::dialogInputs(window)[0], L"100");
        Platform::Ui::pressDialogCommand(window, 2);
    });
    Values v;
    std::wstring name = L"Root";
    Dialog::SceneDialog dialog;
    EXPECT_FALSE(dialog.show(&name, v.width, v.height, v.rate, v.scale, v.audioRate, v.background, v.outputWidth,
                             v.outputHeight, v.outputAudio, false));
    EXPECT_EQ(name, L"Root");
    EXPECT_EQ(v.width, 1920);
}

}  // namespace

}  // namespace scene_dialog_test
