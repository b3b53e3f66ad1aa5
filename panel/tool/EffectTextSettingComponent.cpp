/*
 * Docks one text editor and its scroll bar below a title row and keeps the editor bound to the
 * text of the object in focus. Focus and scene events arrive in onFocusObject, which rebinds a
 * visible panel, or may bring up a hidden one when the user's option is on. An object reaches the
 * editor through bindFocusObject, which refuses it while the panel is hidden. Hiding the panel
 * drops the target, and showing it looks up the current focus again. The controls are built from
 * parent to child and destroyed in the reverse order.
 */
#include "panel/tool/EffectTextSettingComponent.h"

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "panel/tool/EffectTextSettingControl.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/BaseMenu.h"
#include "window/WindowService.h"
#include "window/widget/EditScrollBarControl.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/WindowTitleControl.h"

namespace Component {

namespace {

constexpr std::int32_t kMargin = 8;

// Null without an edit service, a current scene or a focused object. Callers pass that null on,
// and bindFocusObject takes it as nothing to edit.
std::shared_ptr<Edit::Object> focusedObject()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    return edit != nullptr && edit->getCurrentScene() ? edit->getCurrentScene()->view.focusObject : nullptr;
}

}  // namespace

EffectTextSettingComponent::EffectTextSettingComponent()
    : Window::WindowClientRenderTarget(L"テキスト編集", "Window.setting.text",
                                       Window::PlacementRecord{0.5f, 0.7f, 0.8f, 1.0f, 3, false}, 2),
      controls(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    acceptWheel = 1;
    // Loaded before the listeners are attached, because onFocusObject reads the flag this
    // parameter is tied to.
    loadOwnSettings({&showWindowFocusTextObjectParameter});
    const std::int32_t h = Setting::Metric::settingItemHeight;
    const std::int32_t bar = Setting::Metric::scrollBarSize;
    title = std::make_unique<WindowTitleControl>(&controls, *this, h, L"テキスト編集", nullptr, true);
    title->addCloseButton(*this);
    area = std::make_unique<Control::LayoutControl>(&controls, kMargin, h + kMargin, -kMargin, -kMargin);
    editor = std::make_unique<EffectTextSettingControl>(area.get(), -bar);
    scrollBar = std::make_unique<Control::EditScrollBarControl>(area.get(), editor.get(), -bar, bar);
    if (Event::EventService* events = getEventService()) {
        events->focusObjectListeners.subscribe(
            getEventOwner(), [this](const std::shared_ptr<Edit::Object>& object) { onFocusObject(object); });
        // A scene switch brings no object along, so the new scene's focus is looked up here; when
        // it is null, a visible editor is emptied.
        events->currentSceneListeners.subscribe(getEventOwner(), [this](int) { onFocusObject(focusedObject()); });
    }
    title->updateTitle();
}

EffectTextSettingComponent::~EffectTextSettingComponent()
{
    saveOwnSettings({&showWindowFocusTextObjectParameter});
    // The listeners capture this and end up in editor and title, so they are removed before those
    // controls are destroyed.
    if (Event::EventService* events = getEventService()) {
        events->removeListeners(getEventOwner());
    }
    scrollBar.reset();
    editor.reset();
    area.reset();
    title.reset();
}

void EffectTextSettingComponent::recreateClient(bool visible)
{
    System::Singleton<EffectTextSettingComponent>::recreateInstance(visible);
}

void EffectTextSettingComponent::procMove()
{
    controls.updateRect();
}

void EffectTextSettingComponent::procPaint()
{
    Media::RenderTargetWindow* host = getHostTarget();
    if (isHidden() || host == nullptr || host->target == nullptr) {
        return;
    }
    paintBackground();
    title->procPaint();
    editor->procPaint();
    scrollBar->procPaint();
}

void EffectTextSettingComponent::onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta)
{
    // Turns panel coordinates into the scroll bar's own. With rectangle.x at 100 and the bar's
    // fullRect.x at 380, an x of 290 becomes 10.
    scrollBar->onMouseWheel(x + rectangle.x - scrollBar->fullRect.x, y + rectangle.y - scrollBar->fullRect.y, delta);
}

void EffectTextSettingComponent::setVisible(bool visible)
{
    // The base class goes first, because bindFocusObject tests isHidden and would otherwise still
    // see the old state.
    WindowClientRenderTarget::setVisible(visible);
    if (visible) {
        bindFocusObject(focusedObject());
    } else {
        editor->clearTarget();
    }
}

void EffectTextSettingComponent::onFocusObject(const std::shared_ptr<Edit::Object>& object)
{
    if (!isHidden()) {
        bindFocusObject(object);
    } else if (showWindowFocusTextObject != 0) {
        showForTextObject(object);
    }
}

// A null object, one without a text item and a hidden panel all take the same path: the editor is
// emptied. clearTarget reports whether something was bound, so the title is reset and repainted
// just when the target really went away.
void EffectTextSettingComponent::bindFocusObject(const std::shared_ptr<Edit::Object>& object)
{
    if (!isHidden() && object && editor->bindObject(object)) {
        title->setTitle(title->title);
        title->procPaint();
        return;
    }
    if (editor->clearTarget()) {
        title->updateTitle();
        title->procPaint();
    }
}

void EffectTextSettingComponent::showForTextObject(const std::shared_ptr<Edit::Object>& object)
{
    // A visible panel is served by bindFocusObject instead, and an object without a text item must
    // not open the panel.
    if (!isHidden() || Edit::getTextObjectItem(object).item == nullptr) {
        return;
    }
    if (auto* windows = System::Singleton<Window::WindowService>::getInstance()) {
        windows->showPanel(this);
    }
}

void EffectTextSettingComponent::refreshText()
{
    editor->refreshText();
}

void EffectTextSettingComponent::focusEditor()
{
    if (isHidden()) {
        if (auto* windows = System::Singleton<Window::WindowService>::getInstance()) {
            // Rebuilt in a window of its own, the new panel takes the focus.
            windows->showPanel(this, [](Window::WindowClient& rebuilt) {
                static_cast<EffectTextSettingComponent&>(rebuilt).focusEditor();
            });
        }
    }
    editor->takeFocus();
    editor->drawCursor(true);
    editor->procPaint();
}

void EffectTextSettingComponent::createWindowMenu(Window::BaseMenu& menu)
{
    Window::BaseMenu options(menu, L"オプション");
    const Window::MenuItem item = options.insertItem(L"テキストオブジェクトのフォーカス時にウィンドウを表示", [this] {
        // Flips the field alone; the destructor writes it to the settings. The check mark below is
        // taken from the field each time the menu is built.
        showWindowFocusTextObject = showWindowFocusTextObject != 0 ? 0 : 1;
    });
    Platform::Ui::setItemChecked(item.menu, item.commandId, showWindowFocusTextObject != 0);
    WindowClientRenderTarget::createWindowMenu(menu);
}

}  // namespace Component
