/*
 * Answers a message box request either through a replaceable function or with a modal QMessageBox,
 * and gives back a result code. showMessageBox looks at the shared sink first and reaches
 * showQtBox only while it is empty. There the request's icon, buttons and default are turned into
 * Qt's values, and the pressed button back into a code.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

MessageBoxSink& sink()
{
    // Built on the first call, so a sink can be set even during static initialisation elsewhere.
    static MessageBoxSink current;
    return current;
}

QMessageBox::StandardButton standardButton(MessageBoxResult result)
{
    switch (result) {
    case kResultOk: return QMessageBox::Ok;
    case kResultCancel: return QMessageBox::Cancel;
    case kResultYes: return QMessageBox::Yes;
    case kResultNo: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

int showQtBox(const MessageBoxRequest& request)
{
    // No widget can exist without the application object, so 2 is answered and no box appears.
    if (QApplication::instance() == nullptr) {
        return kResultCancel;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.icon) {
    case MessageBoxIcon::Error: icon = QMessageBox::Critical; break;
    case MessageBoxIcon::Warning: icon = QMessageBox::Warning; break;
    case MessageBoxIcon::Information: icon = QMessageBox::Information; break;
    case MessageBoxIcon::Question: icon = QMessageBox::Question; break;
    case MessageBoxIcon::None: break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.buttons) {
    case MessageBoxButtons::Ok: buttons = QMessageBox::Ok; break;
    case MessageBoxButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageBoxButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case MessageBoxButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QWidget* parent = request.owner ? request.owner->widget() : nullptr;
    QMessageBox box(icon, QString::fromStdWString(request.caption), QString::fromStdWString(request.text), buttons,
                    parent);
    // With an owner only that window and its ancestors are blocked.
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (request.defaultButton) {
        // Null when the box lacks that button: kResultYes on an OkCancel box leaves the toolkit's
        // choice.
        if (QAbstractButton* button = box.button(standardButton(*request.defaultButton))) {
            box.setDefaultButton(static_cast<QPushButton*>(button));
        }
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return kResultOk;
    case QMessageBox::Yes: return kResultYes;
    case QMessageBox::No: return kResultNo;
    // Cancel comes here too: with OkCancel or YesNoCancel the last return gives 2.
    default: break;
    }
    // Closed from the title bar: the escape button's answer.
    if (request.buttons == MessageBoxButtons::Ok) {
        return kResultOk;
    }
    return request.buttons == MessageBoxButtons::YesNo ? kResultNo : kResultCancel;
}

}  // namespace

int showMessageBox(const MessageBoxRequest& request)
{
    if (sink()) {
        return sink()(request);
    }
    return showQtBox(request);
}

void setMessageBoxSink(MessageBoxSink sink_)
{
    sink() = std::move(sink_);
}

}  // namespace Platform::Ui
