#include "dialog/ConfirmTrustModule.h"

#include "dialog/DialogItem.h"
#include "dialog/DialogItemStatic.h"
#include "platform/ui/dialog/DialogControl.h"

namespace Dialog {

namespace {

constexpr const wchar_t* kInstallTitle = L"プラグイン・スクリプトのインストール";
constexpr const wchar_t* kTrustText = L"このプラグイン・スクリプトを信頼して使用する";
constexpr const wchar_t* kRestartNote = L"※インストール後にアプリケーションを再起動します";

std::wstring joinedLines(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines) {
        text += line + L"\n";
    }
    return text;
}

}  // namespace

DialogItemStatic* ConfirmTrustModule::addWarning(const wchar_t* text)
{
    DialogItemStatic* heading = addStatic(text);
    heading->icon = Platform::Ui::MessageBoxIcon::Warning;
    heading->iconScale = 1.0f;
    return heading;
}

DialogItemStatic* ConfirmTrustModule::addVerbatim(const std::wstring& text, bool framed)
{
    DialogItemStatic* item = addStatic(text);
    item->verbatim = true;
    if (framed) {
        item->style = Platform::Ui::kWsBorder;
        item->bold = true;
    }
    return item;
}

void ConfirmTrustModule::addList(const std::wstring& text, std::int32_t height)
{
    add<DialogItemStaticText>(L"", text)->height = height;
}

void ConfirmTrustModule::addRiskNotes()
{
    addStatic(L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります");
    addStatic(L"信頼できる開発元から提供されていることを確認して使用してください");
}

bool ConfirmTrustModule::ask(const wchar_t* closingNote, const wchar_t* confirmText, const wchar_t* refuseText)
{
    addMargin(4);
    addStatic(closingNote)->bold = true;
    addMargin(8);
    addConfirmButton(confirmText, refuseText);
    // No OK button, and Return never confirms.
    buttonMode = 3;
    return create(0, nullptr);
}

bool ConfirmTrustModule::confirmFile(const wchar_t* title, const wchar_t* heading, const std::wstring& shown,
                                     const wchar_t* closingNote, const wchar_t* refuseText)
{
    ConfirmTrustModule dialog;
    dialog.title = title;
    dialog.addWarning(heading);
    dialog.addMargin(4);
    dialog.addVerbatim(shown, true);
    dialog.addMargin(8);
    dialog.addRiskNotes();
    return dialog.ask(closingNote, kTrustText, refuseText);
}

bool ConfirmTrustModule::confirmNewFile(const std::wstring& key)
{
    return confirmFile(L"スクリプト・プラグインの追加", L"下記のプラグインまたはスクリプトのファイルが追加されています", key,
                       L"※使用しない場合はファイルを削除してください", L"使用しない");
}

bool ConfirmTrustModule::confirmInstallFile(const std::wstring& key, bool overwrite)
{
    return confirmFile(kInstallTitle, L"下記のプラグインまたはスクリプトのファイルをインストールします",
                       overwrite ? key + L" (" + translateDialogText(L"上書き") + L")" : key, kRestartNote,
                       L"インストールしない");
}

bool ConfirmTrustModule::confirmInstallPackage(const std::wstring& name, const std::wstring& information,
                                               const std::wstring& text, const std::vector<std::wstring>& files)
{
    ConfirmTrustModule dialog;
    dialog.title = kInstallTitle;
    dialog.addWarning(L"下記のパッケージをインストールします");
    dialog.addMargin(4);
    dialog.addVerbatim(name, true);
    if (!information.empty()) {
        dialog.addVerbatim(information, false);
    }
    dialog.addMargin(4);
    dialog.addList(text, 96);
    dialog.addMargin(4);
    dialog.addList(joinedLines(files), 128);
    dialog.addMargin(8);
    dialog.addRiskNotes();
    return dialog.ask(kRestartNote, kTrustText, L"インストールしない");
}

bool ConfirmTrustModule::confirmUninstallPackage(const std::vector<std::wstring>& files)
{
    ConfirmTrustModule dialog;
    dialog.title = L"プラグイン・スクリプトのアンインストール";
    dialog.addWarning(L"下記のファイルを削除します");
    dialog.addMargin(4);
    dialog.addList(joinedLines(files), 160);
    return dialog.ask(L"※アンインストール後にアプリケーションを再起動します", L"アンインストール", L"キャンセル");
}

}  // namespace Dialog
