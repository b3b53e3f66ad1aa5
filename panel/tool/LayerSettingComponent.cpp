/*
 * Shows the offset, volume, balance and lock of one layer and turns widget input into undoable
 * edits. Data flows in through updateTarget(), which picks the layer and copies its fields to the
 * title, lock button and sliders; scene, layer and selection notices call it. Data flows out
 * through the slider callbacks, which run beginSlide(), slide() and endSlide() in that order, and
 * through toggleLock(). Writes happen inside an update section, whose notices lead back to
 * updateTarget(), so the widgets follow the layer. The shared state is target and sliding_, the
 * flag that lets slide() write.
 */
#include "panel/tool/LayerSettingComponent.h"

#include <algorithm>
#include <cmath>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleImageSet.h"
#include "panel/property/PanelSliderSettings.h"
#include "panel/property/SettingComponent.h"
#include "panel/tool/StyleLayoutMetric.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "window/PopupMenu.h"
#include "window/widget/EditFocusGroup.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/SliderInputControl.h"
#include "window/widget/TextControl.h"
#include "window/widget/WindowTitleControl.h"

namespace Component {

namespace {

// Pictures of the style's image set: the lock closed and open.
constexpr std::size_t kLockOn = 8;
constexpr std::size_t kLockOff = 9;

struct RowSpec {
    const wchar_t* label;
    double defaultValue;
    double minimum;
    double maximum;
    double step;
};
// The order must match the enum Row: the constructor turns the index k into a Row for slide(), and
// updateTarget() picks sliders by the same enum. Swapping two entries here would put a label and
// range on a slider that edits another field.
constexpr RowSpec kRows[4] = {
    {L"X", 0.0, -10000.0, 10000.0, 1.0},
    {L"Y", 0.0, -10000.0, 10000.0, 1.0},
    {L"音量", 100.0, 0.0, 1000.0, 0.1},
    {L"左右", 0.0, -100.0, 100.0, 0.1},
};

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

Undo::UndoService* undoService()
{
    return System::Singleton<Undo::UndoService>::getInstance();
}

// The edit of the target's fields: object, layer and time-panel notices.
void markLayerEdit(Edit::UpdateSection& section)
{
    section.objectChanged = true;
    section.layersChanged = true;
    section.timePanelChanged = true;
}

}  // namespace

LayerSettingComponent::LayerSettingComponent()
    : Window::WindowClientRenderTarget(L"レイヤー設定", "Window.layer.setting",
                                       Window::PlacementRecord{0.5f, 0.7f, 0.8f, 1.0f, 3, false}, 2),
      marginWidth(layoutMetric("SettingItemMarginWidth", 4)),
      itemHeight(Setting::Metric::settingItemHeight),
      controls(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    // Fills clickLayerChangeTarget from the stored settings; the destructor writes it back with
    // the same parameter list, so a parameter added here belongs there too.
    loadOwnSettings({&clickLayerChangeTargetParameter});
    title = std::make_unique<WindowTitleControl>(&controls, *this, itemHeight, L"レイヤー設定", nullptr, true);
    Resource::StyleImageSet* images = title->images;
    lockButton = title->addCheckBitmapButton(images != nullptr ? images->bitmaps[kLockOn].createResource() : nullptr,
                                             images != nullptr ? images->bitmaps[kLockOff].createResource() : nullptr);
    lockButton->toolTipText = Window::translateMenuCaption(L"レイヤーのロック");
    lockButton->setCheckCallback([this](Control::CheckButtonControl& button) {
        // The lock follows the layer through the layer notice; a click without one changes nothing.
        button.checkState = target && target->lock;
        toggleLock();
    });
    title->addCloseButton(*this);

    const std::int32_t h = itemHeight;
    const std::int32_t m = marginWidth;
    // The rows start below the title, the 2 pixel strip that procPaint() draws under it, and one
    // margin: with h = 24 and m = 4 that is y = 30.
    container = std::make_unique<Control::LayoutControl>(&controls, m, h + 2 + m, -m, -m);
    const std::int32_t w = layoutMetric("SettingItemHeaderWidth", 64);
    const auto group = std::make_shared<Control::EditFocusGroup::Group>();
    const SettingComponent* properties = System::Singleton<SettingComponent>::getInstance();
    for (std::size_t k = 0; k < 4; ++k) {
        // Rows lie h + 2 apart inside the container, so with h = 24 they start at 0, 26, 52 and
        // 78.
        const std::int32_t y = static_cast<std::int32_t>(k) * (h + 2);
        labels[k] = std::make_unique<Control::TextControl>(container.get(), 0, y, w, h, kRows[k].label, 1);
        sliders[k] = std::make_unique<Control::SliderInputControl>(container.get(), w + m, y, h);
        Control::SliderInputControl& slider = *sliders[k];
        slider.layoutWidth = 0;
        slider.setRange(kRows[k].defaultValue, kRows[k].minimum, kRows[k].maximum, kRows[k].step);
        slider.setValue(kRows[k].defaultValue);
        // One group object is shared by the four edit fields, which is why it is created before
        // the loop.
        slider.edit->joinGroup(group);
        applyPanelSliderSettings(properties, slider);
        // The callbacks are set after the initial value, so the default is in place before any of
        // them can run. The changed value reaches a layer only between begin and end, because
        // slide() tests sliding_.
        slider.beginCallback = [this](Control::SliderInputControl&) { beginSlide(); };
        slider.endCallback = [this](Control::SliderInputControl&) { endSlide(); };
        slider.changeCallback = [this, k](Control::SliderInputControl& changed) {
            slide(static_cast<Row>(k), changed.getValue());
        };
    }
    controls.updateRect();

    if (Event::EventService* events = getEventService()) {
        // A newly selected layer becomes the target only with the option set to 1. Otherwise the
        // panel stays on its layer until the scene changes, the panel is shown again or the layer
        // leaves the table.
        events->currentLayerListeners.subscribe(getEventOwner(), [this](int) {
            if (clickLayerChangeTarget == 1) {
                updateTarget(true);
                procPaint();
            }
        });
        events->currentSceneListeners.subscribe(getEventOwner(), [this](int) {
            updateTarget(true);
            procPaint();
        });
        // Not forced: an edit to layers refreshes the shown values but keeps the target while it
        // is still in the scene. The panel's own edits come back this way too.
        events->layerChangedListeners.subscribe(getEventOwner(), [this] {
            updateTarget(false);
            procPaint();
        });
    }
}

LayerSettingComponent::~LayerSettingComponent()
{
    saveOwnSettings({&clickLayerChangeTargetParameter});
    // The listeners capture this and reach the sliders, title and lock button through
    // updateTarget(), so they are removed before those are destroyed.
    if (Event::EventService* events = getEventService()) {
        events->removeListeners(getEventOwner());
    }
    // Labels and sliders were built with the container as parent, so they go before it.
    for (std::size_t k = 0; k < 4; ++k) {
        sliders[k].reset();
        labels[k].reset();
    }
    container.reset();
    title.reset();
}

void LayerSettingComponent::recreateClient(bool visible)
{
    System::Singleton<LayerSettingComponent>::recreateInstance(visible);
}

void LayerSettingComponent::setVisible(bool visible)
{
    // The base call comes first because updateTarget() does nothing while the panel is hidden. For
    // the same reason notices were ignored until now, so the target is chosen afresh.
    WindowClientRenderTarget::setVisible(visible);
    if (visible) {
        updateTarget(true);
    }
}

void LayerSettingComponent::procMove()
{
    controls.updateRect();
}

void LayerSettingComponent::procPaint()
{
    Media::RenderTargetWindow* host = getHostTarget();
    if (isHidden() || host == nullptr || host->target == nullptr || rectangle.width <= 0 || rectangle.height <= 0) {
        return;
    }
    {
        placeOn(*host);
        // The clip lasts only for this block; it ends before the title and the rows paint
        // themselves.
        const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                             rectangle.y + rectangle.height, true);
        fillArea(host->brushes.grouping.createResource());
        fillRectangle(0.0f, static_cast<float>(itemHeight), static_cast<float>(rectangle.width),
                      static_cast<float>(itemHeight + 2), host->brushes.background.createResource());
    }
    title->procPaint();
    for (std::size_t k = 0; k < 4; ++k) {
        labels[k]->procPaint();
        sliders[k]->procPaint();
    }
}

