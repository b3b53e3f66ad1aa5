// A drag source for the end-to-end checks: a small window that, pressed,
// starts a real drag and drop (XDND under X11) of the one file it was given,
// offering a copy, so that a pointer driven from outside (xdotool) can carry
// the file to the editor and release it there as a user would.
//
// Usage: drag_source FILE [X Y]
// Prints "ready" once its window is shown, then "copied" or "ignored" with the
// drop target's answer, and exits after the drag.

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class DragWindow final : public QWidget {
public:
    explicit DragWindow(const QUrl& file) : file_(file) { setWindowTitle(QStringLiteral("drag_source")); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({file_});
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction, Qt::CopyAction);
        std::printf("%s\n", result == Qt::CopyAction ? "copied" : "ignored");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x40, 0x80, 0xc0));
    }

    void showEvent(QShowEvent*) override
    {
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    QUrl file_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: drag_source FILE [X Y]\n");
        return 2;
    }
    DragWindow window(QUrl::fromLocalFile(QFile::decodeName(argv[1])));
    window.resize(120, 120);
    if (argc == 4) {
        window.move(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    window.show();
    return application.exec();
}
