#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

// "desc (*.a *.b)": the toolkit reads the patterns from the parentheses.
QString nameFilter(const std::pair<std::wstring, std::wstring>& entry)
{
    QString patterns = QString::fromStdWString(entry.second);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString description = QString::fromStdWString(entry.first);
    if (description.contains(QLatin1Char('(')) && description.endsWith(QLatin1Char(')'))) {
        // Already shows its patterns; the toolkit reads the last parentheses.
        QString shown = description;
        shown.truncate(shown.lastIndexOf(QLatin1Char('(')));
        return shown.trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// The folder of the last file a picker gave, where the next one without a folder starts.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

}  // namespace

FileDialogAnswer runFileDialog(const FileDialogRequest& request, std::wstring& chosen)
{
    if (request.name.find(L'\0') != std::wstring::npos) {
        return FileDialogAnswer::RefusedName;
    }
    if (QApplication::instance() == nullptr) {
        return FileDialogAnswer::Cancelled;
    }
    QFileDialog dialog(request.owner ? request.owner->widget() : nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (!request.title.empty()) {
        dialog.setWindowTitle(QString::fromStdWString(request.title));
    }
    QStringList filters;
    for (const auto& entry : request.filters) {
        filters << nameFilter(entry);
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index = request.filterIndex > 0 ? request.filterIndex - 1 : 0;
        if (index < filters.size()) {
            dialog.selectNameFilter(filters.at(index));
        }
    }
    if (!request.defaultSuffix.empty()) {
        dialog.setDefaultSuffix(QString::fromStdWString(request.defaultSuffix));
    }
    if (!request.folder.empty()) {
        dialog.setDirectory(QString::fromStdWString(request.folder));
    } else {
        dialog.setDirectory(!lastFolder().isEmpty() ? lastFolder() : QDir::homePath());
    }
    if (!request.name.empty()) {
        dialog.selectFile(QString::fromStdWString(request.name));
        // The proposed name is selected, so that typing a name or a whole path replaces it
        // instead of being appended to it.
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->selectAll();
            }
        });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return FileDialogAnswer::Cancelled;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
        return FileDialogAnswer::Cancelled;
    }
    chosen = files.front().toStdWString();
    lastFolder() = QFileInfo(files.front()).absolutePath();
    return FileDialogAnswer::Chosen;
}

bool selectFolder(std::wstring& path, Window* owner)
{
    if (QApplication::instance() == nullptr) {
        return false;
    }
    QWidget* parent = owner ? owner->widget() : nullptr;
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!path.empty()) {
        const QFileInfo start(QString::fromStdWString(path));
        if (start.isDir()) {
            dialog.setDirectory(start.absoluteFilePath());
        }
    }
    // Window-modal: blocks its owner only, while this loop waits for the answer.
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    if (dialog.result() != QDialog::Accepted) {
        return false;
    }
    const QStringList folders = dialog.selectedFiles();
    if (folders.isEmpty()) {
        return false;
    }
    path = QDir::cleanPath(folders.front()).toStdWString();
    return true;
}

}  // namespace Platform::Ui
