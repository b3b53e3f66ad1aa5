/*
 * Runs the colour panel: it binds to a colour item of an object, shows that colour in several
 * controls and writes edits back with undo. Focus changes, the title menu or a caller of setTarget
 * choose the item, whose colour becomes both the previous and the current one. The controls share
 * one state; a new colour goes in through setColor, and applyColor then stores it in the item and
 * its selected counterparts. A drag is enclosed by beginGesture and endGesture so that it makes a
 * single undo step. Palette choice and base angle are loaded at construction and saved at
 * destruction.
 */
#include "panel/tool/EffectColorSettingComponent.h"

#include <algorithm>
#include <cmath>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/InputIntegerDialog.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemColor.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleBrushSet.h"
#include "media/resource/StyleImageSet.h"
#include "media/resource/TextLayout.h"
#include "panel/property/SettingComponent.h"
#include "panel/tool/EffectColorControls.h"
#include "panel/tool/EffectColorPaletteControl.h"
#include "panel/tool/StyleLayoutMetric.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ColorSetting.h"
#include "project/undo/UndoService.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/widget/WindowTitleControl.h"

namespace Component {

namespace {

// Pictures of the window's image set: colour circles for the palettes, a pipette for the pick.
constexpr std::size_t kPalettePicture = 21;
constexpr std::size_t kPickPicture = 19;
// How long the target menu's tooltips stay.
constexpr std::int32_t kToolTipDuration = 3000;

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

Undo::UndoService* undoService()
{
    return System::Singleton<Undo::UndoService>::getInstance();
}

// Bytes become fractions, so 51 gives 0.2, and the result is opaque.
Media::ColorF colorOf(const Effect::EffectItemColor& item)
{
    return Media::ColorF{item.red / 255.0f, item.green / 255.0f, item.blue / 255.0f, 1.0f};
}

// Accepts null, so item lists can be tested without a check of their own.
bool isColorItem(const Effect::EffectItem* item)
{
    return item != nullptr
           && (item->typeCode == Effect::EffectItemType::Color || item->typeCode == Effect::EffectItemType::ColorOptional);
}

// Clearing unset matters for optional colours: once a colour is written, the item counts as having
// one.
void storeBytes(Effect::EffectItemColor& item, const Media::RGB8& bytes)
{
    item.red = bytes.r;
    item.green = bytes.g;
    item.blue = bytes.b;
    item.unset = false;
}

// Null when there is no edit service, no current scene or no focused object; callers treat these
// cases alike.
std::shared_ptr<Edit::Object> focusedObject()
{
    auto* edit = editService();
    return edit != nullptr && edit->getCurrentScene() ? edit->getCurrentScene()->view.focusObject : nullptr;
}

// The panel's two colours as the undo record keeps them; the panel may have been rebuilt since.
class PanelColorSetting final : public ColorSetting {
public:
    Color getCurrentColor() const override { return toArray(panel() ? panel()->state.current : Media::ColorF{}); }
    Color getPreviousColor() const override { return toArray(panel() ? panel()->state.previous : Media::ColorF{}); }
    // The previous colour is written directly and the current one through setColor, so the cached
    // hue survives a grey. The bound item is not touched here; swapPrevious pushes a separate undo
    // record for it.
    void setColors(const Color& current, const Color& previous) override
    {
        if (EffectColorSettingComponent* owner = panel()) {
            owner->state.previous = Media::ColorF{previous[0], previous[1], previous[2], previous[3]};
            owner->setColor(Media::ColorF{current[0], current[1], current[2], current[3]});
            owner->refreshControls();
        }
    }

private:
    // Looked up on every call instead of being stored, so a record never points at a panel that
    // has been replaced.
    static EffectColorSettingComponent* panel() { return System::Singleton<EffectColorSettingComponent>::getInstance(); }
    static Color toArray(const Media::ColorF& color) { return {color.r, color.g, color.b, color.a}; }
};

}  // namespace

EffectColorSettingComponent::EffectColorSettingComponent()
    : Window::WindowClientRenderTarget(L"色設定", "Window.setting.color",
                                       Window::PlacementRecord{0.8f, 0.7f, 1.0f, 1.0f, 1, false}, 2),
      marginWidth(layoutMetric("SettingItemMarginWidth", 4)),
      itemHeight(Setting::Metric::settingItemHeight),
      controls(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    // Has to come before the palette is chosen at the end of the constructor, which uses the
    // loaded name.
    loadOwnSettings({&baseAngleParameter, &selectPaletteParameter});
    title = std::make_unique<WindowTitleControl>(&controls, *this, itemHeight, L"色設定", nullptr, true);
    preview = std::make_unique<EffectColorPreviewControl>(&controls, *this);
    rgbInput = std::make_unique<EffectColorInputRGBControl>(&controls, *this);
    circle = std::make_unique<EffectColorCircleControl>(&controls, *this);
    hsvInput = std::make_unique<EffectColorInputHSVControl>(&controls, *this);
    palette = std::make_unique<EffectColorPaletteControl>(&controls, *this);

    // The actions capture this and reach the controls through its members when they run, so they
    // may refer to controls that are created later.
    title->clickAction = [this](WindowTitleControl&) { showTargetMenu(); };
    title->pickColorAction = [this](const Window::PickedColor* color) { endPick(color); };
    Resource::StyleImageSet* images = title->images;
    Control::BitmapButtonControl* paletteButton =
        title->addBitmapButton(images != nullptr ? images->bitmaps[kPalettePicture].createResource() : nullptr);
    paletteButton->toolTipText = Window::translateMenuCaption(L"パレットを切替");
    paletteButton->clickCallback = [this](Control::ButtonControl&) { palette->selectPalette(); };
    Control::BitmapButtonControl* pickButton =
        title->addBitmapButton(images != nullptr ? images->bitmaps[kPickPicture].createResource() : nullptr);
    pickButton->toolTipText = Window::translateMenuCaption(L"画面上から色を取得");
    pickButton->clickCallback = [this](Control::ButtonControl&) { beginPick(); };
    title->addCloseButton(*this);

    if (Event::EventService* events = getEventService()) {
        // Both subscriptions are made under one owner, which lets the destructor remove them with
        // a single call. A scene change rebinds to the new scene's focused object, or to nothing
        // if it has none.
        events->focusObjectListeners.subscribe(
            getEventOwner(), [this](const std::shared_ptr<Edit::Object>& object) { bindFocusObject(object); });
        events->currentSceneListeners.subscribe(getEventOwner(), [this](int) { bindFocusObject(focusedObject()); });
    }
    // If the saved palette no longer exists, this falls back to the first one and updates the
    // stored name.
    palette->setPalette(selectPalette);
    updateTitle();
}

EffectColorSettingComponent::~EffectColorSettingComponent()
{
    saveOwnSettings({&baseAngleParameter, &selectPaletteParameter});
    // Listeners go before the controls, since a focus event would repaint the title and the other
    // controls.
    if (Event::EventService* events = getEventService()) {
        events->removeListeners(getEventOwner());
    }
    // Released in the reverse order of creation, while the control list and the state they were
    // given still exist.
    palette.reset();
    hsvInput.reset();
    circle.reset();
    rgbInput.reset();
    preview.reset();
    title.reset();
}

void EffectColorSettingComponent::recreateClient(bool visible)
{
    System::Singleton<EffectColorSettingComponent>::recreateInstance(visible);
}

// Puts the preview and the number inputs in a row under the title, with the circle and the palette
// as equal squares below. With h 20 and m 4, b is 3 * 22 + 2 = 68 and y2 is 20 + 8 + 68 + 4 + 2 =
// 102.
void EffectColorSettingComponent::procMove()
{
    const std::int32_t w = rectangle.width;
    const std::int32_t t = rectangle.height;
    const std::int32_t m = marginWidth;
    const std::int32_t h = itemHeight;
    const auto place = [](Window::WindowControl& control, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height) {
        control.layoutX = x;
        control.layoutY = y;
        control.layoutWidth = width;
        control.layoutHeight = height;
    };
    place(*title, 0, 0, 0, h);
    const std::int32_t b = 3 * (h + 2) + 2;
    place(*preview, m, h + 2 * m, b, b);
    // The width left for each of the two inputs: with w 400 this is (400 - 12 - 68) / 2 = 160, and
    // with w 200 it is 60.
    const std::int32_t avail = std::max((w - 3 * m - b) / 2, 1);
    std::int32_t minimum = 2 * h;
    // An input needs room for the widest number plus two item heights. If the text is 35 wide, the
    // minimum is 75 for h 20, so a panel 400 wide shows both inputs and one 200 wide shows RGB
    // alone.
    if (const auto layout = Resource::TextLayout::create((*rgbInput->sliders[0]->Font)[0], L"-999.0", 0)) {
        minimum += static_cast<std::int32_t>(std::ceil(layout->getMetrics().width));
    }
    if (avail < minimum) {
        place(*rgbInput, m + b, h + 2 * m, -m, b);
        place(*hsvInput, 0, 0, 1, 1);
        hsvInput->visible = 0;
    } else {
        place(*rgbInput, m + b, h + 2 * m, avail, b);
        place(*hsvInput, -(avail + m), h + 2 * m, avail, b);
        hsvInput->visible = 1;
    }
    const std::int32_t y2 = h + 2 * m + b + m + m / 2;
    // Limited by the height left and by half the width. With w 400 and t 280 the choice is between
    // 176 and 196, so the squares are 176 and the palette starts at x 182. The lower limit of 1
    // keeps the size positive in a tiny panel.
    const std::int32_t side = std::max(std::min(t - m / 2 - y2, (w - 2 * m) / 2), 1);
    place(*circle, m / 2, y2, side, side);
    place(*palette, m / 2 + m + side, y2, side, side);
    controls.updateRect();
    // Follows updateRect so that the empty rectangle is the last one set and the hidden input
    // takes up no area.
    if (!hsvInput->visible) {
        hsvInput->setRect(0, 0, 0, 0);
    }
}

void EffectColorSettingComponent::procPaint()
{
    Media::RenderTargetWindow* host = getHostTarget();
    // Nothing is drawn without a visible panel, a render target and a real area.
    if (isHidden() || host == nullptr || host->target == nullptr || rectangle.width <= 0 || rectangle.height <= 0) {
        return;
    }
    {
        placeOn(*host);
        const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                             rectangle.y + rectangle.height, true);
        fillArea(host->brushes.grouping.createResource());
        fillRectangle(0.0f, static_cast<float>(itemHeight), static_cast<float>(rectangle.width),
                      static_cast<float>(itemHeight + marginWidth), host->brushes.background.createResource());
    }
    title->procPaint();
    repaintControls();
}

