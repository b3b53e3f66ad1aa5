/*
 * Shows text rows in a popup window and tells the program about keys, presses and closing through
 * callbacks. The widget class turns toolkit events into those callbacks, looking them up in its
 * owner at each event, so they can be set or replaced after creation. The owner forwards its own
 * calls to the widget and addresses rows by index. A popup comes only from create, which checks
 * that a widget can be made at all.
 */
#include "platform/ui/ListPopup.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>

namespace Platform::Ui {

class ListPopupWidget final : public QListWidget {
public:
    explicit ListPopupWidget(ListPopup& owner) : QListWidget(nullptr), owner_(owner)
    {
        setWindowFlags(Qt::Popup);
        setAttribute(Qt::WA_NoMouseReplay, true);
        setObjectName(QStringLiteral("quelmo2ListBox"));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setUniformItemSizes(true);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The handler runs before the list moves, so on an arrow key currentRow() still gives the
        // old row. Escape stops at the handler, which has to do the closing itself.
        if (owner_.onKeyDown) {
            switch (event->key()) {
            case Qt::Key_Escape:
                owner_.onKeyDown(27);
                return;
            case Qt::Key_Up:
                owner_.onKeyDown(38);
                break;
            case Qt::Key_Down:
                owner_.onKeyDown(40);
                break;
            default:
                break;
            }
        }
        // Moves the selection without choosing anything.
        QListWidget::keyPressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // With mouse tracking on, the row under the pointer becomes current without a button held.
        // Off the rows the last one stays current.
        if (QListWidgetItem* under = itemAt(event->position().toPoint()); under != nullptr) {
            setCurrentItem(under);
        }
    }
    // While the popup is open the toolkit gives it every press, also those outside it; a
    // scroll area drops presses on itself, so the closing is done here.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Both sides are desktop coordinates. A popup at x 100 with width 200 covers 100 to
            // 299, so a press at x 300 closes it.
            if (!frameGeometry().contains(mouse->globalPosition().toPoint())) {
                close();
                return true;
            }
        }
        return QListWidget::event(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        // A press outside the rows (frame, scroll bar) is the list's own.
        if (!viewport()->rect().contains(event->position().toPoint())) {
            QListWidget::mousePressEvent(event);
            return;
        }
        if (QListWidgetItem* under = itemAt(event->position().toPoint()); under != nullptr) {
            setCurrentItem(under);
        }
        const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
        // The pressed row is already current here, so the handler can read it with currentRow().
        // Without a handler the press goes on to the list.
        if (owner_.onLeftPress && !owner_.onLeftPress(control)) {
            return;
        }
        QListWidget::mousePressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        const int delta = event->angleDelta().y();
        if (delta == 0) {
            return;
        }
        // The bar counts rows and the size of the delta does not matter: from top row 1 a turn
        // away from the user gives 0, not -1.
        QScrollBar* bar = verticalScrollBar();
        // Two rows a notch; towards the user scrolls down.
        bar->setValue(delta < 0 ? bar->value() + 2 : std::max(0, bar->value() - 2));
        event->accept();
    }
    // Not the view's own: that makes the first row current when none is.
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        viewport()->update();
    }
    // Runs for the program's own hide() as well as for a press outside. The handler is called from
    // within the widget's event, so it must not destroy the popup.
    void hideEvent(QHideEvent* event) override
    {
        QListWidget::hideEvent(event);
        if (owner_.onClosed) {
            owner_.onClosed();
        }
    }

private:
    ListPopup& owner_;
};

ListPopup::ListPopup() : list_(new ListPopupWidget(*this))
{
    // One row a scroll step, so the top index is the bar's value.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

Os::HResult ListPopup::create(std::unique_ptr<ListPopup>& popup)
{
    // The cast also refuses an application object that is not a QApplication, which widgets need.
    // On failure the caller's pointer keeps what it held; on success the popup it held before is
    // destroyed.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return Os::kFail;
    }
    popup.reset(new ListPopup());
    return Os::kOk;
}

ListPopup::~ListPopup()
{
    // Cleared first, so that no closing is reported from a popup being destroyed.
    onClosed = nullptr;
    // The list has no parent to delete it, but a widget cannot outlive the application object in
    // working order, so after that it is left alone.
    if (QCoreApplication::instance() != nullptr) {
        delete list_;
    }
}

void ListPopup::setFont(const std::wstring& family, int pixelHeight, int weight)
{
    QFont font(QString::fromStdWString(family));
    // Zero or a negative height keeps the font's default size.
    if (pixelHeight > 0) {
        font.setPixelSize(pixelHeight);
    }
    // The toolkit takes weights from 1 to 1000: 400 passes unchanged, 0 becomes 1.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    list_->setFont(font);
}

int ListPopup::addString(const std::wstring& text)
{
    list_->addItem(QString::fromStdWString(text));
    return list_->count() - 1;
}

void ListPopup::clear()
{
    list_->clear();
}

int ListPopup::count() const
{
    return list_->count();
}

int ListPopup::itemHeight() const
{
    // Rows are uniform, so the first stands for all. An empty list answers with the font's line
    // height.
    if (list_->count() > 0) {
        const int h = list_->sizeHintForRow(0);
        if (h > 0) {
            return h;
        }
    }
    return list_->fontMetrics().height();
}

int ListPopup::currentRow() const
{
    return list_->currentRow();
}

void ListPopup::setCurrentRow(int row)
{
    // Any index outside the rows, such as -1 or 3 with three rows, means no choice.
    if (row < 0 || row >= list_->count()) {
        list_->setCurrentItem(nullptr);
        list_->clearSelection();
        return;
    }
    list_->setCurrentRow(row);
}

int ListPopup::topIndex() const
{
    return list_->verticalScrollBar()->value();
}

void ListPopup::setTopIndex(int row)
{
    // The bar keeps the value in its range: with ten rows of which four fit, asking for 9 puts row
    // 6 on top.
    list_->verticalScrollBar()->setValue(row);
}

int ListPopup::rowAt(int screenX, int screenY) const
{
    // itemAt expects viewport coordinates, which start inside the frame.
    const QPoint local = list_->viewport()->mapFromGlobal(QPoint(screenX, screenY));
    QListWidgetItem* item = list_->itemAt(local);
    return item != nullptr ? list_->row(item) : -1;
}

std::wstring ListPopup::text(int row) const
{
    const QListWidgetItem* item = list_->item(row);
    return item != nullptr ? item->text().toStdWString() : std::wstring();
}

void ListPopup::setGeometry(const ScreenRect& rect)
{
    // A popup has no decoration: its geometry is its outer rectangle.
    list_->setGeometry(rect.x, rect.y, rect.width, rect.height);
}

ScreenRect ListPopup::rect() const
{
    const QRect g = list_->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void ListPopup::show()
{
    list_->show();
    list_->raise();
    list_->activateWindow();
    list_->setFocus(Qt::PopupFocusReason);
}

void ListPopup::hide()
{
    list_->hide();
}

QListWidget* ListPopup::listWidget() const
{
    return list_;
}

bool ListPopup::isVisible() const
{
    return list_->isVisible();
}

}  // namespace Platform::Ui
