/*
 * Runs the editor's preview window: picture, level meter and player bar, plus the context menu and
 * file drops. Editor events lead to requestFrame, which queues a video job and often an audio job
 * for the cursor frame. The worker callbacks leave their results in the shared handoff under its
 * locks and post an event; onFrameShown and onAudioBlockReady then pick them up and update the
 * children. During playback no still frames are requested, and pictures and levels come from the
 * movie player's records instead.
 */
#include "panel/preview/PreviewEditComponent.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "command/EditCommand.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/RenderTargetWindow.h"
#include "media/XAudio2Service.h"
#include "core/TranslateService.h"
#include "dialog/ErrorBox.h"
#include "dialog/GridCameraDialog.h"
#include "dialog/GridDialog.h"
#include "dialog/LevelMeterDialog.h"
#include "panel/preview/PreviewFileDrop.h"
#include "panel/preview/PreviewVideoControl.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/LayerFileDrop.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Menu.h"
#include "platform/ui/VirtualKey.h"
#include "plugin/ModuleService.h"
#include "project/Object.h"
#include "render/AnchorList.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"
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
// Render events carry the task type as a plain int, so the two types compared here are converted
// once.
constexpr int kStill = static_cast<int>(Render::RenderTaskType::EditPreview);
constexpr int kPlayback = static_cast<int>(Render::RenderTaskType::EditPlayback);

float toDecibel(float value)
{
    return value > 0.0f ? std::clamp(20.0f * std::log10(value), -60.0f, 60.0f) : -60.0f;
}

}  // namespace

// Dereferences the EditService singleton, so that service must exist before this window. The
// handoff is a shared_ptr because render jobs keep their own reference to it and can outlast the
// window.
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
    // The children start with the meter's width reserved on the right and the bar's height at the
    // bottom; procMove sets the same numbers again once the meter's visibility is known. The
    // picture control keeps a pointer to displayZoom, so it must not outlive this object.
    preview_ = std::make_unique<PreviewControl>(&displayZoom, &children_, 0, 0, -m, -p);
    preview_->acceptFileDrop([this](const std::vector<std::wstring>& files, bool drop) {
        return drop ? onDropFiles(files) : onDragOverFiles(files);
    });
    meter_ = std::make_unique<LevelMeterControl>(&player, &children_, -m, 0, 0, -p);
    player_ = std::make_unique<PlayerNavigateControl>(preview_.get(), &children_, -p, p, edit_, player,
                                                      [this] { return isHidden(); });
    acceptContextMenu = 1;
    acceptWheel = 1;

    // The listeners are registered under one owner, which lets the destructor drop them with a
    // single call.
    Event::EventService& events = *getEventService();
    const void* owner = getEventOwner();
    // A cursor move is the one event that may play sound, hence true; the other refreshes go
    // through requestCursorFrame, which passes false.
    events.cursorFrameListeners.subscribe(owner, [this](int frame) { requestFrame(frame, true); });
    events.objectChangedListeners.subscribe(owner,
                                            [this](const std::shared_ptr<Edit::Object>&) { requestCursorFrame(); });
    events.currentSceneListeners.subscribe(owner, [this](int) { requestCursorFrame(); });
    events.focusObjectListeners.subscribe(owner,
                                          [this](const std::shared_ptr<Edit::Object>&) { requestCursorFrame(); });
    events.selectedSectionListeners.subscribe(owner, [this](int) { requestCursorFrame(); });
    // A changed selection alters what is drawn over the picture, not the picture itself, so a
    // repaint is enough and no render is queued.
    events.selectionListeners.subscribe(owner, [this] {
        if (!isHidden()) {
            preview_->repaintCanvas();
        }
    });
    events.frameRenderedListeners.subscribe(owner, [this](int type, int frame) { onFrameShown(type, frame); });
    events.audioRenderedListeners.subscribe(owner, [this](int type, int frame) { onAudioBlockReady(type, frame); });
    // When playback of this preview stops, the last measured levels would otherwise stay on the
    // meter. Other play modes leave it alone.
    events.playStateListeners.subscribe(owner, [this](int type, bool flag) {
        if (!isHidden() && type == kPlayback && !flag) {
            meter_->reset();
        }
    });
}

