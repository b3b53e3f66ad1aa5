/*
 * Polls a view's model while running the event loop, so that rows listed meanwhile can arrive, and
 * gives up after 500 rounds.
 */
#include "FileListRow.h"

#include <QCoreApplication>
#include <QTreeView>

namespace TestSupport {

QModelIndex waitForFileRow(const QTreeView& list, const QString& name, int column)
{
    const QAbstractItemModel* model = list.model();
    for (int i = 0; i < 500 && model != nullptr; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int r = 0; r < model->rowCount(list.rootIndex()); ++r) {
            const QModelIndex cell = model->index(r, 0, list.rootIndex());
            // A row's name may be there before its other columns, so both are checked.
            if (cell.data().toString() == name && !model->index(r, column, list.rootIndex()).data().toString().isEmpty()) {
                return cell;
            }
        }
    }
    return {};
}

}  // namespace TestSupport
