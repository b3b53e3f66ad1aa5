#include "dialog/LanguageDialog.h"

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "dialog/DialogItemComboBox.h"

namespace Dialog {

LanguageDialog::LanguageDialog(const std::wstring& title) : title_(title)
{
    this->title = title_.c_str();
}

bool LanguageDialog::show()
{
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr) {
        return false;
    }
    auto* language = addListBox(L"言語", 0);
    for (const auto& name : translate->getLanguageList()) {
        language->addItem(name);
    }
    // "Default" stands first; an empty or unknown name leaves it chosen.
    if (!translate->getLanguage().empty()) {
        language->selectByText(translate->getLanguage());
    }
    // A one-item form would otherwise have no OK button.
    buttonMode = 1;
    if (!create(0)) {
        return false;
    }
    translate->setLanguage(language->selected <= 0 ? std::wstring()
                                                   : language->choices.at(std::size_t(language->selected)));
    translate->applyLanguage();
    return true;
}

}  // namespace Dialog
