/*
 * Puts a drawing surface on the screen through a widget that owns the painted image. Opening a
 * draw compares the image with the widget's size in device pixels and swaps in a black one if they
 * differ; closing requests a repaint, which copies the image to the screen. Qt may delete the
 * widget along with its parent, so the methods check a guarded pointer before using it.
 */
#include "platform/draw/WindowTarget.h"

#include "platform/draw/QtAccess.h"
#include "platform/draw/SurfaceImpl.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace Platform::Draw {

namespace {

class CanvasWidget final : public QWidget {
public:
    explicit CanvasWidget(QWidget* parent) : QWidget(parent)
    {
        // Qt erases nothing beneath this widget, so paintEvent must cover the whole rectangle,
        // even without an image.
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setMinimumSize(1, 1);
    }

    // Device-pixel size the image must have now.
    QSize wantedSize() const
    {
        const qreal ratio = devicePixelRatioF();
        // 101 logical pixels at ratio 1.5 make 151.5, rounded to 152. The floor of 1 avoids a null
        // image.
        return QSize(qMax(1, qRound(width() * ratio)), qMax(1, qRound(height() * ratio)));
    }

    QImage image;
    std::function<void(int, int)> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize) {
            const QSize size = wantedSize();
            onResize(size.width(), size.height());
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (image.isNull()) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        // After a resize the old image is stretched over the new size until it is replaced.
        painter.drawImage(QRectF(rect()), image, QRectF(image.rect()));
    }
};

}  // namespace

struct WindowTarget::Canvas {
    QPointer<CanvasWidget> widget;
};

WindowTarget::WindowTarget(Ui::Window* host) : canvas_(std::make_unique<Canvas>())
{
    QWidget* parent = host ? host->widget() : nullptr;
    canvas_->widget = new CanvasWidget(parent);
    if (parent) {
        // In a box layout the widget goes first and the layout sizes it; otherwise it takes the
        // parent's size once, here.
        if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) {
            box->insertWidget(0, canvas_->widget, 1);
        } else {
            canvas_->widget->resize(parent->size());
        }
    }
    prepareImage();
}

// A refusal leaves the caller's target as it was.
Os::HResult WindowTarget::create(Ui::Window* host, std::unique_ptr<WindowTarget>& target)
{
    // The toolkit aborts the process on a widget made without its application or off its thread.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        return Os::kFail;
    }
    target = std::make_unique<WindowTarget>(host);
    return Os::kOk;
}

// The draw ends while the overrides and the widget's image still exist; the image pointer leads
// into the widget, so it is cleared before the delete.
WindowTarget::~WindowTarget()
{
    if (isDrawing()) {
        endDraw();
    }
    impl().image = nullptr;
    if (canvas_->widget) {
        delete canvas_->widget.data();
    }
}

void WindowTarget::resize(int width, int height)
{
    if (canvas_->widget) {
        canvas_->widget->resize(width, height);
    }
    // An open painter works on the current image, so the swap waits for the next opening.
    if (!isDrawing()) {
        prepareImage();
    }
}

void WindowTarget::setResizeHandler(std::function<void(int width, int height)> handler)
{
    if (canvas_->widget) {
        canvas_->widget->onResize = std::move(handler);
    }
}

void WindowTarget::show()
{
    if (canvas_->widget) {
        canvas_->widget->show();
    }
}

std::unique_ptr<Bitmap> WindowTarget::grabWidget() const
{
    if (!canvas_->widget) {
        return std::make_unique<Bitmap>(0, 0);
    }
    const QImage grabbed = canvas_->widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto bitmap = std::make_unique<Bitmap>(grabbed.width(), grabbed.height());
    bitmap->impl().image = grabbed;
    setStandardDpi(bitmap->impl().image);
    return bitmap;
}

void WindowTarget::prepareImage()
{
    CanvasWidget* widget = canvas_->widget;
    if (!widget) {
        impl().image = nullptr;
        return;
    }
    const QSize size = widget->wantedSize();
    if (widget->image.size() != size) {
        widget->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        setStandardDpi(widget->image);
        // Earlier drawing is not carried over to the new size.
        widget->image.fill(Qt::black);
        // A hidden widget hears of its new size only when shown.
        if (widget->onResize) {
            // The new image is already in place, so a nested resize to the same size swaps
            // nothing.
            widget->onResize(size.width(), size.height());
        }
    }
    impl().image = &widget->image;
}

void WindowTarget::imageFinished()
{
    if (canvas_->widget) {
        // Only schedules the repaint; the event loop carries it out later.
        canvas_->widget->update();
    }
}

}  // namespace Platform::Draw
