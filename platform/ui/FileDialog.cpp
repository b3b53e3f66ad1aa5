#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>

#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

struct Extras {
    QString title;
    QString defaultSuffix;
};

bool selectFile(std::wstring& path, const std::wstring& filter, Window* owner, QFileDialog::AcceptMode mode,
                const Extras& extras = {})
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
    if (!extras.title.isEmpty()) {
        dialog.setWindowTitle(extras.title);
    }
    if (!extras.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(extras.defaultSuffix);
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

std::wstring makeNameFilter(const std::wstring& pairFilter)
{
    std::wstring result;
    std::size_t at = 0;
    while (at < pairFilter.size() && pairFilter[at] != 0) {
        const std::wstring description = pairFilter.c_str() + at;
        at += description.size() + 1;
        std::wstring patterns = at < pairFilter.size() ? std::wstring(pairFilter.c_str() + at) : std::wstring();
        at += patterns.size() + 1;
        for (auto& c : patterns) {
            if (c == L';') {
                c = L' ';
            }
        }
        if (!result.empty()) {
            result += L";;";
        }
        // A description naming its patterns already is what the picker parses.
        result += !description.empty() && description.back() == L')' ? description
                                                                      : description + L" (" + patterns + L")";
    }
    return result;
}

bool selectOutputFile(std::wstring& path, const std::wstring& title, const std::wstring& pairFilter, Window* owner)
{
    Extras extras;
    extras.title = QString::fromStdWString(title);
    // The first pattern "*.ext" of the filter gives the suffix of a bare name.
    const std::size_t description = pairFilter.find(L'\0');
    if (description != std::wstring::npos) {
        const std::wstring pattern = pairFilter.c_str() + description + 1;
        if (pattern.rfind(L"*.", 0) == 0) {
            const std::wstring suffix = pattern.substr(2, pattern.find(L';') - 2);
            if (suffix.find_first_of(L"*?") == std::wstring::npos) {
                extras.defaultSuffix = QString::fromStdWString(suffix);
            }
        }
    }
    return selectFile(path, makeNameFilter(pairFilter), owner, QFileDialog::AcceptSave, extras);
}

}  // namespace Platform::Ui
