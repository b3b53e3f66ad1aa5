/*
 * Shows the project's scenes as rows that can be pressed to switch scene, dragged to reorder, or
 * used with keys and a menu to edit, and takes dropped files as new scenes. A change of the
 * current scene discards and remakes the rows, including the one whose input caused it. Commands
 * started from a row press, a row key or a title button are therefore posted and run after the
 * input dispatch, carrying a scene id and not the row. The order and the id live in the scene
 * objects, so they outlast the rows.
 */
#include "panel/tool/SceneListComponent.h"

#include <cmath>
#include <functional>
#include <vector>

#include "command/EditCommand.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleImageSet.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

// The scene icon among the style pictures (resource 150).
constexpr std::size_t kSceneListIconPicture = 14;

// A key code with the modifier bits that defaultKeyCode adds: 0x4000 for Ctrl, 0x2000 for Shift,
// 0x1000 for Alt. Ctrl with C is 0x43 | 0x4000 = 0x4043.
constexpr std::int32_t kSceneListDeleteKey = 0x2E;
constexpr std::int32_t kSceneListRenameKey = 0x71;
constexpr std::int32_t kSceneListCopyKey = 0x4043;
constexpr std::int32_t kSceneListDuplicateKey = 0x4044;
constexpr std::int32_t kSceneListPasteKey = 0x4056;

// Endpoints are fractions of the icon size: a vertical stroke from (0.5, 0.2) to (0.5, 0.8) and a
// horizontal one across it.
const std::vector<Media::IconLine> kSceneListPlusLines = {{0.5f, 0.2f, 0.5f, 0.8f, 0.12f},
                                                          {0.2f, 0.5f, 0.8f, 0.5f, 0.12f}};
const std::vector<Media::IconLine> kSceneListMinusLines = {{0.2f, 0.5f, 0.8f, 0.5f, 0.12f}};
// The icons keep pointers to the line lists, and the title buttons are given pointers to the
// icons, so both stay at namespace scope.
const Media::Icon kSceneListNewIcon{nullptr, nullptr, &kSceneListPlusLines};
const Media::Icon kSceneListDeleteIcon{nullptr, nullptr, &kSceneListMinusLines};

// Callers check the result for null, since the panel can exist without the edit service.
Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

// A menu the model fills, over a popup menu of the window layer.
class SceneListMenuSink final : public Edit::MenuSink {
public:
    explicit SceneListMenuSink(Window::BaseMenu& menu) : menu_(menu) {}
    void insertItem(const std::wstring& text, std::function<void()> command, bool enabled) override
    {
        // The enabled state is applied afterwards, through the menu and command id that the
        // insertion returns.
        const Window::MenuItem item = menu_.insertItem(text, std::move(command));
        (void)Platform::Ui::setItemEnabled(item.menu, item.commandId, enabled);
    }
    void insertSeparator() override { menu_.insertSeparator(); }

private:
    // Held by reference, so the menu must outlive the sink.
    Window::BaseMenu& menu_;
};

// After the dispatch: the command rebuilds the rows, the one that ran it included.
void runSceneCommand(std::function<void(Edit::EditService&)> command)
{
    // The service is looked up when the task runs, not when it is posted, so a service that has
    // gone by then is simply skipped.
    Platform::Ui::postTask([command = std::move(command)] {
        if (auto* edit = editService()) {
            command(*edit);
        }
    });
}

}  // namespace

// The check for media is passed in, which keeps this decision free of the effect service.
bool SceneListComponent::acceptsFile(const std::wstring& path,
                                     const std::function<bool(const std::wstring&)>& isMedia)
{
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension == L"scene" || extension == L"vnj") {
        return true;
    }
    // Text files are refused before isMedia is asked, so they stay out even if an input effect
    // would read them.
    if (extension == L"txt") {
        return false;
    }
    // An empty function counts as no.
    return isMedia && isMedia(path);
}

SceneButtonControl::SceneButtonControl(SceneListComponent& panel, Control::ListItemControl& owner,
                                       std::shared_ptr<Edit::Scene> scene)
    : ButtonControl(&owner.itemList, 0, 0, 0, getRowHeight()),
      ListItemBase(&owner, this),
      panel(panel),
      scene(std::move(scene))
{
    acceptContextMenu = 1;
}

SceneButtonControl::~SceneButtonControl() = default;

std::int32_t SceneButtonControl::getRowHeight()
{
    // The body takes listItemHeight and the separator below it the other 2 units.
    return Setting::Metric::listItemHeight + 2;
}

