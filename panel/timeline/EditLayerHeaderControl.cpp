/*
 * Draws the rows of layer headers and turns presses, drags, keys and menu choices on them into
 * changes of the scene's layers. The hovered row is the centre of the shared state: a press stores
 * its row there, and the click, drag, in-drag keys and context menu all read the target from it. A
 * gesture runs from the button press through the drag to the end of capture, where the undo group
 * of a layer move is committed and listeners are told. The layer commands open an update section
 * first, then an undo group, and record the old state before they change or remove it.
 */
#include "panel/timeline/EditLayerHeaderControl.h"

#include <algorithm>
#include <cwchar>

#include "command/EditCommand.h"
#include "core/EventService.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "dialog/InputStringDialog.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleBrushSet.h"
#include "media/resource/StyleImageSet.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "panel/timeline/TimelineGeometry.h"
#include "panel/tool/LayerSettingComponent.h"
#include "platform/ui/VirtualKey.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/Shortcut.h"
#include "window/WindowService.h"

namespace Component {

namespace {

// Windows virtual-key codes. The Ctrl code is polled directly, while the Delete and F2 codes are
// compared with what Shortcut::getDefaultCode returns for a key, not with the key itself.
constexpr int kControlKey = 0x11;
constexpr std::int32_t kDeleteKey = 0x2E;
constexpr std::int32_t kF2Key = 0x71;
// The lock picture's place in the window's picture set (resource 144).
constexpr std::size_t kLockImage = 8;

// Dereferences the singleton without a check, so the edit service has to exist before any input or
// paint reaches this control. The two accessors below return pointers instead, and their callers
// test them for null.
Edit::EditService& edit()
{
    return *System::Singleton<Edit::EditService>::getInstance();
}

Undo::UndoService* undo()
{
    return System::Singleton<Undo::UndoService>::getInstance();
}

Event::EventService* events()
{
    return System::Singleton<Event::EventService>::getInstance();
}

// Flags of every layer command.
void openLayerCommand(Edit::UpdateSection& section)
{
    section.objectsChanged = true;
    section.timePanelChanged = true;
    section.objectChanged = true;
    section.layersChanged = true;
    // Opened before any undo record is pushed, so that the records of one command, such as a layer
    // and its objects, belong to one group and are undone together.
    section.beginUndoGroup();
}

}  // namespace

// Takes its width from owner.headerWidth, so the owner must have set that before it makes this
// control.
EditLayerHeaderControl::EditLayerHeaderControl(EditComponent& owner, Window::WindowControl* parent)
    : WindowControlRenderTarget(parent, 0, 0, owner.headerWidth, 0), owner(owner)
{
    acceptWheel = 1;
    acceptRightButton = 1;
    acceptContextMenu = 1;
    // Hovering is shared with the strip: a change repaints the same row in both controls. The
    // strip is fetched at call time and may be null, as it is a separate child with its own
    // lifetime.
    onHoverChange = [this](std::int32_t layer) {
        if (EditLayerObjectControl* strip = this->owner.getStrip()) {
            strip->drawLayer(layer);
        }
        drawLayer(layer);
    };
    if (auto* service = events()) {
        service->layerChangedListeners.subscribe(this, [this] {
            if (preparePaint()) {
                procPaint();
            }
        });
    }
}

// The subscribed lambda and the hold key both keep a pointer to this control, so both are
// withdrawn here. The hold key is released only if this control is the one holding it.
EditLayerHeaderControl::~EditLayerHeaderControl()
{
    if (auto* service = events()) {
        service->removeListeners(this);
    }
    if (mouseCursor != nullptr && mouseCursor->getHoldKeyTarget() == this) {
        mouseCursor->setHoldKey(nullptr, 0);
    }
}

void EditLayerHeaderControl::setLayerHeight(std::int32_t height, std::int32_t offset)
{
    // At least one pixel, because the row arithmetic in rowAt and drawRow depends on a positive
    // height.
    layerHeight = std::max(height, 1);
    textOffset = offset;
}

// Caps the row at the last possible one but sets no lower bound, so callers must handle a negative
// result themselves.
std::int32_t EditLayerHeaderControl::rowAt(std::int32_t y) const
{
    return std::min(Timeline::yToLayer(y, owner.getFirstLayer(), layerHeight), Timeline::kMaxLayerRows - 1);
}

void EditLayerHeaderControl::setHovered(std::int32_t layer)
{
    if (layer == hoveredLayer) {
        return;
    }
    const std::int32_t old = hoveredLayer;
    // Stored before the callbacks run, since drawRow picks the highlight by comparing with
    // hoveredLayer. Going from row 2 to row 5, row 2 is drawn first and already without the
    // highlight, then row 5 gets it. The value -1 means no row and is not reported.
    hoveredLayer = layer;
    if (onHoverChange) {
        if (old >= 0) {
            onHoverChange(old);
        }
        if (layer >= 0) {
            onHoverChange(layer);
        }
    }
    trackMouseHover();
}

// Drawing.

void EditLayerHeaderControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    // Comes before the rows are drawn because drawRow looks up the entry of each visible layer,
    // including layers that hold nothing yet.
    owner.ensureLayerEntries();
    const PaintScope paint(*this);
    const std::int32_t first = owner.getFirstLayer();
    for (std::int32_t layer = first; layer < first + owner.getVisibleLayerCount(); ++layer) {
        drawRow(layer);
    }
}

