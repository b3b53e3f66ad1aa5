/*
 * Asks for one line of text in a modal dialog and blocks the caller until the user closes it.
 */
#include "platform/ui/InputDialog.h"

#include <QApplication>
#include <QInputDialog>

#include "platform/ui/Window.h"

namespace Platform::Ui {

std::optional<std::wstring> inputString(const std::wstring& title, const std::wstring& initial, Window* owner)
{
    // No widget can be made without the application object; the caller sees the same result as on
    // Cancel.
    if (QApplication::instance() == nullptr) {
        return std::nullopt;
    }
    QInputDialog dialog(owner ? owner->widget() : nullptr);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QString::fromStdWString(title));
    dialog.setLabelText(QString());
    dialog.setTextValue(QString::fromStdWString(initial));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue().toStdWString();
}

}  // namespace Platform::Ui
