#include "dialog/LogSettingDialog.h"

#include <mutex>

#include "core/Logger.h"
#include "core/Singleton.h"
#include "dialog/DialogItemComboBox.h"
#include "dialog/DialogItemNumber.h"

namespace Dialog {

LogSettingDialog::LogSettingDialog(const std::wstring& title) : title_(title)
{
    this->title = title_.c_str();
}

bool LogSettingDialog::show()
{
    auto* logger = System::Singleton<System::Logger>::getInstance();
    if (logger == nullptr) {
        return false;
    }
    // The stored level is the index: NONE turns the sink off, the others are the message levels.
    const auto level = [this](const wchar_t* label, std::int32_t selected) {
        auto* item = addListBox(label, selected);
        for (const wchar_t* name : {L"NONE", L"VERBOSE", L"INFO", L"WARN", L"ERROR"}) {
            item->addItem(name);
        }
        return item;
    };
    auto* view = level(L"ログウィンドウの表示対象レベル", logger->viewLogLevel);
    auto* file = level(L"ログファイルの記録対象レベル", logger->fileLogLevel);
    auto* debugger = level(L"OutputDebugStringの出力対象レベル", logger->debuggerLogLevel);
    auto* lines = addInteger(L"ログウィンドウの最大行数", logger->maxViewLine, 1, 10000);
    auto* files = addInteger(L"ログファイルの最大ファイル数", logger->maxFileNum, 1, 100);
    if (!create(0)) {
        return false;
    }
    // The writer reads the thresholds under this mutex, from its next line on.
    std::lock_guard lock(logger->getMutex());
    logger->viewLogLevel = view->selected;
    logger->fileLogLevel = file->selected;
    logger->debuggerLogLevel = debugger->selected;
    logger->maxViewLine = lines->value;
    logger->maxFileNum = files->value;
    return true;
}

}  // namespace Dialog
