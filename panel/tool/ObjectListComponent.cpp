/*
 * Shows the objects under the cursor frame of the current scene as rows, and turns presses on
 * those rows into focus, selection, lock and enable commands. Object, cursor and scene events lead
 * to rebuild, which gathers the objects layer by layer, passes them through the filter and either
 * retargets the rows or makes new ones. Selection and focus events need just a repaint, because a
 * row works out its colour from the scene while painting. Rows hold a shared pointer to their
 * object and send their context menu to the panel, which builds it from the selection at that
 * moment.
 */
#include "panel/tool/ObjectListComponent.h"

#include <algorithm>
#include <cmath>

#include "command/EditCommand.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleImageSet.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/Menu.h"
#include "platform/ui/VirtualKey.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/BaseMenu.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/widget/CheckBitmapButtonControl.h"
#include "window/widget/CheckButtonControl.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/TitleHeaderControl.h"

namespace Component {

namespace {

// The virtual-key code of Ctrl. It is polled for the current state and also given to the mouse
// cursor as the key to hold.
constexpr int kObjectListControlKey = 0x11;
// These are resource ids, not positions in the picture set; objectListBitmap translates them into
// an index.
constexpr std::int32_t kObjectListIconCamera = 138;
constexpr std::int32_t kObjectListIconGroup = 152;
constexpr std::int32_t kObjectListIconControl = 154;
constexpr std::int32_t kObjectListIconVideoFilter = 155;
constexpr std::int32_t kObjectListIconClipping = 147;
constexpr std::int32_t kObjectListIconMovie = 150;
constexpr std::int32_t kObjectListIconText = 156;
constexpr std::int32_t kObjectListIconAudio = 142;
constexpr std::int32_t kObjectListIconInput = 151;
constexpr std::int32_t kObjectListIconLockOn = 144;
constexpr std::int32_t kObjectListIconLockOff = 145;

Edit::EditService* objectListEdit()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

bool objectListCtrlDown()
{
    return Platform::Ui::isKeyDown(kObjectListControlKey);
}

// The picture of a resource id in the window's set; null when the set lacks it.
const Platform::Draw::Bitmap* objectListBitmap(Resource::StyleImageSet* images, std::int32_t id)
{
    if (images == nullptr) {
        return nullptr;
    }
    const auto& ids = Resource::StyleImageSet::resourceIds();
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) {
        return nullptr;
    }
    // The position of the id in resourceIds is used as the index into bitmaps, so both tables must
    // keep the same order.
    return images->bitmaps[static_cast<std::size_t>(it - ids.begin())].createResource();
}

bool objectListSelectedOrFocus(const Edit::Scene& scene, const Edit::Object& object)
{
    // Focus counts only while nothing is selected: with A selected and B focused, A gets the
    // selected colour and B does not.
    if (!scene.view.selection.objects.empty()) {
        return object.selected;
    }
    return scene.view.focusObject.get() == &object;
}

}  // namespace

// Two gates must both pass, first the kind and then the medium. The header calls the second
// parameter media; here it is mediaCode, so that media still means the filter key.
bool ObjectListFilter::accepts(std::uint8_t kind, std::uint8_t mediaCode) const
{
    const bool byKind = (kind == Effect::EffectKind::Input && media != 0) ||
                        (kind == Effect::EffectKind::Control && control != 0) ||
                        (kind == Effect::EffectKind::Filter && filter != 0);
    // A kind other than the three above, such as Output, is not listed whatever the keys say.
    if (!byKind) {
        return false;
    }
    // Video with sound follows the video key alone: with video 0 and audio 1, a VideoAudio object
    // stays hidden.
    if (mediaCode == Effect::EffectMedia::Video || mediaCode == Effect::EffectMedia::VideoAudio) {
        return video != 0;
    }
    return audio != 0;
}

