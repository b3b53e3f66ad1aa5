/*
 * Shows Qt's widget-based file and folder pickers and waits until the user answers. runFileDialog
 * configures the dialog from the request, hangs the optional extension area below the dialog's own
 * controls, runs it and remembers the chosen file's folder for the next call. selectFolder runs
 * its own event loop and leaves that remembered folder alone. Both show sizes and dates through
 * FileColumnsProxy. The extension's area pointer ties it to the dialog: it is set on attaching and
 * cleared before the dialog is destroyed, so the extension's item methods find no control outside
 * that span.
 */
#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/FileColumns.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialog/DialogControl.h"

namespace Platform::Ui {

namespace {

// "desc (*.a *.b)": the toolkit reads the patterns from the parentheses.
QString nameFilter(const std::pair<std::wstring, std::wstring>& entry)
{
    // Qt separates patterns by spaces, so "*.a;*.b" becomes "*.a *.b".
    QString patterns = QString::fromStdWString(entry.second);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString description = QString::fromStdWString(entry.first);
    if (description.contains(QLatin1Char('(')) && description.endsWith(QLatin1Char(')'))) {
        // Already shows its patterns; the toolkit reads the last parentheses.
        QString shown = description;
        // Cutting the old list avoids showing two: "Sound (*.wav)" with "*.wav;*.mp3" becomes
        // "Sound (*.wav *.mp3)". The patterns of the entry win over those written in its
        // description.
        shown.truncate(shown.lastIndexOf(QLatin1Char('(')));
        return shown.trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// The folder of the last file a picker gave, where the next one without a folder starts.
QString& lastFolder()
{
    // Shared by all file pickers of the process and empty until one of them has given a file.
    static QString folder;
    return folder;
}

// Tells the extension of the picker's resizing.
class ResizeFilter : public QObject {
public:
    ResizeFilter(FileDialogExtension& extension, QObject* parent) : QObject(parent), extension_(extension) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            extension_.onSize();
        }
        // The event is only watched, never consumed, as the dialog still has to lay itself out.
        return QObject::eventFilter(watched, event);
    }

private:
    FileDialogExtension& extension_;
};

// Searches the area's descendants at any depth. The null check lets setItemText be called before
// or after the picker shows without effect.
QWidget* findControl(QWidget* area, std::int32_t id)
{
    if (area == nullptr) {
        return nullptr;
    }
    for (QWidget* control : area->findChildren<QWidget*>()) {
        if (controlId(control) == id) {
            return control;
        }
    }
    return nullptr;
}

// Hands the file system model's size and date texts over in the form of fileColumnText.
class FileColumnsProxy final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The index has to be mapped first because a file system model understands only its own
    // indexes. An invalid variant means "not my column or role", and the usual proxy data answers
    // instead.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
            if (QVariant text = fileColumnText(*files, mapToSource(index), role); text.isValid()) {
                return text;
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Sizes and dates as the media explorer writes them, in columns wide enough for them.
void showFileColumns(QFileDialog& dialog)
{
    dialog.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    // The dialog does not own its proxy; as its child the proxy outlives its use.
    dialog.setProxyModel(new FileColumnsProxy(&dialog));
    // The list is looked up by the object name Qt gives it inside the dialog; if there is none,
    // the widths simply stay as they are.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        fitFileColumns(*list->header(), list->fontMetrics());
    }
}

// The area in a last row of the picker's grid across its columns: row r holds the
// r-th text, right-aligned, and the r-th button, of the picker's own button's size
// and font so that they line up with it.
void attachExtension(QFileDialog& dialog, FileDialogExtension& extension)
{
    // With another kind of layout the picker opens without the area, and extension.area stays
    // null.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid == nullptr) {
        return;
    }
    const QPushButton* ok = nullptr;
    if (auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        // The first button serves as the model for size and font; without one the controls keep
        // their defaults.
        const auto buttons = box->buttons();
        ok = buttons.isEmpty() ? nullptr : qobject_cast<const QPushButton*>(buttons.front());
    }
    auto* area = new QWidget(&dialog);
    area->setObjectName(QStringLiteral("fileDialogExtension"));
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setColumnStretch(0, 1);
    // The texts end 10 pixels left of the buttons.
    layout->setHorizontalSpacing(10);
    // Buttons and texts count their rows separately, so the order in the list between the two
    // kinds does not matter: text, text, button, button fills rows 0 and 1 just as text, button,
    // text, button does.
    int buttonRow = 0;
    int textRow = 0;
    for (const FileDialogExtension::Control& control : extension.controls()) {
        QWidget* widget = nullptr;
        if (control.button) {
            auto* button = new QPushButton(area);
            if (ok != nullptr) {
                button->setMinimumSize(ok->sizeHint());
            }
            // The id is copied for the click handler, which runs long after this loop. The
            // extension is captured by reference and so must outlive the dialog; the area as
            // context ends the connection with it.
            const std::int32_t id = control.id;
            QObject::connect(button, &QPushButton::clicked, area, [&extension, id] { extension.onCommand(id); });
            layout->addWidget(button, buttonRow++, 1);
            widget = button;
        } else {
            auto* label = new QLabel(area);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            layout->addWidget(label, textRow++, 0);
            widget = label;
        }
        if (ok != nullptr) {
            widget->setFont(ok->font());
        }
        setControlId(widget, control.id);
        setControlText(widget, control.text);
    }
    // rowCount() is the first row past the existing ones, so nothing of the picker's own is
    // covered.
    grid->addWidget(area, grid->rowCount(), 0, 1, grid->columnCount());
    extension.area = area;
    // As a child of the area, the filter is deleted along with it.
    dialog.installEventFilter(new ResizeFilter(extension, area));
}

}  // namespace

