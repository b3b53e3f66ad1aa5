#include "dialog/WarningBox.h"

#include "core/Log.h"

namespace Dialog {

namespace {

std::vector<std::wstring>& recorded()
{
    static std::vector<std::wstring> texts;
    return texts;
}

}  // namespace

void showWarningBox(const std::wstring& text, const std::wstring& caption)
{
    recorded().push_back(text);
    System::Log::warnW("Dialog::showWarningBox", L"%s: %s", caption.c_str(), text.c_str());
}

const std::vector<std::wstring>& shownWarnings()
{
    return recorded();
}

}  // namespace Dialog
