#include "platform/ui/Window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace Platform::Ui {

namespace {

class TopWindow final : public QWidget {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The owner decides what closing means; the widget itself stays until it is destroyed.
        event->ignore();
        if (onClose) {
            onClose();
        }
    }
};

}  // namespace

struct Window::Impl {
    TopWindow* widget = nullptr;
    QLabel* footer = nullptr;
};

Window::Window() : impl_(std::make_unique<Impl>())
{
    impl_->widget = new TopWindow();
    auto* layout = new QVBoxLayout(impl_->widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    impl_->footer = new QLabel(impl_->widget);
    impl_->footer->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(impl_->footer);
}

Window::~Window()
{
    delete impl_->widget;
}

void Window::setTitle(const std::wstring& title)
{
    impl_->widget->setWindowTitle(QString::fromStdWString(title));
}

void Window::setRole(const std::string& role)
{
    impl_->widget->setWindowRole(QString::fromStdString(role));
}

void Window::resize(int width, int height)
{
    impl_->widget->resize(width, height);
}

void Window::show()
{
    impl_->widget->show();
}

bool Window::isVisible() const
{
    return impl_->widget->isVisible();
}

void Window::setStatusText(const std::wstring& text)
{
    impl_->footer->setText(QString::fromStdWString(text));
}

std::wstring Window::statusText() const
{
    return impl_->footer->text().toStdWString();
}

void Window::setCloseHandler(std::function<void()> handler)
{
    impl_->widget->onClose = std::move(handler);
}

QWidget* Window::widget() const
{
    return impl_->widget;
}

}  // namespace Platform::Ui