std::int32_t SceneButtonControl::getOrder()
{
    // Kept in the scene, so a new order survives the rows that rebuild throws away.
    return scene->displayOrder;
}

void SceneButtonControl::setOrder(std::int32_t order)
{
    scene->displayOrder = order;
}

bool SceneButtonControl::isMovable()
{
    // Scene 0 stays in its place; the title button refuses to delete it as well.
    return scene->id != 0;
}

std::int32_t SceneButtonControl::defaultKeyCode(std::int32_t key)
{
    if (System::Singleton<Window::ShortcutManager>::getInstance() != nullptr) {
        return Window::Shortcut::getDefaultCode(key);
    }
    // Without a key table the keys are their own defaults.
    return key | (Platform::Ui::isKeyDown(17) ? 0x4000 : 0) | (Platform::Ui::isKeyDown(16) ? 0x2000 : 0) |
           (Platform::Ui::isKeyDown(18) ? 0x1000 : 0);
}

void SceneButtonControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    pressed = true;
    held = true;
    // Changes the press position from row to list coordinates. It stays fixed during the drag: a
    // row at 52 pressed at 10 gives 62, and a drag offset of -30 then leads to 32.
    pressY_ = fullRect.y + y;
    if (mouseCursor != nullptr) {
        // The cursor shape tells at the press whether this row can be moved.
        mouseCursor->beginCapture(x, y, isMovable() ? Window::CursorShape::ReaderVertical : Window::CursorShape::No);
    }
    procPaint();
}

void SceneButtonControl::onMouseDrag(std::int32_t, std::int32_t dy)
{
    // A key that cancelled the press clears pressed, so the rest of that drag moves nothing.
    if (pressed) {
        dragTo(pressY_ + dy);
    }
}

void SceneButtonControl::onLButtonUp(std::int32_t, std::int32_t)
{
    // A key on the pressed row cancelled the press: its release switches nothing.
    const bool moved = !pressed || (mouseCursor != nullptr && mouseCursor->hasDragMoved());
    pressed = false;
    held = false;
    procPaint();
    if (moved) {
        return;
    }
    // After the dispatch: the switch rebuilds the rows, this one included.
    Platform::Ui::postTask([id = scene->id] {
        // The scene is looked up again by id, because it may have been deleted between the release
        // and this task.
        if (auto* edit = editService(); edit != nullptr && edit->project.findScene(id)) {
            edit->updateScene(id);
        }
    });
}

// Clears the press state also when the capture ends without a button release, so the row does not
// stay drawn as pressed.
void SceneButtonControl::onCaptureEnd()
{
    ButtonControl::onCaptureEnd();
    pressed = false;
    held = false;
    procPaint();
}

void SceneButtonControl::onCaptureCancel()
{
    onCaptureEnd();
}

// Handles the edit keys while the row is held down. False leaves the key to others, either because
// there is no press or because the code matches no command.
bool SceneButtonControl::onDragKeyDown(std::int32_t key)
{
    if (!pressed) {
        return false;
    }
    // The lambdas take the id by value, since this row may be gone when the command runs.
    const std::int32_t id = scene->id;
    std::function<void(Edit::EditService&)> command;
    switch (defaultKeyCode(key)) {
    case kSceneListDeleteKey: command = [id](Edit::EditService& e) { e.deleteScene(id); }; break;
    case kSceneListRenameKey: command = [id](Edit::EditService& e) { e.renameScene(id); }; break;
    case kSceneListCopyKey: command = [id](Edit::EditService& e) { e.copyScene(id); }; break;
    case kSceneListDuplicateKey: command = [id](Edit::EditService& e) { e.duplicateScene(id); }; break;
    case kSceneListPasteKey: command = [id](Edit::EditService& e) { e.pasteScene(id); }; break;
    default: return false;
    }
    // Ends the press first, so that the later button release counts as cancelled and does not
    // switch the scene.
    onCaptureCancel();
    if (mouseCursor != nullptr) {
        // Takes back the drag shape that onLButtonDown set.
        mouseCursor->setCursor(Window::CursorShape::Arrow);
    }
    runSceneCommand(std::move(command));
    return true;
}

void SceneButtonControl::onContextMenu(std::int32_t, std::int32_t)
{
    auto* edit = editService();
    if (edit == nullptr) {
        return;
    }
    // Keeps the row drawn as pressed while its menu is open; the callback given to show undoes it.
    menuOpen = true;
    procPaint();
    Window::PopupMenu menu;
    SceneListMenuSink sink(menu);
    // The edit service fills the menu through the sink and knows nothing of the window classes.
    // The panel's own entries follow after the separator.
    edit->appendSceneMenu(*scene, sink, scene->id);
    menu.insertSeparator();
    panel.createWindowMenu(menu);
    menu.show([this] {
        menuOpen = false;
        procPaint();
    });
}