PreviewEditComponent::~PreviewEditComponent()
{
    // The player bar holds a raw pointer to the picture control, so it is destroyed first.
    player_.reset();
    meter_.reset();
    preview_.reset();
    getEventService()->removeListeners(getEventOwner());
}

// Null until a first frame has arrived. The pointer is good just until the next frame, which may
// replace the bitmap.
const Platform::Draw::Bitmap* PreviewEditComponent::getFrameBitmap() const
{
    return preview_->getBitmap();
}

// The scene can also be playing in another mode; that does not count, and still frames are then
// requested as usual.
bool PreviewEditComponent::isPlayingHere() const
{
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    return scene && scene->view.playing && scene->view.playMode == kPlayback;
}

// Renders the cursor frame again without scrub sound; does nothing without a current scene.
void PreviewEditComponent::requestCursorFrame()
{
    if (const auto& scene = edit_.getCurrentScene()) {
        requestFrame(scene->view.cursorFrame, false);
    }
}

// Called from the audio job, which holds no pointer to the window, so it works on its arguments
// alone. Per channel it finds the largest magnitude and the root mean square, both in decibels.
// Samples 1, 0, 0, 0 give a peak of 0 dB and an RMS of 0.5, about -6 dB. An empty block gives -60
// throughout.
Render::MoviePlayer::LevelRecord PreviewEditComponent::measureLevels(std::int32_t frame,
                                                                     const Media::AudioBuffer& block)
{
    Render::MoviePlayer::LevelRecord record;
    record.frame = frame;
    const std::int32_t n = std::max(block.sampleCount, 0);
    for (int channel = 0; channel < 2; ++channel) {
        // A mono block feeds both sides from channel 0, and channels past the second are ignored.
        // Without channels the pointer is null and the loop below does not run.
        const float* samples = block.channels > 0 ? block.getChannelData(block.channels >= 2 ? channel : 0) : nullptr;
        float peak = 0.0f;
        // Summed in double so that adding many small squares to a growing total does not lose
        // them.
        double sum = 0.0;
        for (std::int32_t i = 0; samples != nullptr && i < n; ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        const float rms = sum > 0.0 ? static_cast<float>(std::sqrt(sum / std::max(n, 1))) : 0.0f;
        const float peakDecibel = toDecibel(peak);
        const float rmsDecibel = toDecibel(rms);
        // Four values per channel: peak, RMS, then the same pair again. The left side fills 0 to 3
        // and the right side 4 to 7.
        record.levels[static_cast<std::size_t>(channel * 4 + 0)] = peakDecibel;
        record.levels[static_cast<std::size_t>(channel * 4 + 1)] = rmsDecibel;
        record.levels[static_cast<std::size_t>(channel * 4 + 2)] = peakDecibel;
        record.levels[static_cast<std::size_t>(channel * 4 + 3)] = rmsDecibel;
    }
    return record;
}

// Queues the render jobs for one still frame and returns at once. A hidden window asks for
// nothing, and neither does one that is playing, since playback supplies its own frames. withScrub
// allows a short sound, provided the player setting allows it too.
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
    // The callback runs on the worker. It captures the handoff and the grid by value but not this,
    // so a job that finishes after the window is gone still writes to live memory.
    Render.getVideoWorker().requestRenderingFrame(
        Render::RenderTaskType::EditPreview, scene->id, frame,
        [target = handoff, grid = std::move(grid)](std::int32_t shown, Media::RenderBuffer& image,
                                                   Anchor::AnchorList& anchors) {
            // The grid lines join the list before it is handed over; the swap below leaves the
            // worker with an emptied list.
            if (grid) {
                addXyGridLines(anchors, *grid, static_cast<std::int32_t>(image.width),
                               static_cast<std::int32_t>(image.height));
            }
            // Image first, then handles, then the event: by the time the interface thread reacts,
            // both parts are stored.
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
    // With the meter set to playback only, the audio job is skipped unless its samples are needed
    // for scrubbing.
    const bool scrub = withScrub && player.playMoveFrameAudio != 0;
    if (player.levelMeterOnlyPlayback != 0 && !scrub) {
        return;
    }
    Render.getAudioWorker().requestRenderingAudio(
        Render::RenderTaskType::EditPreview, scene->id, frame,
        [target = handoff, scrub](std::int32_t shown, Media::AudioBuffer& block) {
            // Measuring and interleaving are done before the lock is taken, so the interface
            // thread waits no longer than two assignments.
            const Render::MoviePlayer::LevelRecord level = measureLevels(shown, block);
            std::unique_ptr<System::AlignedBuffer> samples = scrub ? block.toInterleavedStereo() : nullptr;
            {
                std::lock_guard lock(target->levelMutex);
                target->level = level;
                // A job without scrub leaves any waiting samples alone, so a plain refresh does
                // not silence a cursor move whose sound has not been played yet.
                if (scrub) {
                    target->scrub = std::move(samples);
                }
            }
            Event::postEventCommand(Event::EventCommandType::EditPreviewAudio, shown);
        });
}

// Handles two kinds of event. A finished still frame comes from the handoff and also feeds the
// histogram, if that panel exists. A playback frame comes from the player's record and
// additionally moves the player bar and the meter.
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
    // A playback event can still be waiting in the queue when playback ends; it is dropped here so
    // that it cannot overwrite the still picture.
    if (type != kPlayback || !isPlayingHere()) {
        return;
    }
    // The player holds the record for the length of this call only.
    Render::MoviePlayer& player = Render.getPlayer();
    const Render::MoviePlayer::FrameRecord* record = player.getPresentedFrame();
    // Without a captured picture the old one stays, while the position and the levels below are
    // still updated.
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

// Counterpart of the audio job in requestFrame. The results are taken under the lock, and painting
// and playing happen after it is released, so the worker is not held up.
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
        // Moving the samples out leaves null behind, so a second event for the same hand-over
        // finds nothing and does not repeat the sound.
        scrub = std::move(handoff->scrub);
    }
    meter_->procPaint();
    if (!scrub) {
        return;
    }
    auto* audio = System::Singleton<Media::XAudio2Service>::getInstance();
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    if (audio != nullptr && scene) {
        // The volume and sample rate are read now, not when the job was queued.
        audio->playContinue(Render.getPlayer().volume, static_cast<std::uint32_t>(scene->audioRate),
                            std::move(scrub));
    }
}

