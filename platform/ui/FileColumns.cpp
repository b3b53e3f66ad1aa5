/*
 * Formats file sizes and dates the same way under any locale and widens the columns that show
 * them. The width is measured from fileSizeText itself, so a change to the size format carries
 * over to the column.
 */
#include "platform/ui/FileColumns.h"

#include <algorithm>

#include <QDateTime>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QVariant>

namespace Platform::Ui {

namespace {

constexpr int kSizeColumn = 1;
constexpr int kTimeColumn = 3;
// The header's sort arrow and the cell margins beside the text.
constexpr int kColumnPadding = 24;

}  // namespace

// Adding 1023 before dividing rounds up: 1024 bytes give 1 KB, 1025 give 2. Commas go in from the
// right, so the positions still to come stay valid: "36567" gets one at 2, and the next, -1, ends
// the loop.
QString fileSizeText(qint64 bytes)
{
    QString digits = QString::number((std::max<qint64>(bytes, 0) + 1023) / 1024);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return digits + QStringLiteral(" KB");
}

QString fileTimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

QVariant fileColumnText(const QFileSystemModel& model, const QModelIndex& index, int role)
{
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    if (index.column() == kSizeColumn) {
        // A folder's empty string is still a valid variant, which keeps callers from falling back
        // to the model's own text.
        return model.isDir(index) ? QString() : fileSizeText(model.size(index));
    }
    if (index.column() == kTimeColumn) {
        return fileTimeText(model.lastModified(index));
    }
    return {};
}

void fitFileColumns(QHeaderView& header, const QFontMetrics& font)
{
    // A terabyte file and the widest digits of a date.
    const int size = font.horizontalAdvance(fileSizeText(999'999'999'999)) + kColumnPadding;
    const int time = font.horizontalAdvance(QStringLiteral("0000/00/00 00:00")) + kColumnPadding;
    // A header with fewer columns is left alone, and a column already wider keeps its width.
    if (header.count() > kSizeColumn) {
        header.resizeSection(kSizeColumn, std::max(header.sectionSize(kSizeColumn), size));
    }
    if (header.count() > kTimeColumn) {
        header.resizeSection(kTimeColumn, std::max(header.sectionSize(kTimeColumn), time));
    }
}

}  // namespace Platform::Ui