void EditLayerHeaderControl::drawLayer(std::int32_t layer)
{
    const std::int32_t first = owner.getFirstLayer();
    // Accepts any index, so callers may pass -1 or a row scrolled out of view. With first layer 4
    // and 10 visible rows, 4 to 13 are drawn and the rest ignored.
    if (layer < 0 || layer < first || layer >= first + owner.getVisibleLayerCount() || !preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    drawRow(layer);
}

void EditLayerHeaderControl::drawRow(std::int32_t layer)
{
    const Edit::Scene& scene = owner.getScene();
    // With 30 pixel rows and first layer 4, layer 6 starts 60 pixels below the top of the column.
    // The clip is that row cut down to the part of the control that shows, and a row with nothing
    // left is skipped.
    const std::int32_t top = (layer - owner.getFirstLayer()) * layerHeight;
    const std::int32_t clipTop = std::max(fullRect.y + top, clippedRect.y);
    const std::int32_t clipBottom = std::min(fullRect.y + top + layerHeight, clippedRect.y + clippedRect.height);
    if (clipBottom <= clipTop) {
        return;
    }
    const ClipScope clip(*this, clippedRect.x, clipTop, clippedRect.x + clippedRect.width, clipBottom, true);
    // Moves the drawing origin to the row's corner, so the coordinates from here on are relative
    // to the row, not to the control.
    originX = fullRect.x;
    originY = fullRect.y + top;
    const auto& entry = scene.layers.getEntry(layer);
    const bool hidden = entry.layer && entry.layer->hide;
    const bool locked = entry.layer && entry.layer->lock;
    Resource::StyleBrushSet::Solid* background = &brushes->layerHeader;
    // The first match wins: hover, then cursor layer, then hidden. A hidden layer under the mouse
    // therefore looks hovered, and only its dimmed name still shows that it is hidden.
    if (layer == hoveredLayer) {
        background = &brushes->layerHover;
    } else if (layer == scene.view.cursorLayer) {
        background = &brushes->layerSelect;
    } else if (hidden) {
        background = &brushes->layerDisable;
    }
    const std::int32_t w = fullRect.width;
    const std::int32_t h = layerHeight;
    fillRectangle(0.0f, 0.0f, float(w), float(h), background->createResource());
    if (Font != nullptr) {
        const std::wstring name = edit().getLayerName(layer);
        drawText(name.c_str(), (*Font)[0].get(), (hidden ? brushes->textDisable : brushes->text).createResource(), 4,
                 textOffset, w - 4, h - textOffset);
    }
    if (locked && images != nullptr) {
        // A square of half the row height, centred vertically one pixel from the right edge. For w
        // = 100 and h = 30 it spans x 84 to 99 and y 8 to 22, the integer divisions giving 15 and
        // 7.
        drawBitmap(images->bitmaps[kLockImage].createResource(), w - h / 2 - 1, h / 2 - h / 4, w - 1, h / 2 + h / 4,
                   1.0f, Platform::Draw::Interpolation::Linear);
    }
    drawRectangle(0, 0, w, h + 1, brushes->border.createResource(), 2, nullptr);
}

// Input.

void EditLayerHeaderControl::onMouseMove(std::int32_t, std::int32_t y)
{
    setHovered(rowAt(y));
}

void EditLayerHeaderControl::onMouseLeave()
{
    setHovered(-1);
}

void EditLayerHeaderControl::onMouseHover()
{
    if (hoveredLayer < 0) {
        return;
    }
    const auto& entry = owner.getScene().layers.getEntry(hoveredLayer);
    // An entry may have no layer object yet. The tooltip then shows the values of a freshly built
    // layer, and nothing is added to the scene just for hovering.
    const Edit::Layer fallback(hoveredLayer);
    const Edit::Layer& layer = entry.layer ? *entry.layer : fallback;
    const auto word = &Translate::TranslateService::translateName;
    wchar_t values[256];
    std::swprintf(values, 256, L"\n%ls: %d  %ls: %d\n%ls: %3.1f  %ls: %3.1f", word(L"X").c_str(), layer.x,
                  word(L"Y").c_str(), layer.y, word(L"音量").c_str(), double(layer.volume),
                  word(L"左右").c_str(), double(layer.balance));
    // Below the pointer, until it moves.
    Window::ToolTips::showAtCursor(edit().getLayerName(hoveredLayer) + values, -1);
}

void EditLayerHeaderControl::onLButtonDown(std::int32_t, std::int32_t y)
{
    // Drag messages carry distances from the press, so onMouseDrag needs this position to get back
    // to a row.
    pressY = y;
    dragStarted = false;
    const std::int32_t row = rowAt(y);
    if (row < 0) {
        return;
    }
    // Set directly instead of through setHovered, as the branches below repaint anyway. From here
    // on hoveredLayer is the row the gesture works on.
    hoveredLayer = row;
    // A changed cursor layer affects two rows, the old and the new one, so the owner redraws the
    // layers. Otherwise this row alone is enough.
    if (edit().setCursorLayer(row)) {
        owner.redraw(false, true, false, false, -1);
    } else {
        drawLayer(row);
    }
    if (mouseCursor == nullptr) {
        return;
    }
    // Ctrl decides the kind of gesture at the press. Setting CtrlSelect at once also keeps
    // onLButtonUp from toggling the layer's visibility; without Ctrl the mode stays NoDrag until
    // the mouse reaches another row.
    if (Platform::Ui::isKeyDown(kControlKey)) {
        mouseCursor->beginCapture(0, y, Window::CursorShape::Arrow);
        if (dragMode == NoDrag) {
            dragMode = CtrlSelect;
        }
        ctrlSelect(row);
    } else {
        mouseCursor->beginCapture(0, y, Window::CursorShape::SizeNS);
    }
}

void EditLayerHeaderControl::onLButtonUp(std::int32_t, std::int32_t)
{
    // Toggles for a plain click only. Any drag message sets dragStarted, even one that stays
    // within the row, and a Ctrl press has left dragMode at CtrlSelect. That test works only while
    // onCaptureEnd has not yet reset the mode.
    if (hoveredLayer < 0 || dragStarted || dragMode != NoDrag) {
        return;
    }
    if (mouseCursor != nullptr && mouseCursor->isDoubleClick()) {
        Edit::EditCommand::toggleOtherLayersVisible();
    } else {
        // The command takes no layer; the press has already made this row the cursor layer.
        Edit::EditCommand::toggleLayerVisible();
    }
}

// Adds the layer's objects to the selection and never removes any, so a Ctrl drag collects the
// layers it touches.
void EditLayerHeaderControl::ctrlSelect(std::int32_t layer)
{
    Edit::Scene& scene = owner.getScene();
    for (const auto& object : scene.layers.getEntry(layer).objects) {
        if (!object->selected) {
            edit().selectObject(object, false);
        }
    }
    // An empty layer with nothing selected before leaves no reason to wait for Ctrl or to notify
    // anyone.
    if (scene.view.selection.objects.empty()) {
        return;
    }
    if (mouseCursor != nullptr && dragging && mouseCursor->getHoldKeyTarget() == nullptr) {
        // Asks to be told when Ctrl goes up, which ends the selection in onHoldKeyRelease. An
        // existing holder is left in place.
        mouseCursor->setHoldKey(this, kControlKey);
    }
    if (auto* service = events()) {
        service->selectionListeners.call();
    }
}

void EditLayerHeaderControl::onMouseDrag(std::int32_t, std::int32_t dy)
{
    dragStarted = true;
    // With 30 pixel rows and first layer 0, a press at y = 70 is row 2, and a dy of 25 gives 95,
    // row 3. Movement inside the current row changes nothing.
    const std::int32_t target = rowAt(pressY + dy);
    if (target < 0 || target == hoveredLayer) {
        return;
    }
    if (dragMode == NoDrag) {
        // Runs once per drag, at the first row change. The undo group stays open until
        // onCaptureEnd commits it, and the layer is recorded before its first move, so dragging
        // over many rows is a single undo step.
        dragMode = MoveLayer;
        if (auto* service = undo()) {
            service->beginGroup();
            const auto& entry = owner.getScene().layers.getEntry(hoveredLayer);
            if (entry.layer) {
                service->pushLayerMove(entry.layer);
            }
        }
    }
    if (dragMode == MoveLayer) {
        {
            // The inner braces close the update section before the repaint and the extent update
            // below. hoveredLayer follows the layer only if the move succeeded, so the next step
            // starts from where the layer really is.
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.objectsChanged = true;
            if (section.scene->layers.moveLayer(hoveredLayer, target)) {
                hoveredLayer = target;
            }
        }
        if (preparePaint()) {
            procPaint();
        }
        owner.updateExtent();
    } else if (dragMode == CtrlSelect && Platform::Ui::isKeyDown(kControlKey)) {
        hoveredLayer = target;
        ctrlSelect(target);
    }
}

void EditLayerHeaderControl::onCaptureEnd()
{
    if (dragMode != NoDrag) {
        // The mode is copied and reset before the commit and the listeners run, so code they reach
        // sees the drag as finished. A Ctrl selection opened no undo group and has nothing to
        // commit.
        const std::int32_t mode = dragMode;
        dragMode = NoDrag;
        if (mode != CtrlSelect) {
            if (auto* service = undo()) {
                service->commit();
            }
        }
        if (mode == MoveLayer) {
            if (auto* service = events()) {
                service->objectChangedListeners.call(nullptr);
                service->layerChangedListeners.call();
            }
        }
    }
    drawLayer(hoveredLayer);
}

void EditLayerHeaderControl::onCaptureCancel()
{
    // Cancelling does not move the layer back: the rows already passed are kept and committed as
    // for a normal release.
    onCaptureEnd();
}

bool EditLayerHeaderControl::onDragKeyDown(std::int32_t key)
{
    // Handles keys only while a row is pressed and no drag mode has begun. After Delete,
    // deleteLayer has set hoveredLayer to -1, so the button release that follows toggles nothing.
    if (hoveredLayer < 0 || dragMode != NoDrag) {
        return false;
    }
    const std::int32_t code = Window::Shortcut::getDefaultCode(key);
    if (code == kDeleteKey) {
        deleteLayer(hoveredLayer);
        return true;
    }
    if (code == kF2Key) {
        renameLayer(hoveredLayer);
        return true;
    }
    return false;
}

void EditLayerHeaderControl::onHoldKeyRelease()
{
    edit().clickClearSelection(static_cast<Window::WindowMouse*>(this));
}

void EditLayerHeaderControl::onRButtonDown(std::int32_t x, std::int32_t y)
{
    EditLayerObjectControl* strip = owner.getStrip();
    if (strip == nullptr || mouseCursor == nullptr || mouseCursor->getPressed() != this) {
        return;
    }
    // Hands the gesture to the strip, then repeats the press in the strip's coordinates. With the
    // header at 0 and the strip at 100, x = 40 becomes -60, so the strip must accept negative
    // positions.
    mouseCursor->passCapture(strip);
    strip->onRButtonDown(x + clippedRect.x - strip->clippedRect.x, y + clippedRect.y - strip->clippedRect.y);
}

void EditLayerHeaderControl::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    const std::int32_t step = delta <= 0 ? 1 : -1;
    // The upper limit keeps the last page full: with an extent of 20 layers and 8 visible, the
    // first row stops at 12. If everything fits, the limit is 0.
    const std::int32_t first = std::clamp(owner.getFirstLayer() + step, 0,
                                          std::max(owner.getLayerExtent() - owner.getVisibleLayerCount(), 0));
    owner.setScroll(first, owner.getFirstFrame());
}