// The kind decides first, and just the kinds that fall through to default go on to the clipping
// flag, the effect name and the medium. The names are compared with the exact literals, so a
// renamed effect would drop to a generic icon.
std::int32_t objectListIconId(const Edit::Object& object)
{
    const auto& list = object.effects.list;
    if (list.empty()) {
        return 0;
    }
    const Effect::EffectBase& first = *list.front();
    const std::wstring name = first.name;
    switch (first.kind) {
    case Effect::EffectKind::Control:
        if (name == L"カメラ制御") {
            return kObjectListIconCamera;
        }
        if (name == L"グループ制御" || name == L"グループ制御(音声)") {
            return kObjectListIconGroup;
        }
        return kObjectListIconControl;
    case Effect::EffectKind::Output:
        return kObjectListIconControl;
    case Effect::EffectKind::Filter:
        // The medium must be exactly Video here; a VideoAudio filter gets the control icon.
        return first.media == Effect::EffectMedia::Video ? kObjectListIconVideoFilter : kObjectListIconControl;
    default:
        break;
    }
    // Tested before the names, so a clipping video file shows the clipping icon and not the movie
    // icon.
    if (object.clipping) {
        return kObjectListIconClipping;
    }
    if (name == L"動画ファイル" || name == L"シーン") {
        return kObjectListIconMovie;
    }
    if (name == L"テキスト") {
        return kObjectListIconText;
    }
    return first.media == Effect::EffectMedia::Audio ? kObjectListIconAudio : kObjectListIconInput;
}

std::wstring objectListName(const Edit::Object& object)
{
    if (!object.name.empty()) {
        return object.name;
    }
    const auto& list = object.effects.list;
    if (list.empty()) {
        return {};
    }
    // The first entry of a filter object merely says that it is one, so the second effect gives
    // the more useful name. The size test guards list[1]; with one entry the name falls back to
    // the first.
    if (std::wstring(list.front()->name) == L"フィルタオブジェクト" && list.size() >= 2) {
        return list[1]->getDisplayName();
    }
    return list.front()->getDisplayName();
}

ObjectButtonControl::ObjectButtonControl(Control::ListItemControl& owner, ObjectListComponent& listPanel,
                                         std::shared_ptr<Edit::Object> target)
    : ButtonControl(&owner.itemList, 0, 0, 0, getRowHeight()), ListItemBase(&owner, this), panel(listPanel)
{
    acceptContextMenu = 1;
    const std::int32_t l = Setting::Metric::listItemHeight;
    // The toggles share a box 2 * l - 6 units wide. Its offset is negated here, and procPaint
    // takes the same width off the space for the name, so change both together.
    box = std::make_unique<Control::LayoutControl>(this, 6 - 2 * l, 3, 0, l - 6);
    // Clamped so that an item height below 6 cannot give the toggles a negative size.
    const std::int32_t side = std::max(l - 6, 0);
    lockButton = std::make_unique<Control::CheckBitmapButtonControl>(box.get(), 0, 0, side, side, false);
    lockButton->onBitmap = objectListBitmap(images, kObjectListIconLockOn);
    lockButton->offBitmap = objectListBitmap(images, kObjectListIconLockOff);
    lockButton->toolTipText = Window::translateMenuCaption(L"プレビュー編集の操作をロック");
    // The lock picture is painted over the row, so it asks for the row's brush at paint time and
    // follows selection and hover.
    lockButton->backgroundBrushFunction = [this] { return &getRowBrush(); };
    lockButton->setCheckCallback([this](Control::CheckButtonControl& button) {
        // The local copy keeps the object alive while the command runs, even if a change notice
        // makes rebuild point this row at another object.
        const auto keep = object;
        Edit::EditCommand::setLockObject(keep, button.checkState);
    });
    // With l = 24 the buttons are 18 wide and start at 0 and 21, which leaves a gap of 3.
    enableButton = std::make_unique<Control::CheckButtonControl>(box.get(), l - 3, 0, side, side);
    enableButton->setCheckCallback([this](Control::CheckButtonControl& button) {
        const auto keep = object;
        Edit::EditCommand::setEnableObject(keep, button.checkState);
    });
    // Ctrl is read when the click fires, not when the row is built.
    clickCallback = [this](ButtonControl&) { click(objectListCtrlDown()); };
    // Must come last: setObject ends in readToggles, which writes to both buttons.
    setObject(std::move(target));
}

// Both buttons were built on the raw box pointer, so they go before the box.
ObjectButtonControl::~ObjectButtonControl()
{
    enableButton.reset();
    lockButton.reset();
    box.reset();
}

std::int32_t ObjectButtonControl::getRowHeight()
{
    // The extra 2 units hold the separator that procPaint draws below the body.
    return Setting::Metric::listItemHeight + 2;
}

void ObjectButtonControl::setObject(std::shared_ptr<Edit::Object> next)
{
    if (next != object) {
        object = std::move(next);
        iconId = object ? objectListIconId(*object) : 0;
    }
    // Needed for an unchanged object too, since its lock or disable flag may be what changed.
    readToggles();
}