void LayerSettingComponent::updateTarget(bool force)
{
    Edit::EditService* edit = editService();
    if (isHidden() || edit == nullptr || !edit->getCurrentScene()) {
        return;
    }
    const Edit::Scene& scene = *edit->getCurrentScene();
    const Edit::LayerObjectManager& layers = scene.layers;
    const std::int32_t count = layers.getLayerCount();
    // A layer can be deleted or moved out of the table while the panel still holds it. The pointer
    // is therefore compared with the entry at its own index: a target with index 3 is stale when
    // entry 3 is another layer or only three layers remain. The fallback entry, with its negative
    // index, is stale each time, so the panel leaves it once the scene has layers.
    const bool stale = !target || target->index < 0 || target->index >= count ||
                       layers.getEntry(target->index).layer != target;
    if (force || stale) {
        // With 5 layers a cursor on 7 selects layer 4. No layers gives -1 without calling
        // std::clamp, whose upper bound of -1 would lie below the lower bound 0.
        const std::int32_t selected = count > 0 ? std::clamp(scene.view.cursorLayer, 0, count - 1) : -1;
        target = layers.getEntry(selected).layer;
    }
    if (!target) {
        return;
    }
    lockButton->checkState = target->lock;
    title->setTitle(edit->getLayerName(target->index));
    sliders[RowX]->setValue(target->x);
    sliders[RowY]->setValue(target->y);
    sliders[RowVolume]->setValue(target->volume);
    sliders[RowPan]->setValue(target->balance);
}