void EffectColorSettingComponent::repaintControls()
{
    preview->procPaint();
    rgbInput->procPaint();
    circle->procPaint();
    if (hsvInput->visible) {
        hsvInput->procPaint();
    }
    palette->procPaint();
}

// The number inputs take the new values even while the panel is hidden; only the painting is
// skipped. The title is left out, as updateTitle handles it.
void EffectColorSettingComponent::refreshControls()
{
    rgbInput->updateValues();
    hsvInput->updateValues();
    if (!isHidden()) {
        repaintControls();
    }
}

void EffectColorSettingComponent::repaintPropertyPanel()
{
    if (auto* properties = System::Singleton<SettingComponent>::getInstance()) {
        properties->repaint();
    }
}

// A hidden panel counts as editing nothing, even if it still has a target.
bool EffectColorSettingComponent::isEditing(const Effect::EffectItem* item) const
{
    return item != nullptr && !isHidden() && target.item == item;
}

// Does nothing if the object, the item or the effect holding it is missing, so object, effect and
// item are set together and belong to one another. With withSelection, the same effects of the
// selection are collected too and receive later edits.
void EffectColorSettingComponent::setTarget(const std::shared_ptr<Edit::Object>& object,
                                            Effect::EffectItemColor* item, bool withSelection)
{
    if (!object || item == nullptr) {
        return;
    }
    const std::shared_ptr<Effect::EffectBase> holder = EffectItemTarget::findHolder(*object, item);
    if (!holder) {
        return;
    }
    // Cleared in any case, so that counterparts of the former target are not changed along with
    // the new one.
    target.others.clear();
    auto* edit = editService();
    if (withSelection && edit != nullptr && edit->getCurrentScene()) {
        target.others = edit->getCurrentScene()->view.findSameEffects(*object, *holder);
    }
    target.object = object;
    target.effect = holder;
    target.item = item;
    // The item's colour at binding becomes the previous one, which is what swapPrevious returns
    // to.
    state.previous = colorOf(*item);
    setColor(state.previous);
    updateTitle();
    refreshControls();
    if (isHidden()) {
        if (auto* windows = System::Singleton<Window::WindowService>::getInstance()) {
            // Rebuilt in a window of its own, the new panel takes the same target.
            windows->showPanel(this, [object, item, withSelection](Window::WindowClient& rebuilt) {
                static_cast<EffectColorSettingComponent&>(rebuilt).setTarget(object, item, withSelection);
            });
        }
    }
    repaintPropertyPanel();
}