FileDialogExtension::FileDialogExtension(std::vector<Control> controls) : controls_(std::move(controls)) {}

FileDialogExtension::~FileDialogExtension() = default;

void FileDialogExtension::setItemText(std::int32_t id, const std::wstring& text)
{
    if (QWidget* control = findControl(area, id)) {
        setControlText(control, text);
    }
}

std::wstring FileDialogExtension::getItemText(std::int32_t id) const
{
    return controlText(findControl(area, id));
}

std::uint64_t FileDialogExtension::nativeWindowId() const
{
    // Asking a widget for winId() makes Qt create a native window for it if it has none yet, so
    // this call can change the area as well as read it.
    return area != nullptr ? static_cast<std::uint64_t>(area->winId()) : 0;
}

FileDialogAnswer runFileDialog(const FileDialogRequest& request, std::wstring& chosen)
{
    if (request.name.find(L'\0') != std::wstring::npos) {
        return FileDialogAnswer::RefusedName;
    }
    // Widgets cannot exist without a QApplication, so the picker counts as cancelled.
    if (QApplication::instance() == nullptr) {
        return FileDialogAnswer::Cancelled;
    }
    QFileDialog dialog(request.owner ? request.owner->widget() : nullptr);
    // Set before the other properties, since the proxy model, the grid and the child widgets
    // looked up by name exist only in Qt's own dialog, not in a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The option is the reverse of the request: it suppresses the question, so it is on when no
    // prompt is wanted.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    showFileColumns(dialog);
    if (!request.title.empty()) {
        dialog.setWindowTitle(QString::fromStdWString(request.title));
    }
    QStringList filters;
    for (const auto& entry : request.filters) {
        filters << nameFilter(entry);
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // Turns the 1-based entry into a position: 3 picks filters.at(2), while 0 or a negative
        // value picks the first. An entry past the end selects nothing and leaves Qt's own choice.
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
            // Runs from the dialog's event loop, once exec has started it, so the selection is
            // made after the setup here is complete. With the dialog as context, the call is
            // dropped if the dialog goes first.
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->selectAll();
            }
        });
    }
    if (request.extension != nullptr) {
        // Attaching comes before onInitDialog, so that the extension can already reach its
        // controls there.
        attachExtension(dialog, *request.extension);
        request.extension->onInitDialog();
    }
    const int result = dialog.exec();
    // Done for every outcome while the dialog and its controls still exist, so onDestroy can read
    // their last texts. The pointer is cleared only afterwards; left set, it would dangle once the
    // dialog goes out of scope.
    if (request.extension != nullptr && request.extension->area != nullptr) {
        request.extension->onDestroy();
        request.extension->area = nullptr;
    }
    if (result != QDialog::Accepted) {
        return FileDialogAnswer::Cancelled;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
        return FileDialogAnswer::Cancelled;
    }
    // The caller's string and the remembered folder change only here, so a cancelled picker leaves
    // both as they were.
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
    showFileColumns(dialog);
    if (!path.empty()) {
        const QFileInfo start(QString::fromStdWString(path));
        if (start.isDir()) {
            dialog.setDirectory(start.absoluteFilePath());
        }
    }
    // Window-modal: blocks its owner only, while this loop waits for the answer.
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QEventLoop loop;
    // finished comes for OK and Cancel alike, so the loop ends either way and the result is read
    // from the dialog.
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
    // Removes doubled separators and dot parts: "/a//b/../c" becomes "/a/c". The earlier returns
    // leave the caller's path untouched.
    path = QDir::cleanPath(folders.front()).toStdWString();
    return true;
}

}  // namespace Platform::Ui