void ObjectButtonControl::readToggles()
{
    // Without effects there is nothing to read, and the toggles keep their last state.
    if (!object || object->effects.list.empty()) {
        return;
    }
    const Effect::EffectBase& first = *object->effects.list.front();
    lockButton->checkState = first.lock;
    // The effect stores a disable flag while the button shows enabled, hence the inversion; the
    // callback passes the button's state on as enabled.
    enableButton->checkState = !first.disable;
    const bool audio = first.media == Effect::EffectMedia::Audio;
    // Audio objects have no lock toggle. It is hidden and disabled together, and procPaint skips
    // it by the visible flag.
    lockButton->visible = audio ? 0 : 1;
    lockButton->enabled = audio ? 0 : 1;
    enableButton->toolTipText = Window::translateMenuCaption(first.kind == Effect::EffectKind::Filter
                                                                 ? L"フィルタ効果の有効・無効"
                                                                 : L"オブジェクトの表示・非表示");
}

Control::ButtonControl::Brush& ObjectButtonControl::getRowBrush()
{
    auto* edit = objectListEdit();
    if (edit != nullptr && object && edit->getCurrentScene() && objectListSelectedOrFocus(*edit->getCurrentScene(), *object)) {
        return brushes->buttonBodySelect;
    }
    return hovered != 0 ? brushes->buttonBodyHover : brushes->buttonBody;
}

void ObjectButtonControl::addToSelection(const std::shared_ptr<Edit::Object>& target)
{
    // The true asks selectObject to notify. The hold key is set only if selectObject reports
    // success, so a refused add leaves the cursor's hold state alone.
    auto* edit = objectListEdit();
    if (edit != nullptr && edit->selectObject(target, true) && mouseCursor != nullptr) {
        mouseCursor->setHoldKey(this, kObjectListControlKey);
    }
}

// A plain press moves the focus and then adds the object. With Ctrl, an existing selection, or a
// missing focus, makes the press toggle this one object. With Ctrl, a focus and an empty
// selection, the focus object joins first: focus on A, Ctrl press on B, and both A and B are
// selected.
void ObjectButtonControl::click(bool ctrl)
{
    auto* edit = objectListEdit();
    if (edit == nullptr || !object || !edit->getCurrentScene()) {
        return;
    }
    // The notices below may rebuild the rows: keep what this press works on.
    const std::shared_ptr<Edit::Object> target = object;
    Edit::Scene& scene = *edit->getCurrentScene();
    if (!ctrl) {
        edit->setFocusObject(target);
        addToSelection(target);
        return;
    }
    if (!scene.view.selection.objects.empty() || !scene.view.focusObject) {
        if (target->selected) {
            // This changes the selection directly, without the edit service, so the listeners must
            // be called here or the rows and other views would keep the old state.
            scene.view.selection.removeObject(*target);
            if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
                events->selectionListeners.call();
            }
        } else {
            addToSelection(target);
        }
        return;
    }
    // Copied because the first add sends notices, and the scene's focus pointer may have changed
    // by the time they return.
    const std::shared_ptr<Edit::Object> focus = scene.view.focusObject;
    addToSelection(focus);
    addToSelection(target);
}

void ObjectButtonControl::onHoldKeyRelease()
{
    if (auto* edit = objectListEdit()) {
        edit->clickClearSelection(this);
    }
}

void ObjectButtonControl::onCaptureEnd()
{
    ButtonControl::onCaptureEnd();
    if (auto* edit = objectListEdit()) {
        edit->clickClearSelection(this);
    }
}

void ObjectButtonControl::onContextMenu(std::int32_t, std::int32_t)
{
    auto* edit = objectListEdit();
    if (edit != nullptr && object && edit->getCurrentScene()) {
        // With Ctrl held and something selected, the selection is left as it is and the menu acts
        // on it. Otherwise the object under the pointer is added first, so that the menu has
        // something to work on.
        if (!objectListCtrlDown() || edit->getCurrentScene()->view.selection.objects.empty()) {
            addToSelection(object);
        }
    }
    panel.showContextMenu();
}

void ObjectButtonControl::onMouseHover()
{
    auto* edit = objectListEdit();
    if (edit == nullptr || !object || object->effects.list.empty()) {
        return;
    }
    // The format call takes raw character pointers, so both strings live in locals until it
    // returns. The effect name is shown even where the row displays the object's own name.
    const std::wstring layer = edit->getLayerName(object->layer);
    const std::wstring effect = object->effects.list.front()->getDisplayName();
    Window::ToolTips::showFormatAtCursorUntilMove(L"%s : %s", layer.c_str(), effect.c_str());
}

void ObjectButtonControl::procMove()
{
    ButtonControl::procMove();
}

void ObjectButtonControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    {
        // The enclosing block closes this scope before the toggles paint themselves below.
        const PaintScope scope(*this);
        const std::int32_t l = Setting::Metric::listItemHeight;
        const auto w = static_cast<float>(fullRect.width);
        fillRectangle(0.0f, 0.0f, w, static_cast<float>(l), getRowBrush().createResource());
        if (const Platform::Draw::Bitmap* icon = objectListBitmap(images, iconId)) {
            drawBitmap(icon, 3, 3, l - 3, l - 3, 1.0f, Platform::Draw::Interpolation::Linear);
        }
        if (Font != nullptr && object) {
            Resource::TextFormat& format = (*Font)[0];
            const std::wstring name = objectListName(*object);
            // The lambda refers to format and name, so both have to outlive the layout.
            Resource::TextLayout layout([&format, &name](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
                *made = Resource::TextLayout::create(format, name.c_str(), 0);
            });
            // The name starts at l and stops where the toggles begin. With a width of 200 and l =
            // 24 it gets 200 - 72 + 6 = 134 units and ends at 158, 42 short of the right edge.
            layout.setTrimming(std::max(fullRect.width - 3 * l + 6, 0), format.getTrimmingSign());
            // Rounded up before centring: a text height of 17.2 counts as 18, so with l = 24 the
            // text starts at 3.
            const auto th = static_cast<std::int32_t>(std::ceil(layout.getSize().height));
            Brush& text = enabled ? brushes->text : brushes->textDisable;
            drawTextLayout(*layout.createResource(), static_cast<float>(l), static_cast<float>((l - th) / 2),
                           text.createResource());
        }
        fillRectangle(0.0f, static_cast<float>(l), w, static_cast<float>(l + 2), brushes->grouping.createResource());
    }
    if (lockButton->visible != 0) {
        lockButton->procPaint();
    }
    enableButton->procPaint();
}

ObjectListComponent::ObjectListComponent()
    : Window::WindowClientRenderTarget(L"オブジェクトリスト", "Window.object.list",
                                       Window::PlacementRecord{0.8f, 0.0f, 1.0f, 0.3f, 1, true}, 1),
      controls_(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    // Runs before the first rebuild, so that the stored filter keys already apply to it. The
    // destructor saves the same five; a new key must be added to both lists.
    loadOwnSettings({&videoParameter, &audioParameter, &controlParameter, &filterParameter, &mediaParameter});
    header_ = std::make_unique<Control::TitleHeaderControl>(&controls_, *this, L"オブジェクトリスト");
    // A floating panel leaves no room for the title header, so its list starts at the top.
    list_ = std::make_unique<Control::ListItemControl>(&controls_,
                                                      isFloating() ? 0 : Control::TitleHeaderControl::getHeight());
    if (Event::EventService* events = getEventService()) {
        // These three events can change which objects are listed, so they rebuild; the two after
        // them change just colours and repaint.
        events->objectChangedListeners.subscribe(getEventOwner(), [this](const std::shared_ptr<Edit::Object>&) {
            rebuild();
        });
        events->cursorFrameListeners.subscribe(getEventOwner(), [this](int) { rebuild(); });
        events->currentSceneListeners.subscribe(getEventOwner(), [this](int) { rebuild(); });
        events->selectionListeners.subscribe(getEventOwner(), [this] { procPaint(); });
        events->focusObjectListeners.subscribe(getEventOwner(), [this](const std::shared_ptr<Edit::Object>&) {
            procPaint();
        });
    }
    // Called here as well because rebuild returns early, before its own updateRect, while the
    // panel is hidden.
    controls_.updateRect();
    rebuild();
}

ObjectListComponent::~ObjectListComponent()
{
    saveOwnSettings({&videoParameter, &audioParameter, &controlParameter, &filterParameter, &mediaParameter});
    if (Event::EventService* events = getEventService()) {
        // The listeners use list_ through this, so they are removed before the controls go.
        events->removeListeners(getEventOwner());
    }
    list_.reset();
    header_.reset();
}

std::vector<std::shared_ptr<Edit::Object>> ObjectListComponent::collectObjects() const
{
    std::vector<std::shared_ptr<Edit::Object>> objects;
    auto* edit = objectListEdit();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return objects;
    }
    const Edit::Scene& scene = *edit->getCurrentScene();
    const std::int32_t frame = scene.view.cursorFrame;
    const std::int32_t count = scene.layers.getLayerCount();
    for (std::int32_t layer = 0; layer < count; ++layer) {
        std::shared_ptr<Edit::Object> object = scene.layers.getEntry(layer).getObjectAt(frame);
        // Objects without effects are dropped here, so front() below has an element to return.
        if (!object || object->effects.list.empty()) {
            continue;
        }
        const Effect::EffectBase& first = *object->effects.list.front();
        if (filter.accepts(first.kind, first.media)) {
            objects.push_back(std::move(object));
        }
    }
    return objects;
}