// Reloads the current colour from the item but keeps the previous one, unlike setTarget. Because
// setColor ignores a colour with equal bytes, reading back a stored value does not disturb the
// exact cache.
void EffectColorSettingComponent::refreshColor()
{
    if (auto* item = dynamic_cast<Effect::EffectItemColor*>(target.item)) {
        setColor(colorOf(*item));
    }
    refreshControls();
}

void EffectColorSettingComponent::setColor(const Media::ColorF& color)
{
    state.setColor(color);
}

// Stores the current colour as bytes in the bound item and its counterparts. Without a bound item
// the colour stays in the panel and the controls are refreshed directly; otherwise the change is
// announced through the update section's flags.
void EffectColorSettingComponent::applyColor()
{
    auto* item = dynamic_cast<Effect::EffectItemColor*>(target.item);
    auto* edit = editService();
    if (item == nullptr || edit == nullptr) {
        refreshControls();
        return;
    }
    Edit::beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.itemValuesChanged = true;
    section.timePanelChanged = true;
    section.colorPanelChanged = true;
    section.objectChanged = true;
    section.eventObject = target.object;
    Undo::UndoService* undo = undoService();
    // An open group means that a drag or a swap has already recorded the old values, so its
    // repeated calls add no further steps. The record must be made before storeBytes overwrites
    // the item.
    if (undo != nullptr && !undo->isGroupOpen()) {
        section.beginUndoGroup();
        target.pushUndo();
    }
    const Media::RGB8 bytes = Media::convertColorToRGB8(state.current);
    storeBytes(*item, bytes);
    const auto& items = target.effect->items;
    // Counterparts are matched by position in the item list, then checked for type and name. If
    // the item is at index 2, an effect with just two items is skipped.
    const auto index = static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin());
    for (const auto& other : target.others) {
        if (other->items.size() <= index) {
            continue;
        }
        Effect::EffectItem* match = other->items[index];
        if (match->typeCode == item->typeCode && match->name == item->name && isColorItem(match)) {
            if (auto* color = dynamic_cast<Effect::EffectItemColor*>(match)) {
                storeBytes(*color, bytes);
            }
        }
    }
}

