#include "panel/tool/SceneListComponent.h"

#include <cmath>

#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/GuiApplication.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

// What a drop of the file would do; the rest of the extensions come with the media check.
bool acceptsFile(const std::wstring& path)
{
    const std::wstring extension = System::FileName::getExtension(path);
    return extension == L"scene" || extension == L"vnj";
}

}  // namespace

SceneButtonControl::SceneButtonControl(Control::ListItemControl& owner, std::shared_ptr<Edit::Scene> scene)
    : ButtonControl(&owner.itemList, 0, 0, 0, getRowHeight()), ListItemBase(&owner, this), scene(std::move(scene))
{
}

SceneButtonControl::~SceneButtonControl() = default;

std::int32_t SceneButtonControl::getRowHeight()
{
    return Setting::Metric::listItemHeight + 2;
}

std::int32_t SceneButtonControl::getOrder()
{
    return scene->displayOrder;
}

void SceneButtonControl::onLButtonDown(std::int32_t, std::int32_t)
{
    holdPress();
    procPaint();
}

void SceneButtonControl::onLButtonUp(std::int32_t, std::int32_t)
{
    // After the dispatch: the switch rebuilds the rows, this one included.
    Platform::Ui::postTask([id = scene->id] {
        if (auto* edit = editService(); edit != nullptr && edit->project.findScene(id)) {
            edit->updateScene(id);
        }
    });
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
    Brush& body = current ? brushes->buttonBodySelect : getBodyBrush();
    fillRectangle(0.0f, 0.0f, w, static_cast<float>(item), body.createResource());
    if (Font != nullptr) {
        Resource::TextFormat& format = (*Font)[0];
        Resource::TextLayout layout([&format, this](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
            *made = Resource::TextLayout::create(format, scene->name.c_str(), 0);
        });
        layout.setTrimming(std::max(fullRect.width - item, 0), format.getTrimmingSign());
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
    list_ = std::make_unique<Control::ListItemControl>(&controls_, 0);
    if (Event::EventService* events = getEventService()) {
        events->currentSceneListeners.subscribe(getEventOwner(), [this](int) { rebuild(); });
    }
    rebuild();
}

SceneListComponent::~SceneListComponent()
{
    if (Event::EventService* events = getEventService()) {
        events->removeListeners(getEventOwner());
    }
    list_.reset();
}

void SceneListComponent::rebuild()
{
    list_->items.clear();
    if (auto* edit = editService()) {
        for (const auto& scene : edit->project.getSceneList()) {
            list_->items.push_back(std::make_unique<SceneButtonControl>(*list_, scene));
        }
    }
    controls_.updateRect();
    list_->refresh();
}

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
    list_->procPaint();
}

void SceneListComponent::procMove()
{
    controls_.updateRect();
    list_->procMove();
}

void SceneListComponent::setVisible(bool visible)
{
    WindowClientRenderTarget::setVisible(visible);
    rebuild();
}

void SceneListComponent::recreateClient(bool visible)
{
    System::Singleton<SceneListComponent>::recreateInstance(visible);
}

bool SceneListComponent::onDragOver(std::int32_t, std::int32_t, Platform::Ui::DropData& drop)
{
    if (drop.files.empty() || !acceptsFile(drop.files.front())) {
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
    const std::wstring path = drop.files.front();
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension == L"scene") {
        return edit->loadScene(path, findDropTarget(y));
    }
    if (extension == L"vnj") {
        return edit->importVnjScene(path);
    }
    return false;
}

void SceneListComponent::onDragLeave()
{
    Window::ToolTips::hide();
}

}  // namespace Component