// With Ctrl the wheel zooms. Without it, each event moves the cursor by one frame whatever the
// size of delta: from frame 100, wheel up goes to 99 and wheel down to 101.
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

// Recomputes the layout from the window size and the meter switch. With a bar of 30 and a meter of
// 24, an 800x600 window leaves 776x570 for the picture, or 800x570 with the meter off.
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
        // The hidden meter is parked at -1; its shown flag, set above, also stops the frame
        // handlers from copying levels into it.
        place(*meter_, -1, -1, -1, -1);
    }
    place(*player_, 0, -p, 0, p);
    // The host is read again here because the children draw on whichever host the window has now;
    // it has to be set before their rectangles are updated.
    children_.host = getHostTarget();
    children_.updateRect();
}

void PreviewEditComponent::procPaint()
{
    // There may be no render target to draw on yet, or the window may have no size; painting is
    // then skipped.
    Media::RenderTargetWindow* host = getHostTarget();
    if (isHidden() || host == nullptr || host->target == nullptr || rectangle.width <= 0 || rectangle.height <= 0) {
        return;
    }
    placeOn(*host);
    // Keeps the children's drawing inside this window's rectangle until the function returns.
    const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                         rectangle.y + rectangle.height, true);
    preview_->procPaint();
    meter_->procPaint();
    player_->procPaint();
}