// Opens the undo group and records the old values once, before the first change. Calls to
// applyColor during the drag find the group open and add nothing, until endGesture commits the
// whole as one step.
void EffectColorSettingComponent::beginGesture()
{
    Undo::UndoService* undo = undoService();
    if (target.item == nullptr || undo == nullptr) {
        return;
    }
    undo->beginGroup();
    target.pushUndo();
}

void EffectColorSettingComponent::endGesture()
{
    Undo::UndoService* undo = undoService();
    if (target.item == nullptr || undo == nullptr) {
        return;
    }
    undo->commit();
}

void EffectColorSettingComponent::swapPrevious()
{
    const Media::RGB8 previous = Media::convertColorToRGB8(state.previous);
    const Media::RGB8 current = Media::convertColorToRGB8(state.current);
    // Equal bytes would make a swap with no visible effect, so no undo step is created for it.
    if (previous.r == current.r && previous.g == current.g && previous.b == current.b) {
        return;
    }
    Undo::UndoService* undo = undoService();
    const bool bound = target.item != nullptr && undo != nullptr;
    if (bound) {
        undo->beginGroup();
        // Both records are pushed before anything changes: one covers the panel's two colours, the
        // other the item's value. Undoing the item alone would leave the panel's previous colour
        // swapped.
        undo->pushColorSetting(std::make_shared<PanelColorSetting>());
        target.pushUndo();
    }
    // The old colour is saved first, and current is moved to previous before setColor replaces it.
    // From current red and previous blue this gives current blue and previous red, and a second
    // swap reverses it.
    const Media::ColorF old = state.previous;
    state.previous = state.current;
    setColor(old);
    applyColor();
    if (bound) {
        undo->commit();
    }
}