void EditLayerHeaderControl::onContextMenu(std::int32_t, std::int32_t)
{
    // Copied because hoveredLayer can change while the menu is open; the items below capture this
    // copy.
    const std::int32_t layer = hoveredLayer;
    if (layer < 0) {
        return;
    }
    // The toggle commands in this menu take no layer, so the clicked row has to become the cursor
    // layer before one of them is chosen.
    if (edit().setCursorLayer(layer)) {
        owner.redraw(false, true, false, false, -1);
    }
    const auto& entry = owner.getScene().layers.getEntry(layer);
    const bool locked = entry.layer && entry.layer->lock;
    const bool shown = !(entry.layer && entry.layer->hide);
    Window::PopupMenu menu;
    Window::MenuItem lock = menu.insertItem(L"レイヤーのロック", [] { Edit::EditCommand::toggleLayerLock(); });
    Platform::Ui::setItemChecked(lock.menu, lock.commandId, locked);
    Window::MenuItem show = menu.insertItem(L"レイヤーの表示", [] { Edit::EditCommand::toggleLayerVisible(); });
    Platform::Ui::setItemChecked(show.menu, show.commandId, shown);
    menu.insertItem(L"レイヤーを設定", [] {
        auto* windows = System::Singleton<Window::WindowService>::getInstance();
        auto* panel = System::Singleton<LayerSettingComponent>::getInstance();
        if (windows == nullptr || panel == nullptr) {
            return;
        }
        // A panel that is already open is not shown again but pointed at the current layer and
        // repainted.
        if (panel->isHidden()) {
            windows->showPanel(panel);
        } else {
            panel->updateTarget(true);
            panel->procPaint();
        }
    });
    menu.insertItem(L"レイヤー名を変更", [this, layer] { renameLayer(layer); });
    menu.insertItem(L"他のレイヤーを表示/非表示", [] { Edit::EditCommand::toggleOtherLayersVisible(); });
    menu.insertSeparator();
    menu.insertItem(L"レイヤーを挿入", [this, layer] { insertLayer(layer); });
    menu.insertItem(L"レイヤーを削除", [this, layer] { deleteLayer(layer); });
    menu.insertSeparator();
    {
        // The submenu has a scope of its own so that it is finished before further items are added
        // to the parent menu. With no configured heights it stays visible but disabled.
        Window::BaseMenu heights(menu, L"レイヤーの表示");
        for (const auto& item : owner.getLayerHeightMenu()) {
            const std::int32_t height = item.height;
            Window::MenuItem entry = heights.insertItem(item.label, [this, height] { owner.setLayerHeight(height); });
            entry.setRadioCheck();
            Platform::Ui::setItemChecked(entry.menu, entry.commandId, height == owner.getLayerHeight());
        }
        if (owner.getLayerHeightMenu().empty()) {
            Platform::Ui::setPositionEnabled(menu.menu, menu.getSubMenuPosition(heights), false);
        }
    }
    menu.insertSeparator();
    owner.createWindowMenu(menu);
    menu.show();
}

