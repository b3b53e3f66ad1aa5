#include "dialog/ConfirmTrustModule.h"

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "window/ModalWindowScope.h"

namespace Dialog {

namespace {

std::wstring translated(const wchar_t* text)
{
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return text;
    }
    return translate->lookup(Translate::TranslateService::Table::Dialog, text);
}

Platform::Ui::ConfirmItem text(const wchar_t* value)
{
    return Platform::Ui::ConfirmItem{translated(value)};
}

Platform::Ui::ConfirmItem margin(int units)
{
    Platform::Ui::ConfirmItem item;
    item.margin = units;
    return item;
}

}  // namespace

Platform::Ui::ConfirmRequest ConfirmTrustModule::newFileRequest(const std::wstring& key)
{
    Platform::Ui::ConfirmRequest request;
    request.title = translated(L"スクリプト・プラグインの追加");
    Platform::Ui::ConfirmItem heading = text(L"下記のプラグインまたはスクリプトのファイルが追加されています");
    heading.warningIcon = true;
    request.items.push_back(heading);
    request.items.push_back(margin(4));
    Platform::Ui::ConfirmItem name{key};
    name.framed = true;
    name.bold = true;
    request.items.push_back(name);
    request.items.push_back(margin(8));
    request.items.push_back(text(L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります"));
    request.items.push_back(text(L"信頼できる開発元から提供されていることを確認して使用してください"));
    request.items.push_back(margin(4));
    Platform::Ui::ConfirmItem notice = text(L"※使用しない場合はファイルを削除してください");
    notice.bold = true;
    request.items.push_back(notice);
    request.items.push_back(margin(8));
    request.confirmText = translated(L"このプラグイン・スクリプトを信頼して使用する");
    request.cancelText = translated(L"使用しない");
    return request;
}

bool ConfirmTrustModule::confirmNewFile(const std::wstring& key)
{
    const Window::ModalWindowScope modal;
    return Platform::Ui::showConfirmDialog(newFileRequest(key));
}

}  // namespace Dialog
