#include "dialog/ConfirmTrustModule.h"

#include "dialog/DialogItemStatic.h"
#include "platform/ui/dialog/DialogControl.h"

namespace Dialog {

bool ConfirmTrustModule::confirmNewFile(const std::wstring& key)
{
    ConfirmTrustModule dialog;
    dialog.title = L"スクリプト・プラグインの追加";
    DialogItemStatic* heading = dialog.addStatic(L"下記のプラグインまたはスクリプトのファイルが追加されています");
    heading->icon = Platform::Ui::MessageBoxIcon::Warning;
    heading->iconScale = 1.0f;
    dialog.addMargin(4);
    DialogItemStatic* name = dialog.addStatic(key);
    name->style = Platform::Ui::kWsBorder;
    name->bold = true;
    dialog.addMargin(8);
    dialog.addStatic(L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります");
    dialog.addStatic(L"信頼できる開発元から提供されていることを確認して使用してください");
    dialog.addMargin(4);
    dialog.addStatic(L"※使用しない場合はファイルを削除してください")->bold = true;
    dialog.addMargin(8);
    dialog.addConfirmButton(L"このプラグイン・スクリプトを信頼して使用する", L"使用しない");
    // No OK button, and Return never trusts a file.
    dialog.buttonMode = 3;
    return dialog.create(0, nullptr);
}

}  // namespace Dialog
