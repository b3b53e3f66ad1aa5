#pragma once

#include <string>

class QDialog;
class QPoint;
class QWidget;

namespace TestSupport {

// A list view of a built dialog as a user reaches it: the mouse on its lines and header.

// Presses and releases a mouse button at a point of a widget.
void clickAt(QWidget* target, const QPoint& at, int qtButton = 1);
// Clicks the middle of a cell of the dialog's (first) list view.
void clickListCell(QDialog& dialog, int line, int column);
void clickListHeader(QDialog& dialog, int column);
// Drags a line by its first cell with the left button onto another line and drops it there.
void dragListLine(QDialog& dialog, int from, int to);
int listLineCount(QDialog& dialog);
bool isListLineChecked(QDialog& dialog, int line);
std::wstring listCellText(QDialog& dialog, int line, int column);
// The cell editor shown on the list, else null.
QWidget* listEditor(QDialog& dialog);

}  // namespace TestSupport
