#pragma once

#include <QString>
#include <QtGlobal>

class QDateTime;
class QFileSystemModel;
class QFontMetrics;
class QHeaderView;
class QModelIndex;
class QVariant;

namespace Platform::Ui {

// File lists (the media explorer, the file pickers) write sizes and dates as the Japanese
// interface does, whatever the desktop's locale: "36,567 KB" and "2026/12/17 14:09".
// Whole kilobytes, rounded up, with thousands commas.
QString fileSizeText(qint64 bytes);
QString fileTimeText(const QDateTime& time);
// The display text of a file system model's size (1) or date (3) column in that form; a folder
// has no size. Nothing for other columns and roles.
QVariant fileColumnText(const QFileSystemModel& model, const QModelIndex& index, int role);
// Widens the size and date columns of a file list's header to their longest texts.
void fitFileColumns(QHeaderView& header, const QFontMetrics& font);

}  // namespace Platform::Ui
