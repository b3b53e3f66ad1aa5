/*
 * Carries one window's drag from Qt's events to the handlers and back. For each event translate
 * runs first, appending messages that point at data_; the handlers mark that record, and answer
 * then reads the mark and sets the event's action before Qt sees it again. The file list is read
 * on entry and kept until a leave, a new entry or the answer to a drop replaces it.
 */
#include "platform/ui/DropTarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cmath>

namespace Platform::Ui {

namespace {

bool isDrag(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

// The message lends the caller's record by pointer, so the record must outlive the handling.
// Clearing accepted here makes each move ask afresh: a yes to the last position does not carry
// over to the next.
Message dropMessage(MessageType type, const QDropEvent& event, double ratio, DropData& data)
{
    Message message;
    message.type = type;
    message.x = static_cast<int>(std::floor(event.position().x() * ratio));
    message.y = static_cast<int>(std::floor(event.position().y() * ratio));
    data.accepted = false;
    message.drop = &data;
    return message;
}

}  // namespace

void DropTarget::translate(const QEvent& event, double pixelRatio, std::vector<Message>& out)
{
    const QEvent::Type type = event.type();
    if (type == QEvent::DragLeave) {
        data_.files.clear();
        Message leave;
        leave.type = MessageType::DragLeave;
        out.push_back(leave);
        return;
    }
    if (!isDrag(type)) {
        return;
    }
    const auto& drag = static_cast<const QDropEvent&>(event);
    if (type == QEvent::DragEnter) {
        data_ = DropData{};
        if (const QMimeData* mime = drag.mimeData(); mime != nullptr && mime->hasUrls()) {
            for (const QUrl& url : mime->urls()) {
                if (url.isLocalFile()) {
                    data_.files.push_back(url.toLocalFile().toStdWString());
                }
            }
        }
        if (data_.files.empty()) {
            return;
        }
    }
    if (data_.files.empty()) {
        // The toolkit sends no move or drop after a refused entry; this guards a stray one.
        return;
    }
    // A drop also ends the drag, so a leave follows it. The files are kept here because the drop
    // message still points at them; answer empties the record afterwards.
    if (type == QEvent::Drop) {
        out.push_back(dropMessage(MessageType::Drop, drag, pixelRatio, data_));
        Message leave;
        leave.type = MessageType::DragLeave;
        out.push_back(leave);
        return;
    }
    out.push_back(dropMessage(MessageType::DragOver, drag, pixelRatio, data_));
}

void DropTarget::answer(QEvent& event)
{
    const QEvent::Type type = event.type();
    if (!isDrag(type)) {
        return;
    }
    auto& drag = static_cast<QDropEvent&>(event);
    const bool accepted = !data_.files.empty() && data_.accepted;
    drag.setDropAction(accepted ? Qt::CopyAction : Qt::IgnoreAction);
    // Files nobody takes here may be taken elsewhere in the window: the entry
    // stays accepted so that the moves keep coming.
    drag.setAccepted(accepted || (type == QEvent::DragEnter && !data_.files.empty()));
    if (type == QEvent::Drop) {
        data_ = DropData{};
    }
}

}  // namespace Platform::Ui
