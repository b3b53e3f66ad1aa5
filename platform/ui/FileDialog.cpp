#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>

#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

bool selectFile(std::wstring& path, const std::wstring& filter, Window* owner, QFileDialog::AcceptMode mode)
{
    if (QApplication::instance() == nullptr) {
        return false;
    }
    QFileDialog dialog(owner ? owner->widget() : nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!filter.empty()) {
        dialog.setNameFilter(QString::fromStdWString(filter));
    }
    const QString start = QString::fromStdWString(path);
    const qsizetype slash = start.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        dialog.setDirectory(start.left(slash + 1));
    }
    const QString name = start.mid(slash + 1);
    if (!name.isEmpty()) {
        dialog.selectFile(name);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    path = chosen.front().toStdWString();
    return true;
}

}  // namespace

bool selectOpenFile(std::wstring& path, const std::wstring& filter, Window* owner)
{
    return selectFile(path, filter, owner, QFileDialog::AcceptOpen);
}

bool selectSaveFile(std::wstring& path, const std::wstring& filter, Window* owner)
{
    return selectFile(path, filter, owner, QFileDialog::AcceptSave);
}

}  // namespace Platform::Ui