void PreviewEditComponent::setVisible(bool visible)
{
    // The base class goes first because requestFrame checks isHidden: after showing, a fresh frame
    // is requested, and after hiding, the request returns at once.
    Window::WindowClientRenderTarget::setVisible(visible);
    requestCursorFrame();
}

void PreviewEditComponent::recreateClient(bool visible)
{
    System::Singleton<PreviewEditComponent>::recreateInstance(visible);
}

// Gathers what the context menu needs to decide which entries are enabled or checked. Without a
// scene, the entries that depend on one keep their default state.
PreviewEditMenu::State PreviewEditComponent::getMenuState() const
{
    PreviewEditMenu::State state;
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    if (scene) {
        const std::int32_t cursor = scene->view.cursorFrame;
        state.selected = !scene->view.selection.objects.empty();
        // The command is asked just when something is selected, since && stops at the first false.
        state.canAddSection = state.selected && Edit::EditCommand::canCreateSection(cursor);
        for (const auto& object : scene->view.selection.objects) {
            for (const std::int32_t offset : object->frame.sectionOffsets) {
                // True when a section of some selected object begins exactly at the cursor: start
                // 100 with an offset of 30 matches cursor 130. The sum is done in 64 bits so that
                // large frame numbers cannot overflow.
                state.canDeleteSection = state.canDeleteSection || std::int64_t(object->frame.start) + offset == cursor;
            }
        }
        state.canFitMedia = state.selected && Edit::EditCommand::canFitMediaToScreen();
    }
    state.clipboardFilled = !edit_.copyBuffer.objects.empty();
    const Render::RenderVideoWorker& video = Render.getVideoWorker();
    state.gridXY = video.gridXY != 0;
    state.cameraGrid = video.cameraGrid != 0;
    state.cameraFreeView = video.cameraFreeView != 0;
    state.visibleClippingObject = video.visibleClippingObjectValue != 0;
    const Edit::EditSettings& edit = edit_.settings;
    state.visibleRotateAnchor = edit.visibleRotateAnchor != 0;
    state.singleClickFocusAnchorObject = edit.singleClickFocusAnchorObject != 0;
    state.clickAnchorObjectSelectGroup = edit.clickAnchorObjectSelectGroup != 0;
    state.anchorObjectMoveSnap = edit.anchorObjectMoveSnap != 0;
    state.prioritizeFocusObjectAnchor = edit.prioritizeFocusObjectAnchor != 0;
    state.mouseHoverHideOtherAnchor = edit.mouseHoverHideOtherAnchor != 0;
    state.displayObjectMovePoint = edit.displayObjectMovePoint != 0;
    state.displayObjectCenterAnchor = edit.displayObjectCenterAnchor != 0;
    const Render::MoviePlayer& player = Render.getPlayer();
    state.visibleLevelMeter = player.visibleLevelMeter != 0;
    state.playMoveFrameAudio = player.playMoveFrameAudio != 0;
    state.levelMeterOnlyPlayback = player.levelMeterOnlyPlayback != 0;
    state.shortcutScenePlaybackPriority = shortcutScenePlaybackPriority != 0;
    return state;
}

// The switch is stored first because procMove reads it to place the children; painting follows
// with the new layout.
void PreviewEditComponent::setVisibleLevelMeter(bool enable)
{
    System::Log::info("Component::PreviewEditComponent::setVisibleLevelMeter", "set visible level meter enable=%d",
                      enable ? 1 : 0);
    Render.getPlayer().visibleLevelMeter = enable ? 1 : 0;
    procMove();
    procPaint();
}

