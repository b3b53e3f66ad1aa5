#include "panel/preview/PreviewEditComponent.h"

#include <utility>

#include "core/Singleton.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/RenderTargetWindow.h"
#include "platform/draw/Bitmap.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/MoviePlayer.h"
#include "render/RenderVideoWorker.h"
#include "window/PopupMenu.h"

namespace Component {

namespace {

constexpr std::uint32_t kFormatOpaque = 88;
constexpr std::uint32_t kFormatWithAlpha = 87;

}  // namespace

PreviewEditComponent::PreviewEditComponent()
    : Window::WindowClientRenderTarget(L"プレビュー編集", "Window.preview",
                                       Window::PlacementRecord{0.2f, 0.0f, 0.8f, 0.7f, 2, true}, 1),
      handoff(std::make_shared<FrameHandoff>()),
      edit_(*System::Singleton<Edit::EditService>::getInstance())
{
    acceptContextMenu = 1;
    Event::EventService& events = *getEventService();
    const void* owner = getEventOwner();
    events.cursorFrameListeners.subscribe(owner, [this](int frame) { requestFrame(frame, true); });
    const auto cursorFrame = [this] {
        if (const auto& scene = edit_.getCurrentScene()) {
            requestFrame(scene->view.cursorFrame, false);
        }
    };
    events.objectChangedListeners.subscribe(owner, [cursorFrame](const std::shared_ptr<Edit::Object>&) { cursorFrame(); });
    events.currentSceneListeners.subscribe(owner, [cursorFrame](int) { cursorFrame(); });
    events.focusObjectListeners.subscribe(owner, [cursorFrame](const std::shared_ptr<Edit::Object>&) { cursorFrame(); });
    events.frameRenderedListeners.subscribe(owner, [this](int type, int frame) { onFrameShown(type, frame); });
}

PreviewEditComponent::~PreviewEditComponent() = default;

void PreviewEditComponent::requestFrame(std::int32_t frame, bool)
{
    if (isHidden()) {
        return;
    }
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    if (!scene || (scene->view.playing && scene->view.playMode == 3)) {
        return;
    }
    // The audio of the frame feeds the level meter and the scrub sound, which the panel lacks yet.
    Render.getVideoWorker().requestRenderingFrame(
        Render::RenderTaskType::EditPreview, scene->id, frame,
        [target = handoff](std::int32_t shown, Media::RenderBuffer& image, Anchor::AnchorList& anchors) {
            target->capture.capture(image);
            {
                std::lock_guard lock(target->anchorsMutex);
                target->anchors.clear();
                std::swap(target->anchors, anchors);
                target->anchorsFresh = true;
            }
            Event::postEventCommand(Event::EventCommandType::EditPreviewFrame, shown);
        });
}

void PreviewEditComponent::onFrameShown(int type, int)
{
    if (isHidden()) {
        return;
    }
    if (type == static_cast<int>(Render::RenderTaskType::EditPlayback)) {
        showPlayingFrame();
        return;
    }
    if (type != static_cast<int>(Render::RenderTaskType::EditPreview)) {
        return;
    }
    {
        std::lock_guard lock(handoff->capture.imageLock);
        const Media::ImageBuffer& image = handoff->capture.image;
        if (image.width == 0 || image.height == 0) {
            return;
        }
        frameBitmap_ = image.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
    }
    {
        std::lock_guard lock(handoff->anchorsMutex);
        if (handoff->anchorsFresh) {
            std::swap(shownAnchors_, handoff->anchors);
            handoff->anchors.clear();
            handoff->anchorsFresh = false;
        }
    }
    procPaint();
}

void PreviewEditComponent::showPlayingFrame()
{
    // The player holds the record for the length of this call only.
    const Render::MoviePlayer::FrameRecord* record = Render.getPlayer().getPresentedFrame();
    if (record == nullptr || !record->capture) {
        return;
    }
    {
        std::lock_guard lock(record->capture->imageLock);
        const Media::ImageBuffer& image = record->capture->image;
        if (image.width == 0 || image.height == 0) {
            return;
        }
        frameBitmap_ = image.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
    }
    procPaint();
}

PreviewEditComponent::FrameRect PreviewEditComponent::getFrameRect() const
{
    if (!frameBitmap_ || frameBitmap_->getWidth() <= 0 || frameBitmap_->getHeight() <= 0) {
        return {};
    }
    const float bw = static_cast<float>(frameBitmap_->getWidth());
    const float bh = static_cast<float>(frameBitmap_->getHeight());
    const float w = static_cast<float>(rectangle.width);
    const float h = static_cast<float>(rectangle.height);
    if (bw * h > bh * w) {
        const float fitted = bh * w / bw;
        const float top = (h - fitted) / 2;
        return {0, top, w, top + fitted};
    }
    const float fitted = bw * h / bh;
    const float left = (w - fitted) / 2;
    return {left, 0, left + fitted, h};
}

void PreviewEditComponent::procPaint()
{
    Media::RenderTargetWindow* host = getHostTarget();
    if (isHidden() || host == nullptr || host->target == nullptr || rectangle.width <= 0 || rectangle.height <= 0) {
        return;
    }
    placeOn(*host);
    const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                         rectangle.y + rectangle.height, true);
    fillArea(host->brushes.outsideDisplay.createResource());
    if (!frameBitmap_) {
        return;
    }
    const FrameRect r = getFrameRect();
    drawBitmap(frameBitmap_.get(), static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
               static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom), 1.0f,
               Platform::Draw::Interpolation::Linear);
}

void PreviewEditComponent::setVisible(bool visible)
{
    Window::WindowClientRenderTarget::setVisible(visible);
    if (const auto& scene = edit_.getCurrentScene()) {
        requestFrame(scene->view.cursorFrame, false);
    }
}

void PreviewEditComponent::recreateClient(bool visible)
{
    System::Singleton<PreviewEditComponent>::recreateInstance(visible);
}

void PreviewEditComponent::onContextMenu(std::int32_t, std::int32_t)
{
    Window::PopupMenu menu;
    menu.insertItem(L"クリップボードにイメージをコピー", [this] { copyFrameToClipboard(false); });
    menu.insertItem(L"クリップボードにイメージをコピー(背景透過)", [this] { copyFrameToClipboard(true); });
    menu.insertSeparator();
    createWindowMenu(menu);
    menu.show();
}

void PreviewEditComponent::copyFrameToClipboard(bool keepAlpha)
{
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    if (!scene) {
        return;
    }
    Render.getVideoWorker().requestRenderingFrame(
        Render::RenderTaskType::Single, scene->id, scene->view.cursorFrame,
        [keepAlpha](std::int32_t, Media::RenderBuffer& frame, Anchor::AnchorList&) {
            std::shared_ptr<const Media::ImageBuffer> image =
                frame.convertToImageBuffer(keepAlpha ? kFormatWithAlpha : kFormatOpaque, keepAlpha);
            // Posted with the image, not sent: this thread runs inside the frame's
            // read section, and an edit waiting on the interface thread for that
            // section would never let a sent command run.
            Event::postEventCommand(
                Event::EventCommandType::SetClipboardImage, 0,
                std::make_unique<Event::Payload<std::shared_ptr<const Media::ImageBuffer>>>(std::move(image)));
        });
}

}  // namespace Component