bool LayerSettingComponent::isEditable() const
{
    // The fallback entry of a scene without layers stands for every layer outside the table
    // in every scene: it is shown, never written.
    return target && target->index >= 0;
}

void LayerSettingComponent::beginSlide()
{
    Undo::UndoService* undo = undoService();
    if (!isEditable() || undo == nullptr) {
        return;
    }
    // Group and layer are handed to undo before slide() changes a field, so the step can hold the
    // values from before the gesture. sliding_ is set last: if this method returned early, slide()
    // writes nothing and endSlide() commits no group.
    undo->beginGroup();
    undo->pushLayerUpdate(target);
    sliding_ = true;
}

void LayerSettingComponent::slide(Row row, double value)
{
    Edit::EditService* edit = editService();
    if (!target || !sliding_ || edit == nullptr) {
        return;
    }
    // Held so that the notices of the close, which may retarget the panel, leave it alive.
    const std::shared_ptr<Edit::Layer> layer = target;
    // Declared after layer and so destroyed first: the section closes while the layer is still
    // held. Each change of the slider opens its own section, while the undo group spans the whole
    // gesture.
    Edit::UpdateSection section = edit->beginUpdateSection();
    markLayerEdit(section);
    switch (row) {
    case RowX:
        // Offsets are whole numbers in the layer, and std::round takes halves away from zero: 12.6
        // becomes 13 and -2.5 becomes -3. The slider range of 10000 either way fits the integer.
        layer->x = static_cast<std::int32_t>(std::round(value));
        break;
    case RowY:
        layer->y = static_cast<std::int32_t>(std::round(value));
        break;
    case RowVolume:
        layer->volume = static_cast<float>(value);
        break;
    case RowPan:
        layer->balance = static_cast<float>(value);
        break;
    }
}

void LayerSettingComponent::endSlide()
{
    Undo::UndoService* undo = undoService();
    if (!sliding_ || undo == nullptr) {
        return;
    }
    // Cleared along with the commit, so a second end without a new begin commits nothing.
    sliding_ = false;
    undo->commit();
}

void LayerSettingComponent::toggleLock()
{
    Edit::EditService* edit = editService();
    if (!isEditable() || edit == nullptr) {
        return;
    }
    const std::shared_ptr<Edit::Layer> layer = target;
    Edit::UpdateSection section = edit->beginUpdateSection();
    markLayerEdit(section);
    // The group is opened through the section, so there is no commit here as in endSlide(). The
    // layer is pushed before the flip so that undo can restore the old lock. Without an undo
    // service the lock still changes, whereas a slider gesture is refused.
    section.beginUndoGroup();
    if (Undo::UndoService* undo = undoService()) {
        undo->pushLayerUpdate(layer);
    }
    layer->lock = !layer->lock;
}

void LayerSettingComponent::createWindowMenu(Window::BaseMenu& menu)
{
    Window::BaseMenu options(menu, L"オプション");
    Window::MenuItem follow = options.insertItem(L"レイヤー選択時に設定対象レイヤーを変更", [this] {
        // Only 1 counts as on: any other stored value shows unchecked, and the first click turns
        // it into 1.
        clickLayerChangeTarget = clickLayerChangeTarget == 1 ? 0 : 1;
    });
    Platform::Ui::setItemChecked(follow.menu, follow.commandId, clickLayerChangeTarget == 1);
    WindowClientRenderTarget::createWindowMenu(menu);
}

}  // namespace Component
