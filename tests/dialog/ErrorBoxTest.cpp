#include "dialog/ErrorBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/ui/MessageBox.h"

namespace {

class ErrorBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return Platform::Ui::kResultOk;
        });
        System::Log::handler = [this](const System::Log::Type* type, const char* source, const char* message) {
            if (type == &System::Log::ERROR) {
                logged.push_back(std::string(source) + ": " + message);
            }
        };
    }
    void TearDown() override
    {
        Platform::Ui::setMessageBoxSink(nullptr);
        System::Log::handler = System::Log::discardLine;
    }

    std::vector<Platform::Ui::MessageBoxRequest> boxes;
    std::vector<std::string> logged;
};

TEST_F(ErrorBoxTest, BothFormsLogAndShowOneErrorBoxWithTheProductCaption)
{
    Dialog::showError("Failed to register effect. [%s]\n\n%s", "Effect::BlurFilter", "broken");
    Dialog::showError(L"Failed to register effect. [%s]\n\n%s", L"ぼかし", L"Duplicate effects with the same key exist.");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Failed to register effect. [Effect::BlurFilter]\n\nbroken");
    EXPECT_EQ(boxes[1].text, L"Failed to register effect. [ぼかし]\n\nDuplicate effects with the same key exist.");
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, L"Quelmo Vantor2");
        EXPECT_EQ(box.icon, Platform::Ui::MessageBoxIcon::Error);
        EXPECT_EQ(box.buttons, Platform::Ui::MessageBoxButtons::Ok);
        // No window service: the box belongs to no window and is modal for the program.
        EXPECT_EQ(box.owner, nullptr);
    }
    const std::vector<std::string> expected = {
        "Dialog::showError: show error dialog.\nFailed to register effect. [Effect::BlurFilter]\n\nbroken",
        "Dialog::showError: show error dialog.\nFailed to register effect. [ぼかし]\n\nDuplicate effects with the "
        "same key exist.",
    };
    EXPECT_EQ(logged, expected);
}

TEST_F(ErrorBoxTest, TheMessageIsCutAt1023Characters)
{
    const std::string longText(3000, 'x');
    Dialog::showError("[%s]", longText.c_str());
    Dialog::showError(L"%s", std::wstring(3000, L'字').c_str());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.size(), 1023u);
    EXPECT_EQ(boxes[0].text.substr(0, 2), L"[x");
    EXPECT_EQ(boxes[1].text, std::wstring(1023, L'字'));
}

}  // namespace