// The title bar carries the hint while picking; endPick puts the usual title back.
void EffectColorSettingComponent::beginPick()
{
    title->setTitle(Window::translateMenuCaption(L"マウスクリックで色を取得"));
    title->beginPickColor();
}

void EffectColorSettingComponent::endPick(const Window::PickedColor* color)
{
    // Comes before the null check, so the hint also disappears when no colour was picked.
    updateTitle();
    if (color == nullptr) {
        return;
    }
    setColor(Media::ColorF{color->red / 255.0f, color->green / 255.0f, color->blue / 255.0f, 1.0f});
    applyColor();
}

void EffectColorSettingComponent::updateTitle()
{
    if (target.item != nullptr) {
        title->setTitle(Window::translateMenuCaption(target.getCaption()));
    } else {
        title->updateTitle();
    }
    title->procPaint();
}

// Lists the colour items of all effects of the focused object. If there is no object or no such
// item, it shows a tooltip with the reason and returns false, which tells showTargetMenu not to
// open an empty menu.
bool EffectColorSettingComponent::buildTargetMenu(Window::BaseMenu& menu)
{
    const std::shared_ptr<Edit::Object> object = focusedObject();
    if (!object) {
        Window::ToolTips::showAtCursor(Window::translateMenuCaption(L"設定対象のオブジェクトをフォーカスすると表示されます"),
                                       kToolTipDuration);
        return false;
    }
    std::vector<EffectColorTarget> targets;
    for (const auto& effect : object->effects.list) {
        for (Effect::EffectItem* item : effect->items) {
            if (isColorItem(item)) {
                EffectColorTarget entry;
                entry.object = object;
                entry.effect = effect;
                entry.item = item;
                targets.push_back(std::move(entry));
            }
        }
    }
    if (targets.empty()) {
        Window::ToolTips::showAtCursor(Window::translateMenuCaption(L"色の設定対象項目がありません"), kToolTipDuration);
        return false;
    }
    for (const EffectColorTarget& entry : targets) {
        Effect::EffectItem* item = entry.item;
        // Holding the object keeps it alive until the action runs; the item is a plain pointer.
        // Passing false binds this item alone, without counterparts from the selection.
        Window::MenuItem added = menu.insertItem(entry.getCaption(), [this, object, item] {
            setTarget(object, dynamic_cast<Effect::EffectItemColor*>(item), false);
            updateTitle();
        });
        added.setRadioCheck();
        Platform::Ui::setItemChecked(added.menu, added.commandId, item == target.item);
    }
    return true;
}

void EffectColorSettingComponent::showTargetMenu()
{
    Window::PopupMenu menu;
    if (buildTargetMenu(menu)) {
        menu.show();
    }
}

// Binds to the first colour item of the object's first effect and looks no further. If only the
// second effect has a colour, the target is cleared, but that item can still be chosen in the
// title menu. A hidden panel, a null object or an empty effect list also clears it.
void EffectColorSettingComponent::bindFocusObject(const std::shared_ptr<Edit::Object>& object)
{
    if (!isHidden() && object && !object->effects.list.empty()) {
        for (Effect::EffectItem* item : object->effects.list.front()->items) {
            if (isColorItem(item)) {
                setTarget(object, dynamic_cast<Effect::EffectItemColor*>(item), false);
                updateTitle();
                return;
            }
        }
    }
    if (target.item != nullptr) {
        target.clear();
        updateTitle();
        repaintPropertyPanel();
    }
}

void EffectColorSettingComponent::askBaseAngle()
{
    // The range 0 to 360 also keeps the sector numbers in buildImage from going negative.
    Dialog::InputIntegerDialog dialog(L"カラーサークルの基準角度", L"基準角度", baseAngle, 0, 360);
    if (!dialog.show()) {
        return;
    }
    baseAngle = dialog.getValue();
    // Has to precede the paint, since the ring's colours depend on the angle. The chosen colour
    // itself does not change.
    circle->invalidateImage();
    circle->procPaint();
}

// The panel's own options go in first, and the base class adds its entries after them.
void EffectColorSettingComponent::createWindowMenu(Window::BaseMenu& menu)
{
    Window::BaseMenu options(menu, L"オプション");
    options.insertItem(L"カラーサークルの基準角度", [this] { askBaseAngle(); });
    WindowClientRenderTarget::createWindowMenu(menu);
}

}  // namespace Component
