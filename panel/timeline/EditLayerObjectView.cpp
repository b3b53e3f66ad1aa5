// The strip's right-button view drags, its wheel and the files dropped on it.

#include <algorithm>
#include <cmath>

#include "command/EditCommand.h"
#include "core/FileName.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "panel/timeline/TimelineGeometry.h"
#include "platform/ui/VirtualKey.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/FrameZoom.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "window/BaseMenu.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

constexpr int kControlKey = 17;
constexpr int kAltKey = 18;

Edit::EditService& edit()
{
    return *System::Singleton<Edit::EditService>::getInstance();
}

// The input service's file-drop handle for the file's extension, or none.
std::shared_ptr<Plugin::InputPlugin> findDropHandle(const std::wstring& path)
{
    auto* input = System::Singleton<Plugin::InputService>::getInstance();
    if (input == nullptr) {
        return nullptr;
    }
    const auto& map = input->getFileDropMap();
    const auto found = map.find(System::FileName::getExtension(path));
    if (found == map.end() || found->second.empty()) {
        return nullptr;
    }
    return found->second.front();
}

bool isMediaFile(const std::wstring& path)
{
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    return effects != nullptr && effects->isInputFile(path);
}

bool isEmptyScene(const Edit::Scene& scene)
{
    return scene.layers.lastFrame < 1 && scene.layers.lastLayer < 1 && scene.layers.getEntry(0).objects.empty();
}

}  // namespace

std::int32_t EditLayerObjectControl::placeFrame(std::int32_t frame)
{
    return snapFrame(frame);
}

void EditLayerObjectControl::onRButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor == nullptr) {
        return;
    }
    Window::CursorShape shape = Window::CursorShape::SizeAll;
    viewDrag = ViewDrag::Pan;
    if (Platform::Ui::isKeyDown(kControlKey)) {
        viewDrag = x < 0 ? ViewDrag::LayerHeight : ViewDrag::Zoom;
        shape = x < 0 ? Window::CursorShape::SizeNS : Window::CursorShape::SizeWE;
    }
    const Edit::Scene& s = scene();
    viewPressX = x;
    viewPressY = y;
    viewFirstFrame = s.view.displayFrame;
    viewFirstLayer = s.view.displayLayer;
    viewZoom = s.view.zoom.getValue();
    viewLayerHeight = owner.getLayerHeight();
    mouseCursor->beginCapture(x, y, shape);
}

void EditLayerObjectControl::dragView(std::int32_t x, std::int32_t y)
{
    const std::int32_t dx = x - viewPressX;
    const std::int32_t dy = y - viewPressY;
    switch (viewDrag) {
    case ViewDrag::Pan: {
        const std::int64_t frame = std::int64_t(viewFirstFrame) - std::int64_t(dx) * 10000 / std::max(viewZoom, 1);
        const std::int32_t layer = viewFirstLayer - dy / std::max(viewLayerHeight, 1);
        const std::int64_t lastFrame = std::max(owner.getFrameExtent() - owner.getVisibleFrameCount(), 0);
        const std::int32_t lastLayer = std::max(owner.getLayerExtent() - owner.getVisibleLayerCount(), 0);
        owner.setScroll(std::clamp(layer, 0, lastLayer), std::int32_t(std::clamp<std::int64_t>(frame, 0, lastFrame)));
        break;
    }
    case ViewDrag::Zoom: {
        const double zoom = double(viewZoom) * double(std::max(1, x)) / double(std::max(1, x - dx));
        const auto value = std::int32_t(std::clamp<long>(std::lround(zoom), Edit::FrameZoom::MinValue,
                                                         Edit::FrameZoom::MaxValue));
        if (value != owner.getZoom()) {
            owner.setZoom(value, viewFirstFrame, true);
        }
        break;
    }
    case ViewDrag::LayerHeight: {
        const double ratio = double(std::max(1, y)) / double(std::max(1, y - dy));
        const auto height = std::int32_t(std::clamp<long>(std::lround(ratio * viewLayerHeight), 1, 1 << 20));
        if (height != owner.getLayerHeight()) {
            owner.setLayerHeight(height);
        }
        break;
    }
    case ViewDrag::None:
        break;
    }
}

