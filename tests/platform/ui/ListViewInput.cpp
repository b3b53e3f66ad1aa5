/*
 * Drives the list view in a dialog with made-up mouse events and reads back what the list holds.
 * Callers name cells by line and column; the functions find the dialog's tree view, turn a cell
 * into a point and send the events straight to the viewport. The events are delivered before a
 * call returns.
 */
#include "ListViewInput.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>

namespace TestSupport {

namespace {

// Throws when the dialog has no tree view, so callers need no null check.
QTreeView& listOf(QDialog& dialog)
{
    auto* tree = dialog.findChild<QTreeView*>();
    if (tree == nullptr) {
        throw std::runtime_error("the dialog has no list view");
    }
    return *tree;
}

void sendButton(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button)
{
    // A button counts as held during its press and no longer on its release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void clickAt(QWidget* target, const QPoint& at, int qtButton)
{
    const auto button = static_cast<Qt::MouseButton>(qtButton);
    sendButton(target, QEvent::MouseButtonPress, at, button);
    sendButton(target, QEvent::MouseButtonRelease, at, button);
}

void clickListCell(QDialog& dialog, int line, int column)
{
    QTreeView& tree = listOf(dialog);
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // tree.
    const QRect cell = tree.visualRect(tree.model()->index(line, column));
    clickAt(tree.viewport(), cell.center());
}

// Clicks the middle of the section: one that starts at 40 and is 100 wide is hit at 90.
void clickListHeader(QDialog& dialog, int column)
{
    QHeaderView* header = listOf(dialog).header();
    clickAt(header->viewport(),
            {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2});
}

void dragListLine(QDialog& dialog, int from, int to)
{
    QTreeView& tree = listOf(dialog);
    QWidget* area = tree.viewport();
    // Both points are taken before the press, as the drag itself may move lines.
    const QPoint start = tree.visualRect(tree.model()->index(from, 0)).center();
    const QPoint end = tree.visualRect(tree.model()->index(to, 0)).center();
    sendButton(area, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // A move is caused by no button, but the left one must be reported as held for it to count as
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(area->mapToGlobal(end)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    sendButton(area, QEvent::MouseButtonRelease, end, Qt::LeftButton);
}

int listLineCount(QDialog& dialog)
{
    return listOf(dialog).model()->rowCount();
}

bool isListLineChecked(QDialog& dialog, int line)
{
    const QAbstractItemModel* model = listOf(dialog).model();
    // A line without a check state gives 0, which is unchecked; a partly checked one also answers
    // false.
    return model->data(model->index(line, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
}

}  // namespace TestSupport

namespace TestSupport {

std::wstring listCellText(QDialog& dialog, int line, int column)
{
    const QAbstractItemModel* model = listOf(dialog).model();
    return model->data(model->index(line, column), Qt::DisplayRole).toString().toStdWString();
}

// An open cell editor is a visible direct child of the viewport; null means that none is open.
QWidget* listEditor(QDialog& dialog)
{
    for (QWidget* child : listOf(dialog).viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace TestSupport