void SceneButtonControl::onMouseHover()
{
    if (auto* edit = editService()) {
        edit->showInfoToolTip(*scene);
    }
}

void SceneButtonControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    const PaintScope scope(*this);
    const std::int32_t item = Setting::Metric::listItemHeight;
    const auto w = static_cast<float>(fullRect.width);
    auto* edit = editService();
    const bool current = edit != nullptr && edit->getCurrentScene() == scene;
    // The current scene's colour wins over the pressed look, which wins over the normal body. A
    // disabled row does not show a press.
    Brush* body = &getBodyBrush();
    if (current) {
        body = &brushes->buttonBodySelect;
    } else if (enabled && (menuOpen || pressed)) {
        body = &brushes->buttonBodyPress;
    }
    fillRectangle(0.0f, 0.0f, w, static_cast<float>(item), body->createResource());
    // The icon spans 3 to item - 3, which is empty at a height of 6 and reversed below it.
    if (images != nullptr && item > 6) {
        drawBitmap(images->bitmaps[kSceneListIconPicture].createResource(), 3, 3, item - 3, item - 3, 1.0f,
                   Platform::Draw::Interpolation::Linear);
    }
    if (Font != nullptr) {
        Resource::TextFormat& format = (*Font)[0];
        Resource::TextLayout layout([&format, this](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
            *made = Resource::TextLayout::create(format, scene->name.c_str(), 0);
        });
        // The name starts at item, right of the icon, and gets the rest of the width; the clamp
        // covers a row narrower than the icon.
        layout.setTrimming(std::max(fullRect.width - item, 0), format.getTrimmingSign());
        // Rounded up so that the centring counts the whole last unit of the text.
        const auto th = static_cast<std::int32_t>(std::ceil(layout.getSize().height));
        Brush& text = enabled ? brushes->text : brushes->textDisable;
        drawTextLayout(*layout.createResource(), static_cast<float>(item), static_cast<float>((item - th) / 2),
                       text.createResource());
    }
    fillRectangle(0.0f, static_cast<float>(item), w, static_cast<float>(item + 2), brushes->grouping.createResource());
}

SceneListComponent::SceneListComponent()
    : Window::WindowClientRenderTarget(L"シーンリスト", "Window.scene.list",
                                       Window::PlacementRecord{0.0f, 0.7f, 0.2f, 1.0f, 0, true}, 1),
      controls_(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    acceptDrop = 1;
    // Read once, because it decides both where the list starts and whether the title buttons are
    // made.
    const bool floating = isFloating();
    header_ = std::make_unique<Control::TitleHeaderControl>(&controls_, *this, L"シーンリスト");
    list_ = std::make_unique<Control::ListItemControl>(&controls_,
                                                       floating ? 0 : Control::TitleHeaderControl::getHeight());
    // A floating panel gets no title buttons; creating a scene is still possible there from the
    // context menu.
    if (!floating) {
        newButton_ = header_->addIconButton(&kSceneListNewIcon);
        newButton_->toolTipText = L"シーンを新規作成";
        newButton_->clickCallback = [](Control::ButtonControl&) {
            runSceneCommand([](Edit::EditService& e) { e.createSceneLikeCurrent(-1); });
        };
        deleteButton_ = header_->addIconButton(&kSceneListDeleteIcon);
        deleteButton_->toolTipText = L"シーンを削除";
        deleteButton_->clickCallback = [this](Control::ButtonControl&) {
            auto* edit = editService();
            if (edit == nullptr || !edit->getCurrentScene()) {
                return;
            }
            // The id is taken at the press, so the posted command deletes the scene that was
            // current then, even if another has become current since.
            const std::int32_t id = edit->getCurrentScene()->id;
            // Scene 0 cannot be deleted; the cursor shape says so and nothing is posted.
            if (id == 0) {
                if (mouseCursor != nullptr) {
                    mouseCursor->setCursor(Window::CursorShape::No);
                }
                return;
            }
            runSceneCommand([id](Edit::EditService& e) { e.deleteScene(id); });
        };
    }
    if (Event::EventService* events = getEventService()) {
        events->currentSceneListeners.subscribe(getEventOwner(), [this](int) { rebuild(); });
    }
    rebuild();
}

