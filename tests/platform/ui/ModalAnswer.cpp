/*
 * Lets a test operate a dialog whose call blocks: a repeating timer started before the call is
 * served by the dialog's own event loop and looks every 10 ms for a visible modal widget. The key
 * and file name helpers act on the widget handed to the answer.
 */
#include "ModalAnswer.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace TestSupport {

void answerNextModal(std::function<void(QWidget* dialog)> answer)
{
    auto* poll = new QTimer();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        // Stopped before the answer runs, as an answer that spins an event loop would otherwise be
        // started again by the next tick.
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start();
}

void pressKey(QWidget* dialog, int key)
{
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void typeFileAndAccept(QWidget* dialog, const std::wstring& path)
{
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (name == nullptr) {
        return;
    }
    name->setText(QString::fromStdWString(path));
    static_cast<QDialog*>(dialog)->accept();
}

}  // namespace TestSupport
