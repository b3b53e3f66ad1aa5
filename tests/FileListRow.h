#pragma once

class QModelIndex;
class QString;
class QTreeView;

namespace TestSupport {

// The name cell of the file list's row named `name` once the toolkit's own thread has listed it
// with a text in `column`: a bounded wait; invalid when it does not come.
QModelIndex waitForFileRow(const QTreeView& list, const QString& name, int column);

}  // namespace TestSupport