// Layer commands.

void EditLayerHeaderControl::insertLayer(std::int32_t index)
{
    System::Log::info("Component::EditLayerHeaderControl::insertLayer", "insert layer num=%d", index);
    Edit::UpdateSection section = edit().beginUpdateSection();
    openLayerCommand(section);
    auto& layers = section.scene->layers;
    // A new layer is made behind the last one and then moved into place. With lastLayer 4 and
    // index 2, layer 5 is created and moved to 2; if the move is refused, it stays at 5.
    const std::int32_t n = std::min(layers.lastLayer + 1, Edit::LayerObjectManager::MaxLayerIndex);
    layers.ensureLayer(n);
    std::int32_t at = n;
    if (layers.moveLayer(n, index)) {
        at = index;
    }
    // Looked up again after the move, since the entry now sits at another index. Its contents are
    // reset to those of a new layer before the undo record is made.
    auto& layer = layers.ensureLayer(at).layer;
    *layer = Edit::Layer(at);
    if (auto* service = undo()) {
        service->pushLayerCreate(layer);
    }
}

void EditLayerHeaderControl::deleteLayer(std::int32_t index)
{
    System::Log::info("Component::EditLayerHeaderControl::deleteLayer", "delete layer num=%d", index);
    // Drops the hover first, so neither the highlight nor a running gesture refers to the row that
    // is about to go.
    if (hoveredLayer >= 0) {
        setHovered(-1);
    }
    Edit::UpdateSection section = edit().beginUpdateSection();
    openLayerCommand(section);
    auto& layers = section.scene->layers;
    Edit::LayerObjectManager::LayerEntry* entry = layers.findEntry(index);
    if (entry == nullptr) {
        return;
    }
    // A copy of the list, so the loop does not depend on what marking an object as deleted does to
    // the entry. Each object is recorded for undo before it is marked, and the layer before it is
    // removed.
    const auto objects = entry->objects;
    for (const auto& object : objects) {
        if (auto* service = undo()) {
            service->pushObjectDelete(object);
        }
        Edit::EditCommand::markDeleted(section, *object);
    }
    if (auto* service = undo()) {
        service->pushLayerDelete(entry->layer);
    }
    layers.removeLayer(index);
}

