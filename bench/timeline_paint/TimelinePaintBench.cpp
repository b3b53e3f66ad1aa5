// A full paint of the timeline's strip at 1920 x 1000 over 100 layers of 1,000 objects of 30
// frames, at zooms 20 and 10000. The baseline, in the same run, is one toolkit rectangle fill
// per pixel column of every visible row: the most bars the skip rule lets a paint draw.
// Goal: each paint within 3 x the baseline.
//
// With "row N" as the arguments the program instead paints one row of N objects covering
// frames 0 to 499,999 at zoom 20 (1,000 pixels) a hundred times, for an instruction count
// under callgrind: from 1,000 objects to 100,000 the count may grow at most 1.5 x.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/TimelineServices.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "platform/ui/GuiApplication.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include <QColor>
#include <QImage>
#include <QPainter>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStripWidth = 1920;
constexpr int kStripHeight = 1000;
constexpr int kRounds = 5;

template <class F>
double bestMs(F&& paint)
{
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto begin = Clock::now();
        paint();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    return best;
}

void fillLayers(Edit::Scene& scene, int layers, int objects, int length)
{
    scene.layers.clear();
    for (int layer = 0; layer < layers; ++layer) {
        scene.layers.ensureLayer(layer);
        for (int i = 0; i < objects; ++i) {
            scene.layers.addObject(layer, i * length, i * length + length - 1);
        }
    }
    scene.layers.updateLayerObjectList();
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const bool rowMode = argc >= 3 && std::strcmp(argv[1], "row") == 0;
    const int rowObjects = rowMode ? std::max(1, std::atoi(argv[2])) : 0;
    int appArgc = 1;
    Platform::Ui::GuiApplication app(appArgc, argv);
    BenchTimeline::Services services;
    Edit::Scene& scene = services.scene();
    if (rowMode) {
        fillLayers(scene, 1, rowObjects, 500000 / rowObjects);
    } else {
        fillLayers(scene, 100, 1000, 30);
    }
    System::Singleton<Component::EditComponent> timeline;
    Component::EditComponent& panel = *timeline.getInstance();
    const int panelWidth = kStripWidth + panel.headerWidth + Setting::Metric::scrollBarSize;
    const int panelHeight = kStripHeight + panel.rulerHeight + Setting::Metric::scrollBarSize;
    services.windows.getInstance()->layoutWidth = panelWidth + Window::WindowService::separatorSize();
    services.windows.getInstance()->layoutHeight = panelHeight + Window::WindowService::separatorSize();
    services.windows.getInstance()->relayout(true);
    panel.updateRect(true);
    Component::EditLayerObjectControl& strip = *panel.getStrip();
    Media::RenderTargetWindow& host = *panel.getHostTarget();
    const auto paintStrip = [&] {
        const Media::RenderTarget::DrawScope draw(host);
        strip.procPaint();
    };

    if (rowMode) {
        scene.view.zoom.setValue(20);
        panel.updateExtent();
        for (int i = 0; i < 100; ++i) {
            const Media::RenderTarget::DrawScope draw(host);
            strip.drawLayer(0);
        }
        std::printf("painted one row of %d objects 100 times (strip %d x %d)\n", rowObjects,
                    strip.fullRect.width, strip.fullRect.height);
        return 0;
    }

    const int rows = (strip.fullRect.height + panel.getLayerHeight() - 1) / panel.getLayerHeight();
    QImage image(strip.fullRect.width, strip.fullRect.height, QImage::Format_ARGB32_Premultiplied);
    const double baseline = bestMs([&] {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QColor colour(0x4c, 0x6f, 0xa0);
        for (int row = 0; row < rows; ++row) {
            for (int x = 0; x < strip.fullRect.width; ++x) {
                painter.fillRect(QRectF(x, row * panel.getLayerHeight(), 1, panel.getLayerHeight()), colour);
            }
        }
    });
    std::printf("strip %d x %d, %d rows\n", strip.fullRect.width, strip.fullRect.height, rows);
    std::printf("baseline: one fill per pixel column per row %9.2f ms\n", baseline);
    bool ok = true;
    for (const int zoom : {20, 10000}) {
        scene.view.zoom.setValue(zoom);
        panel.updateExtent();
        const double painted = bestMs(paintStrip);
        const double ratio = painted / baseline;
        ok = ok && ratio <= 3.0;
        std::printf("strip paint at zoom %5d            %9.2f ms   ratio %5.2f (goal: at most 3)   %s\n", zoom,
                    painted, ratio, ratio <= 3.0 ? "ok" : "GOAL MISSED");
    }
    return ok ? 0 : 1;
}