SceneListComponent::~SceneListComponent()
{
    if (Event::EventService* events = getEventService()) {
        // The listener calls rebuild, which uses list_, so it has to go before the controls do.
        events->removeListeners(getEventOwner());
    }
    list_.reset();
    header_.reset();
}

// Makes the rows anew even if the scenes are unchanged, so pointers to rows do not survive this
// call. Without an edit service the list is left empty.
void SceneListComponent::rebuild()
{
    list_->items.clear();
    if (auto* edit = editService()) {
        for (const auto& scene : edit->project.getSceneList()) {
            list_->items.push_back(std::make_unique<SceneButtonControl>(*this, *list_, scene));
        }
    }
    controls_.updateRect();
    list_->refresh();
}

// Finds the scene whose row lies at y by taking row heights off the distance from the list's top.
// With the list at 24, no scrolling and rows of 26, y = 60 gives 36, then 10, then -16, which is
// the second row. A point above the list yields the first row; one below the last row, or an empty
// list, yields -1.
std::int32_t SceneListComponent::findDropTarget(std::int32_t y) const
{
    std::int32_t rest = y - list_->layoutY + list_->itemList.scrollY;
    for (const auto& item : list_->items) {
        rest -= item->control->fullRect.height;
        if (rest < 0) {
            return static_cast<SceneButtonControl*>(item->control)->scene->id;
        }
    }
    return -1;
}

void SceneListComponent::procPaint()
{
    if (isHidden()) {
        return;
    }
    paintBackground();
    header_->procPaint();
    list_->procPaint();
}

void SceneListComponent::procMove()
{
    controls_.updateRect();
    list_->procMove();
}

void SceneListComponent::setVisible(bool visible)
{
    // The visibility changes before the rows are remade, so they are built for the new state.
    WindowClientRenderTarget::setVisible(visible);
    rebuild();
}

void SceneListComponent::recreateClient(bool visible)
{
    System::Singleton<SceneListComponent>::recreateInstance(visible);
}

bool SceneListComponent::onDragOver(std::int32_t, std::int32_t, Platform::Ui::DropData& drop)
{
    const auto isMedia = [](const std::wstring& path) {
        // Without the effect service no file counts as media, which leaves just the two scene
        // extensions.
        auto* effects = System::Singleton<Effect::EffectService>::getInstance();
        return effects != nullptr && effects->isInputFile(path);
    };
    // The first file decides for the whole drop, and onDrop uses that same file.
    if (drop.files.empty() || !acceptsFile(drop.files.front(), isMedia)) {
        Window::ToolTips::hide();
        return false;
    }
    Window::ToolTips::showAtCursor(L"シーンを作成", 0);
    return true;
}

bool SceneListComponent::onDrop(std::int32_t, std::int32_t y, Platform::Ui::DropData& drop)
{
    Window::ToolTips::hide();
    auto* edit = editService();
    if (edit == nullptr || drop.files.empty()) {
        return false;
    }
    // Copied out of the drop data, because the posted task runs after this call has returned.
    const std::wstring path = drop.files.front();
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension == L"scene") {
        // The scene under the pointer is passed along as the target; the vnj import below takes
        // none.
        return edit->loadScene(path, findDropTarget(y));
    }
    if (extension == L"vnj") {
        return edit->importVnjScene(path);
    }
    // The scene dialog opens after the drop has ended: while the drop is handled the drag
    // source still holds the pointer and the keyboard, and the dialog could not be answered.
    Platform::Ui::postTask([path, target = findDropTarget(y)] { Edit::EditCommand::createSceneFromFile(path, target); });
    // Says that the drop was taken, not that a scene was made: the task has not run yet.
    return true;
}

// The menu for the panel itself; the rows have their own in SceneButtonControl.
void SceneListComponent::onContextMenu(std::int32_t, std::int32_t)
{
    Window::PopupMenu menu;
    menu.insertItem(L"シーンを新規作成",
                    [] { runSceneCommand([](Edit::EditService& e) { e.createSceneLikeCurrent(-1); }); });
    menu.insertSeparator();
    createWindowMenu(menu);
    menu.show();
}

void SceneListComponent::createWindowMenu(Window::BaseMenu& menu)
{
    Window::WindowClientRenderTarget::createWindowMenu(menu);
}

void SceneListComponent::onDragLeave()
{
    // A drag that leaves does not reach onDrop, so the tip from onDragOver has to be taken down
    // here.
    Window::ToolTips::hide();
}

}  // namespace Component