void EditLayerHeaderControl::renameLayer(std::int32_t index)
{
    const auto& entry = owner.getScene().layers.getEntry(index);
    Dialog::InputStringDialog dialog(L"レイヤー名を変更", entry.layer ? entry.layer->name : std::wstring());
    if (!dialog.show()) {
        return;
    }
    // Passes the index rather than the entry looked up above, and applyLayerName finds the layer
    // afresh after the dialog closes.
    applyLayerName(index, dialog.getText());
}

void EditLayerHeaderControl::applyLayerName(std::int32_t index, const std::wstring& name)
{
    Edit::Scene& scene = owner.getScene();
    const auto& current = scene.layers.getEntry(index);
    // An unchanged name leaves no undo step.
    if (current.layer && current.layer->name == name) {
        return;
    }
    System::Log::info("Component::EditLayerHeaderControl::renameLayer", "rename layer num=%d", index);
    Edit::UpdateSection section = edit().beginUpdateSection();
    openLayerCommand(section);
    // Creates the layer if the entry had none. The undo record is taken before the name is
    // assigned and so holds the old name.
    auto& layer = section.scene->layers.ensureLayer(index).layer;
    if (auto* service = undo()) {
        service->pushLayerUpdate(layer);
    }
    layer->name = name;
}

}  // namespace Component
