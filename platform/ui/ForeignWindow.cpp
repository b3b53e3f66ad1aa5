#include "platform/ui/ForeignWindow.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/ui/Window.h"

namespace Platform::Ui {

struct ForeignWindow::Impl {
    Window* host = nullptr;
    QPointer<QWindow> foreign;
    QPointer<QWidget> container;
};

ForeignWindow::ForeignWindow(std::uint64_t id, Window& host) : impl_(std::make_unique<Impl>())
{
    impl_->host = &host;
    if (id == 0) {
        return;
    }
    QWindow* foreign = QWindow::fromWinId(static_cast<WId>(id));
    if (foreign == nullptr) {
        return;
    }
    impl_->foreign = foreign;
    // Hidden until the panel is first painted visible.
    QWidget* container = QWidget::createWindowContainer(foreign, host.widget());
    container->hide();
    impl_->container = container;
}

ForeignWindow::~ForeignWindow()
{
    detach();
}

void ForeignWindow::place(int x, int y, int width, int height)
{
    if (impl_->container == nullptr) {
        return;
    }
    QWidget* widget = impl_->host->widget();
    const double ratio = impl_->host->devicePixelRatio() > 0.0 ? impl_->host->devicePixelRatio() : 1.0;
    // Client pixels lie below the menu bar and are device pixels.
    int sx = x;
    int sy = y;
    impl_->host->clientToScreen(sx, sy);
    const QPoint at = widget->mapFromGlobal(QPoint(static_cast<int>(sx / ratio), static_cast<int>(sy / ratio)));
    impl_->container->setGeometry(at.x(), at.y(), static_cast<int>(width / ratio), static_cast<int>(height / ratio));
}

void ForeignWindow::show()
{
    if (impl_->container != nullptr) {
        impl_->container->show();
        // Above the drawing area, which may be a native window made later.
        impl_->container->raise();
    }
}

void ForeignWindow::hide()
{
    if (impl_->container != nullptr) {
        impl_->container->hide();
    }
}

void ForeignWindow::detach()
{
    if (impl_->foreign != nullptr) {
        // Out of the container, which would otherwise take it along; the wrapper then
        // leaves the native window alone.
        impl_->foreign->setParent(nullptr);
        delete impl_->foreign.data();
    }
    delete impl_->container.data();
}

}  // namespace Platform::Ui
