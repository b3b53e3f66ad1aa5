#include "dialog/ConfirmTrustModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The question for a new file: its texts in order, the key framed and emphasised,
// the warning icon on the heading and the confirm pair; the answer is the sink's.
TEST(ConfirmTrustModuleTest, TheNewFileQuestionNamesTheKey)
{
    std::vector<Platform::Ui::ConfirmRequest> asked;
    bool answer = true;
    Platform::Ui::setConfirmDialogSink([&](const Platform::Ui::ConfirmRequest& request) {
        asked.push_back(request);
        return answer;
    });
    EXPECT_TRUE(Dialog::ConfirmTrustModule::confirmNewFile(L"pack\\calc.mod2"));
    answer = false;
    EXPECT_FALSE(Dialog::ConfirmTrustModule::confirmNewFile(L"@fx.anm2"));
    Platform::Ui::setConfirmDialogSink({});
    ASSERT_EQ(asked.size(), 2u);

    const Platform::Ui::ConfirmRequest& first = asked[0];
    EXPECT_EQ(first.title, L"スクリプト・プラグインの追加");
    std::vector<std::wstring> lines;
    for (const Platform::Ui::ConfirmItem& item : first.items) {
        lines.push_back(item.text.empty() ? L"<" + std::to_wstring(item.margin) + L">" : item.text);
    }
    const std::vector<std::wstring> expected = {
        L"下記のプラグインまたはスクリプトのファイルが追加されています",
        L"<4>",
        L"pack\\calc.mod2",
        L"<8>",
        L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります",
        L"信頼できる開発元から提供されていることを確認して使用してください",
        L"<4>",
        L"※使用しない場合はファイルを削除してください",
        L"<8>",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(first.items[0].warningIcon);
    EXPECT_TRUE(first.items[2].framed);
    EXPECT_TRUE(first.items[2].bold);
    EXPECT_TRUE(first.items[7].bold);
    EXPECT_FALSE(first.items[4].bold);
    EXPECT_EQ(first.confirmText, L"このプラグイン・スクリプトを信頼して使用する");
    EXPECT_EQ(first.cancelText, L"使用しない");
    EXPECT_EQ(asked[1].items[2].text, L"@fx.anm2");
}

}  // namespace
