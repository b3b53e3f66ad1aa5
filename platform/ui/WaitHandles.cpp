#include "platform/ui/WaitHandles.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <map>
#include <memory>

#include "platform/os/Descriptor.h"
#include "platform/ui/GuiApplication.h"

namespace Platform::Ui {

namespace {

struct Watch {
    std::unique_ptr<QSocketNotifier, void (*)(QSocketNotifier*)> notifier{nullptr, nullptr};
    std::shared_ptr<std::function<void()>> callback;
};

void deleteLater(QSocketNotifier* notifier)
{
    if (QCoreApplication::instance() == nullptr) {
        return;  // the toolkit is gone with its loop; the process is ending
    }
    // The notifier may be the one whose signal is running right now.
    notifier->setEnabled(false);
    notifier->deleteLater();
}

std::map<int, Watch>& watches()
{
    static std::map<int, Watch> map;
    return map;
}

}  // namespace

void addWaitHandle(int fd, bool resetByWait, std::function<void()> callback)
{
    if (watches().count(fd) != 0) {
        return;
    }
    Watch watch;
    watch.callback = std::make_shared<std::function<void()>>(std::move(callback));
    watch.notifier = {new QSocketNotifier(fd, QSocketNotifier::Read), &deleteLater};
    std::weak_ptr<std::function<void()>> weak = watch.callback;
    QObject::connect(watch.notifier.get(), &QSocketNotifier::activated, [fd, resetByWait, weak] {
        if (resetByWait) {
            Platform::Os::drainDescriptor(fd);
        }
        // Keeps the callback alive even if it removes its own handle.
        const auto callback = weak.lock();
        if (!callback || !*callback) {
            return;
        }
        runGuarded(*callback);
    });
    watches().emplace(fd, std::move(watch));
}

void removeWaitHandle(int fd)
{
    watches().erase(fd);
}

bool isWaitHandleWatched(int fd)
{
    return watches().count(fd) != 0;
}

}  // namespace Platform::Ui
