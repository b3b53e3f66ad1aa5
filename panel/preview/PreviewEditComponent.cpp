#include "panel/preview/PreviewEditComponent.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/RenderTargetWindow.h"
#include "media/XAudio2Service.h"
#include "panel/preview/LevelMeterControl.h"
#include "panel/preview/PlayerNavigateControl.h"
#include "panel/preview/PreviewControl.h"
#include "panel/preview/XyGridLines.h"
#include "panel/tool/HistogramComponent.h"
#include "panel/tool/StyleLayoutMetric.h"
#include "platform/ui/KeyState.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"
#include "window/PopupMenu.h"

namespace Component {

namespace {

constexpr std::uint32_t kFormatOpaque = 88;
constexpr std::uint32_t kFormatWithAlpha = 87;
constexpr int kStill = static_cast<int>(Render::RenderTaskType::EditPreview);
constexpr int kPlayback = static_cast<int>(Render::RenderTaskType::EditPlayback);

float toDecibel(float value)
{
    return value > 0.0f ? std::clamp(20.0f * std::log10(value), -60.0f, 60.0f) : -60.0f;
}

}  // namespace

PreviewEditComponent::PreviewEditComponent()
    : Window::WindowClientRenderTarget(L"プレビュー編集", "Window.preview",
                                       Window::PlacementRecord{0.2f, 0.0f, 0.8f, 0.7f, 2, true}, 1),
      handoff(std::make_shared<FrameHandoff>()),
      storage_(settings, Setting::getUserSettingStore()),
      edit_(*System::Singleton<Edit::EditService>::getInstance()),
      playerControlHeight_(layoutMetric("PlayerControlHeight", 30)),
      levelMeterWidth_(layoutMetric("LevelMeterWidth", 24)),
      children_(getHostTarget(), &rectangle, &rectangle, depth)
{
    const std::int32_t p = playerControlHeight_;
    const std::int32_t m = levelMeterWidth_;
    Render::MoviePlayer& player = Render.getPlayer();
    preview_ = std::make_unique<PreviewControl>(&displayZoom, &children_, 0, 0, -m, -p);
    preview_->acceptInstallDrop();
    meter_ = std::make_unique<LevelMeterControl>(&player, &children_, -m, 0, 0, -p);
    player_ = std::make_unique<PlayerNavigateControl>(preview_.get(), &children_, -p, p, edit_, player,
                                                      [this] { return isHidden(); });
    acceptContextMenu = 1;
    acceptWheel = 1;

    Event::EventService& events = *getEventService();
    const void* owner = getEventOwner();
    events.cursorFrameListeners.subscribe(owner, [this](int frame) { requestFrame(frame, true); });
    events.objectChangedListeners.subscribe(owner,
                                            [this](const std::shared_ptr<Edit::Object>&) { requestCursorFrame(); });
    events.currentSceneListeners.subscribe(owner, [this](int) { requestCursorFrame(); });
    events.focusObjectListeners.subscribe(owner,
                                          [this](const std::shared_ptr<Edit::Object>&) { requestCursorFrame(); });
    events.selectedSectionListeners.subscribe(owner, [this](int) { requestCursorFrame(); });
    events.selectionListeners.subscribe(owner, [this] {
        if (!isHidden()) {
            preview_->repaintCanvas();
        }
    });
    events.frameRenderedListeners.subscribe(owner, [this](int type, int frame) { onFrameShown(type, frame); });
    events.audioRenderedListeners.subscribe(owner, [this](int type, int frame) { onAudioBlockReady(type, frame); });
    events.playStateListeners.subscribe(owner, [this](int type, bool flag) {
        if (!isHidden() && type == kPlayback && !flag) {
            meter_->reset();
        }
    });
}

PreviewEditComponent::~PreviewEditComponent()
{
    player_.reset();
    meter_.reset();
    preview_.reset();
    getEventService()->removeListeners(getEventOwner());
}

const Platform::Draw::Bitmap* PreviewEditComponent::getFrameBitmap() const
{
    return preview_->getBitmap();
}

bool PreviewEditComponent::isPlayingHere() const
{
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    return scene && scene->view.playing && scene->view.playMode == kPlayback;
}

void PreviewEditComponent::requestCursorFrame()
{
    if (const auto& scene = edit_.getCurrentScene()) {
        requestFrame(scene->view.cursorFrame, false);
    }
}

Render::MoviePlayer::LevelRecord PreviewEditComponent::measureLevels(std::int32_t frame,
                                                                     const Media::AudioBuffer& block)
{
    Render::MoviePlayer::LevelRecord record;
    record.frame = frame;
    const std::int32_t n = std::max(block.sampleCount, 0);
    for (int channel = 0; channel < 2; ++channel) {
        const float* samples = block.channels > 0 ? block.getChannelData(block.channels >= 2 ? channel : 0) : nullptr;
        float peak = 0.0f;
        double sum = 0.0;
        for (std::int32_t i = 0; samples != nullptr && i < n; ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        const float rms = sum > 0.0 ? static_cast<float>(std::sqrt(sum / std::max(n, 1))) : 0.0f;
        const float peakDecibel = toDecibel(peak);
        const float rmsDecibel = toDecibel(rms);
        record.levels[static_cast<std::size_t>(channel * 4 + 0)] = peakDecibel;
        record.levels[static_cast<std::size_t>(channel * 4 + 1)] = rmsDecibel;
        record.levels[static_cast<std::size_t>(channel * 4 + 2)] = peakDecibel;
        record.levels[static_cast<std::size_t>(channel * 4 + 3)] = rmsDecibel;
    }
    return record;
}

void PreviewEditComponent::requestFrame(std::int32_t frame, bool withScrub)
{
    if (isHidden() || isPlayingHere()) {
        return;
    }
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    if (!scene) {
        return;
    }
    // Taken now: the worker must not read the scene's view or the switch while the
    // interface thread changes them.
    std::optional<XyGrid> grid;
    if (Render.getVideoWorker().gridXY != 0) {
        grid = XyGrid::of(scene->view);
    }
    Render.getVideoWorker().requestRenderingFrame(
        Render::RenderTaskType::EditPreview, scene->id, frame,
        [target = handoff, grid = std::move(grid)](std::int32_t shown, Media::RenderBuffer& image,
                                                   Anchor::AnchorList& anchors) {
            if (grid) {
                addXyGridLines(anchors, *grid, static_cast<std::int32_t>(image.width),
                               static_cast<std::int32_t>(image.height));
            }
            target->capture.capture(image);
            {
                std::lock_guard lock(target->anchorsMutex);
                target->anchors.clear();
                std::swap(target->anchors, anchors);
                target->anchorsFresh = true;
            }
            Event::postEventCommand(Event::EventCommandType::EditPreviewFrame, shown);
        });
    const Render::MoviePlayer& player = Render.getPlayer();
    const bool scrub = withScrub && player.playMoveFrameAudio != 0;
    if (player.levelMeterOnlyPlayback != 0 && !scrub) {
        return;
    }
    Render.getAudioWorker().requestRenderingAudio(
        Render::RenderTaskType::EditPreview, scene->id, frame,
        [target = handoff, scrub](std::int32_t shown, Media::AudioBuffer& block) {
            const Render::MoviePlayer::LevelRecord level = measureLevels(shown, block);
            std::unique_ptr<System::AlignedBuffer> samples = scrub ? block.toInterleavedStereo() : nullptr;
            {
                std::lock_guard lock(target->levelMutex);
                target->level = level;
                if (scrub) {
                    target->scrub = std::move(samples);
                }
            }
            Event::postEventCommand(Event::EventCommandType::EditPreviewAudio, shown);
        });
}

void PreviewEditComponent::onFrameShown(int type, int)
{
    if (isHidden()) {
        return;
    }
    if (type == kStill) {
        preview_->setStillFrame(handoff->capture, *handoff);
        if (auto* histogram = System::Singleton<HistogramComponent>::getInstance()) {
            histogram->updateFromFrame(handoff->capture);
        }
        return;
    }
    if (type != kPlayback || !isPlayingHere()) {
        return;
    }
    // The player holds the record for the length of this call only.
    Render::MoviePlayer& player = Render.getPlayer();
    const Render::MoviePlayer::FrameRecord* record = player.getPresentedFrame();
    if (record != nullptr && record->capture) {
        preview_->setPlaybackFrame(*record->capture);
    }
    player_->updatePosition();
    const Render::MoviePlayer::LevelRecord& level = player.getPlayingFrame();
    if (meter_->shown) {
        meter_->levels = level.levels;
        meter_->procPaint();
    }
}

void PreviewEditComponent::onAudioBlockReady(int type, int)
{
    if (isHidden() || type != kStill || isPlayingHere()) {
        return;
    }
    std::unique_ptr<System::AlignedBuffer> scrub;
    {
        std::lock_guard lock(handoff->levelMutex);
        if (meter_->shown) {
            meter_->levels = handoff->level.levels;
        }
        scrub = std::move(handoff->scrub);
    }
    meter_->procPaint();
    if (!scrub) {
        return;
    }
    auto* audio = System::Singleton<Media::XAudio2Service>::getInstance();
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    if (audio != nullptr && scene) {
        audio->playContinue(Render.getPlayer().volume, static_cast<std::uint32_t>(scene->audioRate),
                            std::move(scrub));
    }
}

void PreviewEditComponent::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    if (isHidden()) {
        return;
    }
    if (Platform::Ui::isControlKeyDown()) {
        preview_->zoomByWheel(delta);
        return;
    }
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    if (scene) {
        edit_.setCursorFrame(scene->view.cursorFrame + (delta > 0 ? -1 : 1));
    }
}

void PreviewEditComponent::procMove()
{
    const std::int32_t p = playerControlHeight_;
    const std::int32_t m = levelMeterWidth_;
    const bool meterShown = Render.getPlayer().visibleLevelMeter != 0;
    meter_->shown = meterShown;
    const auto place = [](Window::WindowControl& control, std::int32_t x, std::int32_t y, std::int32_t w,
                          std::int32_t h) {
        control.layoutX = x;
        control.layoutY = y;
        control.layoutWidth = w;
        control.layoutHeight = h;
    };
    if (meterShown) {
        place(*preview_, 0, 0, -m, -p);
        place(*meter_, -m, 0, 0, -p);
    } else {
        place(*preview_, 0, 0, 0, -p);
        place(*meter_, -1, -1, -1, -1);
    }
    place(*player_, 0, -p, 0, p);
    children_.host = getHostTarget();
    children_.updateRect();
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
    preview_->procPaint();
    meter_->procPaint();
    player_->procPaint();
}

void PreviewEditComponent::setVisible(bool visible)
{
    Window::WindowClientRenderTarget::setVisible(visible);
    requestCursorFrame();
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
