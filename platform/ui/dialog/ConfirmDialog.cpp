/*
 * Asks a confirm-or-cancel question and returns the answer as a bool. A request first meets the
 * installed sink, which, when set, answers in place of the dialog. Otherwise a modal dialog is
 * built on the stack, its items stacked top to bottom above the two buttons, and the call blocks
 * in exec until it ends.
 */
#include "platform/ui/dialog/ConfirmDialog.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

ConfirmSink& sink()
{
    // Built on the first call, so a sink can be set at any point of program start.
    static ConfirmSink current;
    return current;
}

// Dialog units are a quarter of the average character width across; a line's height is about eight.
int unitsToPixels(const QWidget& widget, int units)
{
    // Multiplying before dividing keeps small gaps: at a font height of 16, 7 units give 16 * 7 /
    // 8 = 14 pixels.
    return widget.fontMetrics().height() * units / 8;
}

QLabel* textLabel(QWidget* parent, const ConfirmItem& item)
{
    auto* label = new QLabel(QString::fromStdWString(item.text), parent);
    // Without this the label would guess the format, and a text that looks like markup would be
    // rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (item.bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    if (item.framed) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setMargin(4);
    }
    return label;
}

bool showQtDialog(const ConfirmRequest& request)
{
    // Widgets need an application object; without one the question counts as refused.
    if (QApplication::instance() == nullptr) {
        return false;
    }
    QWidget* parent = request.owner ? request.owner->widget() : nullptr;
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromStdWString(request.title));
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    for (const ConfirmItem& item : request.items) {
        // A gap needs both an empty text and a positive margin; beside a text the margin is
        // ignored.
        if (item.text.empty() && item.margin > 0) {
            layout->addSpacing(unitsToPixels(dialog, item.margin));
            continue;
        }
        QLabel* label = textLabel(&dialog, item);
        if (!item.warningIcon) {
            layout->addWidget(label);
            continue;
        }
        auto* row = new QHBoxLayout();
        auto* icon = new QLabel(&dialog);
        const int size = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
        icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &dialog).pixmap(size));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(label, 1);
        layout->addLayout(row);
    }
    auto* buttons = new QHBoxLayout();
    auto* confirm = new QPushButton(QString::fromStdWString(request.confirmText), &dialog);
    auto* cancel = new QPushButton(QString::fromStdWString(request.cancelText), &dialog);
    // Neither is the default: a stray Return must not trust a file.
    confirm->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    confirm->setFocus();
    // Escape and the close box end in Rejected, so they return false like the cancel button.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool showConfirmDialog(const ConfirmRequest& request)
{
    if (sink()) {
        return sink()(request);
    }
    return showQtDialog(request);
}

void setConfirmDialogSink(ConfirmSink newSink)
{
    sink() = std::move(newSink);
}

}  // namespace Platform::Ui
