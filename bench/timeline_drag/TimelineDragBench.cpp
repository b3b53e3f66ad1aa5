// One move step of 100 selected objects on 10 layers of the timeline's strip, each layer also
// holding N unselected objects of 10 frames, half of them touching one another before the
// selection and half after it. The step pushes the selection into the later ones, so that the
// collision search has to find its way around them, and snaps on the way.
//
// "step N" makes the scene with N unselected objects a layer and runs the step once; under
// callgrind with --toggle-collect on the collision search and the snapping (drag_growth.sh),
// the count may grow at most 2 x from N = 10,000 to N = 100,000: obstacles are found through
// the layers' sorted lists, never by walking every object.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/TimelineServices.h"
#include "core/Singleton.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "platform/ui/GuiApplication.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/WindowService.h"

namespace {

constexpr int kLayers = 10;
constexpr int kSelectedPerLayer = 10;
constexpr int kLength = 10;
// Free frames on either side of the selection.
constexpr int kGap = 50;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "step") != 0) {
        std::fprintf(stderr, "usage: %s step OBSTACLES_PER_LAYER\n", argv[0]);
        return 2;
    }
    const int obstacles = std::max(2, std::atoi(argv[2]));
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int appArgc = 1;
    Platform::Ui::GuiApplication app(appArgc, argv);
    BenchTimeline::Services services;
    Edit::Scene& scene = services.scene();
    const int before = obstacles / 2;
    const int selectionStart = before * kLength + kGap;
    const int selectionEnd = selectionStart + kSelectedPerLayer * kLength - 1;
    for (int layer = 0; layer < kLayers; ++layer) {
        scene.layers.ensureLayer(layer);
        for (int i = 0; i < before; ++i) {
            scene.layers.addObject(layer, i * kLength, i * kLength + kLength - 1);
        }
        for (int i = 0; i < kSelectedPerLayer; ++i) {
            const int start = selectionStart + i * kLength;
            scene.layers.addObject(layer, start, start + kLength - 1);
        }
        for (int i = 0; i < obstacles - before; ++i) {
            const int start = selectionEnd + 1 + kGap + i * kLength;
            scene.layers.addObject(layer, start, start + kLength - 1);
        }
    }
    scene.layers.updateLayerObjectList();
    for (int layer = 0; layer < kLayers; ++layer) {
        for (const auto& object : scene.layers.getEntry(layer).objects) {
            if (object->frame.start >= selectionStart && object->frame.end <= selectionEnd) {
                services.edit.getInstance()->selectObject(object, false);
            }
        }
    }

    System::Singleton<Component::EditComponent> timeline;
    Component::EditComponent& panel = *timeline.getInstance();
    services.windows.getInstance()->layoutWidth = 1920 + Window::WindowService::separatorSize();
    services.windows.getInstance()->layoutHeight = 1000 + Window::WindowService::separatorSize();
    services.windows.getInstance()->relayout(true);
    panel.updateRect(true);
    panel.setScroll(0, selectionStart - 200);
    Component::EditLayerObjectControl& strip = *panel.getStrip();

    // The press on the first selected object of layer 0, then one step 90 frames right: the
    // selection would overlap the later obstacles by 40 frames.
    const int h = panel.getLayerHeight();
    const int pressX = panel.frameToX(selectionStart + 5);
    const int pressY = h / 2;
    strip.hover.object = scene.layers.getEntry(0).getObjectAt(selectionStart + 5);
    strip.beginDrag(Component::EditLayerObjectControl::DragMode::Move, pressX, pressY);
    strip.dragMove(pressX + panel.frameToX(90) - panel.frameToX(0), pressY);
    strip.endDrag();

    const auto moved = scene.layers.getEntry(0).getObjectAt(selectionStart + 5);
    std::printf("%d unselected objects a layer: the selection's first object now starts at %d (wanted %d)\n",
                obstacles, strip.hover.object->frame.start, selectionStart + 90);
    return moved == strip.hover.object ? 1 : 0;
}
