// One character typed into the middle of a 10,000-character text of 200 lines: the box
// rebuilds its whole layout, scrolls the caret into view and repaints what changed. The
// baseline, in the same run, is a bare toolkit layout of the same text in the same font.
// Goal: at most 1.5 × the baseline per keystroke; the exit code is 1 when it is missed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/CoreHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "media/resource/TextFormat.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/WaitHandles.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/WindowControl.h"
#include "window/WindowService.h"
#include "window/widget/EditControl.h"

// After the program's headers: the toolkit defines words they use.
#include <QFont>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeys = 200;
constexpr int kRounds = 5;

std::wstring longText()
{
    std::wstring text;
    for (int line = 0; line < 200; ++line) {
        for (int i = 0; i < 49; ++i) {
            text += static_cast<wchar_t>(L'a' + (line + i) % 26);
        }
        text += L'\n';
    }
    return text;
}

template <class F>
double bestPerKey(F&& keystroke)
{
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto begin = Clock::now();
        for (int i = 0; i < kKeys; ++i) {
            keystroke(i);
        }
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / kKeys);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    Platform::Ui::GuiApplication app(argc, argv);
    // The caret's timer on the loop, as the program wires it.
    System::CoreHooks& hooks = System::coreHooks();
    hooks.addLoopHandle = [](Sync::WaitHandle handle, std::function<void()> callback) {
        Platform::Ui::addWaitHandle(handle.fd, handle.resetByWait, std::move(callback));
        return true;
    };
    hooks.removeLoopHandle = [](Sync::WaitHandle handle) { Platform::Ui::removeWaitHandle(handle.fd); };
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Window::MouseCursor> cursor;
    Platform::Ui::setClassProcedure(&Window::WindowService::classProc);
    Platform::Ui::Window window;
    window.resize(600, 400);
    window.show();
    Media::RenderTargetWindow host;
    host.createRenderTarget(&window);
    host.resize(600, 400);
    Window::WindowRect area{0, 0, 600, 400};
    Window::WindowControlList list(&host, &area, &area, 200);
    bool met = false;
    {
        Control::EditControl edit(&list, 10, 10, 580, 380);
        list.updateRect();
        const std::wstring text = longText();
        edit.setFocus(true);
        edit.setText(text);

        // Typing and erasing in turn keeps the text's length; both rebuild the layout.
        const double typed = bestPerKey([&edit](int i) {
            if (i % 2 == 0) {
                edit.caret = 5000;
                edit.onChar(U'x');
            } else {
                edit.onChar(8);
            }
        });

        Resource::TextFormat& format = edit.getTextFormat();
        QFont font(QString::fromStdWString(format.getName()));
        font.setPixelSize(std::max(1, static_cast<int>(format.get()->getFontSize())));
        QString display = QString::fromStdWString(text);
        display.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(3780);
        device.setDotsPerMeterY(3780);
        const double bare = bestPerKey([&](int i) {
            QString changed = display;
            if (i % 2 == 0) {
                changed.insert(5000, QLatin1Char('x'));
            }
            QTextLayout layout(changed, font, &device);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            qreal y = 0.0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(1.0e7);
                line.setPosition(QPointF(0.0, y));
                y += line.height();
            }
            layout.endLayout();
        });

        const double ratio = typed / bare;
        std::printf("bare layout        %9.1f us per keystroke\n", bare);
        std::printf("edit box           %9.1f us per keystroke\n", typed);
        std::printf("ratio              %9.2f (goal: at most 1.5)   %s\n", ratio, ratio <= 1.5 ? "ok" : "GOAL MISSED");
        // A ratio of figures that could not be taken (zero, not finite) misses the goal too.
        met = bare > 0.0 && typed > 0.0 && std::isfinite(ratio) && ratio <= 1.5;
    }
    Platform::Ui::setClassProcedure(nullptr);
    return met ? 0 : 1;
}