void EditLayerObjectControl::onMouseWheel(std::int32_t x, std::int32_t, std::int32_t delta)
{
    const Edit::Scene& s = scene();
    const std::int32_t zoom = s.view.zoom.getValue();
    if (Platform::Ui::isKeyDown(kControlKey)) {
        const std::int32_t next = s.view.zoom.getStepZoom(delta > 0 ? 1 : -1).getValue();
        const std::int32_t anchor = owner.zoomFrameByCursorFrame != 0
                                        ? s.view.cursorFrame
                                        : Timeline::xToFrame(x, s.view.displayFrame, zoom);
        owner.setZoom(next, anchor, false);
        return;
    }
    const bool frames = Platform::Ui::isKeyDown(kAltKey) == (owner.layerWheelMode != 0);
    std::int32_t layer = s.view.displayLayer;
    std::int32_t frame = s.view.displayFrame;
    if (frames) {
        // 100 pixels a notch, whatever the zoom; turning toward the user goes to later frames.
        const std::int64_t step = (delta < 1 ? 1000000 : -1000000) / std::max(zoom, 1);
        const std::int64_t last = std::max(owner.getFrameExtent() - owner.getVisibleFrameCount(), 0);
        frame = std::int32_t(std::clamp<std::int64_t>(frame + step, 0, last));
    } else {
        const std::int32_t last = std::max(owner.getLayerExtent() - owner.getVisibleLayerCount(), 0);
        layer = std::clamp(layer + (delta < 1 ? 1 : -1), 0, last);
    }
    owner.setScroll(layer, frame);
}

bool EditLayerObjectControl::onDragOver(std::int32_t x, std::int32_t, Platform::Ui::DropData& drop)
{
    if (drop.files.empty()) {
        return false;
    }
    const std::wstring& path = drop.files.front();
    std::wstring caption;
    if (System::FileName::getExtension(path) == L"object" || isMediaFile(path)) {
        caption = L"レイヤーに追加";
    } else if (const auto handle = findDropHandle(path)) {
        caption = Window::translateMenuCaption(handle->name);
    } else {
        restoreSavedImage();
        Window::ToolTips::hide();
        return false;
    }
    const Edit::Scene& s = scene();
    drawDropCursor(placeFrame(Timeline::xToFrame(x, s.view.displayFrame, s.view.zoom.getValue())));
    Window::ToolTips::showAtCursor(caption, 0);
    return true;
}

void EditLayerObjectControl::onDragLeave()
{
    restoreSavedImage();
    Window::ToolTips::hide();
}

bool EditLayerObjectControl::onDrop(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop)
{
    restoreSavedImage();
    Window::ToolTips::hide();
    Edit::Scene& s = scene();
    if (drop.files.empty()) {
        return false;
    }
    if (edit().settings.adjustSceneByDropFile != 0 && drop.files.size() == 1 && isEmptyScene(s)) {
        edit().updateSceneSetting(drop.files.front());
    }
    const std::int32_t frame = placeFrame(Timeline::xToFrame(x, s.view.displayFrame, s.view.zoom.getValue()));
    const std::int32_t row =
        std::min(Timeline::yToLayer(std::max(y, 0), s.view.displayLayer, layerHeight), Timeline::kMaxLayerRows - 1);
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    for (std::size_t i = 0; i < drop.files.size(); ++i) {
        const std::wstring& path = drop.files[i];
        // The layer table ends at 9999: files past it share that last layer.
        const std::int32_t layer = std::int32_t(std::min<std::size_t>(std::size_t(row) + i, Timeline::kMaxLayerRows - 1));
        if (System::FileName::getExtension(path) == L"object") {
            Edit::EditCommand::loadObjectAlias(path, layer, frame);
            continue;
        }
        const wchar_t* input = effects != nullptr && isMediaFile(path) ? effects->getInputEffectName(path) : nullptr;
        if (input != nullptr) {
            Edit::EditCommand::createObject(input, layer, frame, [path](Edit::Object& object) {
                Edit::EditCommand::loadDroppedFile(object, path);
            });
            if (owner.separateVideoAudio != 0 && Edit::EditCommand::canSeparateAudioObject()) {
                Edit::EditCommand::separateAudioObject();
            }
            continue;
        }
        if (const auto handle = findDropHandle(path)) {
            handle->fileDrop(path, layer, frame);
            continue;
        }
        Edit::postStatusMessage(L"このファイルには対応していません");
        return false;
    }
    return true;
}

}  // namespace Component