// An equal count reuses the rows through setObject: moving from one frame with three objects to
// another with three keeps the controls. Going from three to two destroys them and makes new ones,
// so code running inside a row must not count on the row surviving a change notice.
void ObjectListComponent::rebuild()
{
    // Changes are ignored while hidden; setVisible calls rebuild to catch up.
    if (isHidden()) {
        return;
    }
    std::vector<std::shared_ptr<Edit::Object>> objects = collectObjects();
    if (objects.size() == list_->items.size()) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // The cast relies on the rows being ObjectButtonControl, the one type this method
            // adds.
            static_cast<ObjectButtonControl*>(list_->items[i]->control)->setObject(objects[i]);
        }
    } else {
        list_->items.clear();
        for (auto& object : objects) {
            list_->items.push_back(std::make_unique<ObjectButtonControl>(*list_, *this, std::move(object)));
        }
    }
    controls_.updateRect();
    list_->refresh();
}

void ObjectListComponent::procPaint()
{
    if (isHidden()) {
        return;
    }
    paintBackground();
    header_->procPaint();
    list_->procPaint();
}

void ObjectListComponent::procMove()
{
    controls_.updateRect();
    list_->procMove();
}

void ObjectListComponent::setVisible(bool visible)
{
    // The base goes first because rebuild checks isHidden and would otherwise see the old state.
    WindowClientRenderTarget::setVisible(visible);
    rebuild();
}

void ObjectListComponent::recreateClient(bool visible)
{
    System::Singleton<ObjectListComponent>::recreateInstance(visible);
}

void ObjectListComponent::onContextMenu(std::int32_t, std::int32_t)
{
    showContextMenu();
}

void ObjectListComponent::showContextMenu()
{
    auto* edit = objectListEdit();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return;
    }
    const Edit::ObjectSelection& selection = edit->getCurrentScene()->view.selection;
    Window::PopupMenu menu;
    if (selection.objects.empty()) {
        const Window::MenuItem paste = menu.insertItem(L"貼り付け", [] { Edit::EditCommand::pasteObject(); });
        // Paste stays in the menu but is greyed out while the copy buffer is empty.
        Platform::Ui::setItemEnabled(paste.menu, paste.commandId, !edit->copyBuffer.empty());
    } else {
        edit->insertObjectEditMenu(menu);
        menu.insertSeparator();
        // Offered when the selection holds a control object and at least one more object.
        if (selection.objects.size() >= 2 && selection.hasControlObject) {
            menu.insertItem(L"対象レイヤー範囲を調整", [] { Edit::EditCommand::adjustTargetLayerRange(); });
            menu.insertSeparator();
        }
        edit->insertGroupMenu(menu);
    }
    menu.insertSeparator();
    createWindowMenu(menu);
    menu.show();
}

void ObjectListComponent::createWindowMenu(Window::BaseMenu& menu)
{
    Window::BaseMenu options(menu, L"オプション");
    const auto toggle = [this, &options](const wchar_t* caption, std::int32_t& key) {
        // The item outlives this function's locals, so it captures this and a reference to a
        // filter member, not options. The toggle itself may hold options because it runs just
        // while the menu is being built.
        const Window::MenuItem item = options.insertItem(caption, [this, &key] {
            // Writes the filter key in place; the new value reaches the settings when the panel is
            // destroyed.
            key = key != 0 ? 0 : 1;
            rebuild();
        });
        Platform::Ui::setItemChecked(item.menu, item.commandId, key != 0);
    };
    // Three keys for the kind, then two for the medium, as accepts tests them. With only the media
    // and video keys set, just input objects with a picture are listed.
    toggle(L"メディアオブジェクトを表示する", filter.media);
    toggle(L"フィルタオブジェクトを表示する", filter.filter);
    toggle(L"制御オブジェクトを表示する", filter.control);
    options.insertSeparator();
    toggle(L"映像(画像)系のオブジェクトを表示する", filter.video);
    toggle(L"音声系のオブジェクトを表示する", filter.audio);
    WindowClientRenderTarget::createWindowMenu(menu);
}

}  // namespace Component