// shownChecked is the state the user saw when the menu was built. The new value is its opposite,
// so the click does what the menu showed even if the setting changed in the meantime.
void PreviewEditComponent::runMenuAction(PreviewEditMenu::Action action, bool shownChecked)
{
    using Action = PreviewEditMenu::Action;
    const bool enable = !shownChecked;
    const std::int32_t value = enable ? 1 : 0;
    Edit::EditSettings& settings = edit_.settings;
    Render::MoviePlayer& player = Render.getPlayer();
    switch (action) {
    case Action::None:
        break;
    case Action::Paste:
        Edit::EditCommand::pasteObject();
        break;
    // Uses the cursor frame at the moment of the click, not the one the menu was built for.
    case Action::AddSection:
    case Action::DeleteSection:
        if (const auto& scene = edit_.getCurrentScene()) {
            if (action == Action::AddSection) {
                Edit::EditCommand::createSection(scene->view.cursorFrame);
            } else {
                Edit::EditCommand::deleteSection(scene->view.cursorFrame);
            }
        }
        break;
    case Action::FitMedia:
        Edit::EditCommand::fitMediaToScreen();
        break;
    case Action::CopyImage:
    case Action::CopyImageWithAlpha:
        copyFrameToClipboard(action == Action::CopyImageWithAlpha);
        break;
    case Action::GridXY:
        Edit::EditCommand::setGridXY(enable);
        break;
    case Action::CameraGrid:
        Edit::EditCommand::setCameraGrid(enable);
        break;
    case Action::CameraFreeView:
        Edit::EditCommand::setCameraFreeView(enable);
        break;
    case Action::VisibleRotateAnchor:
        Edit::EditCommand::setVisibleRotateAnchor(enable);
        break;
    case Action::VisibleClippingObject:
        Edit::EditCommand::setVisibleClippingObjectView(enable);
        break;
    case Action::VisibleLevelMeter:
        setVisibleLevelMeter(enable);
        break;
    case Action::PlayMoveFrameAudio:
        // Nothing is redrawn, because requestFrame reads this switch on the next cursor move.
        player.playMoveFrameAudio = value;
        break;
    case Action::GridDialog:
        Dialog::GridDialog(L"グリッド(XY軸)の設定").show();
        break;
    case Action::GridCameraDialog:
        Dialog::GridCameraDialog().show();
        break;
    case Action::LevelMeterDialog:
        // Layout and painting are repeated just when the dialog reports success.
        if (Dialog::LevelMeterDialog().show(player.levelMeterThresholdRed, player.levelMeterThresholdYellow)) {
            procMove();
            procPaint();
        }
        break;
    case Action::LevelMeterOnlyPlayback:
        player.levelMeterOnlyPlayback = value;
        // Switching on clears the levels left from the last still frame, as later ones will not
        // refresh them. Switching off requests the cursor frame so that the meter gets levels
        // right away.
        if (enable) {
            meter_->reset();
            meter_->procPaint();
        } else {
            requestCursorFrame();
        }
        break;
    case Action::SingleClickFocusAnchorObject:
        settings.singleClickFocusAnchorObject = value;
        break;
    case Action::ClickAnchorObjectSelectGroup:
        settings.clickAnchorObjectSelectGroup = value;
        break;
    case Action::AnchorObjectMoveSnap:
        settings.anchorObjectMoveSnap = value;
        break;
    case Action::PrioritizeFocusObjectAnchor:
        settings.prioritizeFocusObjectAnchor = value;
        break;
    case Action::MouseHoverHideOtherAnchor:
        settings.mouseHoverHideOtherAnchor = value;
        break;
    // Unlike the handle settings above, this one and the next request a new render so that the
    // change becomes visible at once.
    case Action::DisplayObjectMovePoint:
        settings.displayObjectMovePoint = value;
        requestCursorFrame();
        break;
    case Action::DisplayObjectCenterAnchor:
        settings.displayObjectCenterAnchor = value;
        requestCursorFrame();
        break;
    case Action::ShortcutScenePlaybackPriority:
        shortcutScenePlaybackPriority = value;
        break;
    }
}

