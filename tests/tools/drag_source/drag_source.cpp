// A drag source for the end-to-end checks: a small window that, pressed,
// starts a real drag and drop (XDND under X11) of the files it was given, in
// their order, offering a copy, so that a pointer driven from outside (xdotool)
// can carry the files to the editor and release them there as a user would.
//
// Usage: drag_source FILE... [X Y]   (two trailing numbers place the window)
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
#include <utility>

namespace {

class DragWindow final : public QWidget {
public:
    explicit DragWindow(QList<QUrl> files) : files_(std::move(files)) { setWindowTitle(QStringLiteral("drag_source")); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(files_);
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
    QList<QUrl> files_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: drag_source FILE... [X Y]\n");
        return 2;
    }
    const auto number = [](const char* text, int& value) {
        char* end = nullptr;
        value = int(std::strtol(text, &end, 10));
        return *text != '\0' && *end == '\0';
    };
    int x = 0;
    int y = 0;
    int files = argc - 1;
    if (argc >= 4 && number(argv[argc - 2], x) && number(argv[argc - 1], y)) {
        files -= 2;
    }
    QList<QUrl> urls;
    for (int i = 1; i <= files; ++i) {
        urls.append(QUrl::fromLocalFile(QFile::decodeName(argv[i])));
    }
    DragWindow window(urls);
    window.resize(120, 120);
    if (files != argc - 1) {
        window.move(x, y);
    }
    window.show();
    return application.exec();
}