// Turns the entry list into menu items, calling itself for submenus. Some entry types stand for
// whole blocks that the edit service, the player bar or the picture control insert themselves.
void PreviewEditComponent::fillContextMenu(Window::BaseMenu& menu, const std::vector<PreviewEditMenu::Entry>& entries)
{
    using Type = PreviewEditMenu::Entry::Type;
    for (const PreviewEditMenu::Entry& entry : entries) {
        switch (entry.type) {
        case Type::Item: {
            // The action and the checked state are copied into the callback, because it runs when
            // the user picks the item and the entry list need not exist by then.
            const Window::MenuItem added = menu.insertItem(
                entry.caption, [this, action = entry.action, shown = entry.checked] { runMenuAction(action, shown); });
            if (!entry.enabled) {
                (void)Platform::Ui::setItemEnabled(added.menu, added.commandId, false);
            }
            // The check mark is set just for entries marked as toggles; for others, checked has no
            // visible effect.
            if (entry.toggle && entry.checked) {
                (void)Platform::Ui::setItemChecked(added.menu, added.commandId, true);
            }
            break;
        }
        case Type::Separator:
            menu.insertSeparator();
            break;
        case Type::SubMenu: {
            Window::BaseMenu sub(menu, entry.caption);
            fillContextMenu(sub, entry.children);
            break;
        }
        case Type::ObjectEdit:
            edit_.insertObjectEditMenu(menu);
            break;
        case Type::Group:
            edit_.insertGroupMenu(menu);
            break;
        case Type::Speed:
            player_->insertSpeedMenu(menu);
            break;
        case Type::Zoom: {
            Window::BaseMenu sub(menu, entry.caption);
            preview_->insertZoomMenu(sub);
            break;
        }
        case Type::Window:
            createWindowMenu(menu);
            break;
        }
    }
}

// A right click on a handle selects its object first, and the menu is then built for that
// selection. With Ctrl held no handle is picked, so the existing selection stays as it is.
void PreviewEditComponent::onContextMenu(std::int32_t x, std::int32_t y)
{
    constexpr int kControlKey = 17;
    const bool ctrl = Platform::Ui::isKeyDown(kControlKey);
    // The canvas keeps the handle under the mouse as it moves; tests may pick their own.
    const Anchor::AnchorItem* picked = nullptr;
    if (pickAnchor) {
        picked = ctrl ? nullptr : pickAnchor(x, y);
    } else if (!ctrl && preview_->canvas) {
        picked = preview_->canvas->Anchor::AnchorControl::hovered.item;
    }
    // A handle other than the whole-object one stands for that object all the same.
    const std::shared_ptr<Edit::Object> object = picked != nullptr ? picked->object.lock() : nullptr;
    // The object may be gone although its handle is still on the canvas; lock then gives null and
    // the selection is left alone.
    if (object && object->layer >= 0 && edit_.getCurrentScene()) {
        auto* canvas = static_cast<Window::WindowMouse*>(preview_->canvas.get());
        edit_.selectObjectByClick(canvas, object, edit_.settings.clickAnchorObjectSelectGroup != 0);
        // Ctrl is up, so no release will come to end a Ctrl-click; held, it would empty the
        // selection when the window is activated again after the menu.
        if (canvas->mouseCursor != nullptr && canvas->mouseCursor->getHoldKeyTarget() == canvas) {
            canvas->mouseCursor->setHoldKey(nullptr, 0);
        }
    }
    Window::PopupMenu menu;
    // The state is read after the selection step above, so entries such as deleting a section
    // refer to the newly selected object.
    fillContextMenu(menu, PreviewEditMenu::build(getMenuState()));
    menu.show();
}

// Uses the same decision as the drop itself, so the hint beside the cursor names what would really
// happen.
bool PreviewEditComponent::onDragOverFiles(const std::vector<std::wstring>& files)
{
    const PreviewFileDrop::Plan plan = PreviewFileDrop::decide(files);
    if (plan.kind == PreviewFileDrop::Kind::Refused) {
        Window::ToolTips::hide();
        return false;
    }
    Window::ToolTips::showAtCursor(plan.caption, 0);
    return true;
}

// Language files, plug-ins and projects are handled in a posted task, so true means accepted, not
// finished. Layer files are placed during the call, and their real result is returned.
bool PreviewEditComponent::onDropFiles(const std::vector<std::wstring>& files)
{
    Window::ToolTips::hide();
    const PreviewFileDrop::Plan plan = PreviewFileDrop::decide(files);
    // The task runs after this function has returned, so an exception could not reach a caller
    // here. Standard exceptions end in an error box instead.
    const auto later = [](std::function<void()> task) {
        Platform::Ui::postTask([task = std::move(task)] {
            try {
                task();
            } catch (const std::exception& e) {
                Dialog::showErrorBox(e.what(), Dialog::kExceptionCaption);
            }
        });
    };
    switch (plan.kind) {
    case PreviewFileDrop::Kind::Refused:
        return false;
    case PreviewFileDrop::Kind::Language:
        // The path is copied because files belongs to the caller and may be gone when the task
        // runs. This kind requires at least one file.
        later([path = files.front()] {
            if (auto* translate = System::Singleton<Translate::TranslateService>::getInstance()) {
                translate->registerLanguageFile(path);
            }
        });
        return true;
    case PreviewFileDrop::Kind::Install:
        // Asked from a menu, as the drop of installable files always was.
        later([files] {
            Window::PopupMenu menu;
            menu.insertItem(L"プラグイン・スクリプトのインストール", [files] {
                auto* modules = System::Singleton<Plugin::ModuleService>::getInstance();
                if (modules == nullptr) {
                    return;
                }
                // The menu callback has its own handler, so a failed installation is reported at
                // the point where it was chosen.
                try {
                    modules->requestInstallPluginScriptFile(files);
                } catch (const std::exception& e) {
                    Dialog::showErrorBox(e.what(), Dialog::kExceptionCaption);
                }
            });
            menu.show();
        });
        return true;
    case PreviewFileDrop::Kind::Project:
        later([this, path = files.front()] { edit_.loadProject(path, true, true, false); });
        return true;
    case PreviewFileDrop::Kind::Layers:
        break;
    }
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    // Layers need a scene to land in; without one the drop is refused.
    if (!scene) {
        return false;
    }
    const std::int32_t frame = scene->view.cursorFrame;
    // The search for a free layer starts from the layer the view displays, at the cursor frame
    // where the new objects will begin.
    const std::int32_t layer = LayerFileDrop::findFreeLayer(*scene, scene->view.displayLayer, frame);
    const auto* timeline = System::Singleton<EditComponent>::getInstance();
    // Without a timeline panel, video and audio are not separated.
    return LayerFileDrop::dropFiles(files, layer, frame, timeline != nullptr && timeline->separateVideoAudio != 0);
}

// Renders the cursor frame anew instead of copying the presented bitmap, so zoom and handles do
// not end up on the clipboard. The Single task type keeps this job apart from the preview's own
// frames, and nothing is written to the handoff.
void PreviewEditComponent::copyFrameToClipboard(bool keepAlpha)
{
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    if (!scene) {
        return;
    }
    Render.getVideoWorker().requestRenderingFrame(
        Render::RenderTaskType::Single, scene->id, scene->view.cursorFrame,
        [keepAlpha](std::int32_t, Media::RenderBuffer& frame, Anchor::AnchorList&) {
            // Converted inside the callback, where the rendered frame is available; the posted
            // event then shares ownership of the finished image.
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
