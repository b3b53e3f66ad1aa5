/*
 * Shows and plays one chosen scene in a panel of its own, beside the scene being edited. Buttons,
 * mouse, cursor moves and object changes lead to setFrame, which stores a clamped frame and
 * requests a still image and, where wanted, a block of audio. The request callbacks put their
 * results into a shared handoff and post a command; onFrameShown and onAudioBlockReady take them
 * from there to the picture, the level meter and the audio output. Playback is run by the movie
 * player, and setFrame does nothing while it lasts. An atomic copy of the visible scene's id
 * answers getPublishedScene without touching the panel.
 */
#include "panel/preview/ScenePreviewComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/FrameLengthDialog.h"
#include "effect/EffectBase.h"
#include "media/AudioBuffer.h"
#include "media/RenderBuffer.h"
#include "media/RenderTargetWindow.h"
#include "media/XAudio2Service.h"
#include "panel/preview/LevelMeterControl.h"
#include "panel/preview/PreviewControl.h"
#include "panel/preview/PreviewEditComponent.h"
#include "panel/preview/PreviewVideoControl.h"
#include "panel/tool/StyleLayoutMetric.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/MoviePlayer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/widget/RepeatClickButtonControl.h"
#include "window/widget/WindowTitleControl.h"

namespace Component {

namespace {

using Platform::Draw::PointF;
using Platform::Draw::RectF;

// Kept as int because the event listeners receive the task type as an int.
constexpr int kSceneStill = static_cast<int>(Render::RenderTaskType::ScenePreview);
constexpr int kScenePlayback = static_cast<int>(Render::RenderTaskType::ScenePlayback);

const std::array<PointF, 3> kScenePlayTriangle = {PointF{0.3f, 0.2f}, PointF{0.3f, 0.8f}, PointF{0.78f, 0.5f}};
const std::vector<RectF> kScenePauseBars = {RectF{0.28f, 0.22f, 0.43f, 0.78f}, RectF{0.57f, 0.22f, 0.72f, 0.78f}};
const std::vector<RectF> kSceneStopSquare = {RectF{0.28f, 0.28f, 0.72f, 0.72f}};
const std::array<PointF, 3> kSceneLeftTriangle = {PointF{0.65f, 0.25f}, PointF{0.65f, 0.75f}, PointF{0.35f, 0.5f}};
const std::array<PointF, 3> kSceneRightTriangle = {PointF{0.35f, 0.25f}, PointF{0.35f, 0.75f}, PointF{0.65f, 0.5f}};
const std::vector<RectF> kSceneLeftStop = {RectF{0.25f, 0.25f, 0.33f, 0.75f}};
const std::vector<RectF> kSceneRightStop = {RectF{0.67f, 0.25f, 0.75f, 0.75f}};
// Three stacked rows: a list of scenes.
const std::vector<Media::IconLine> kSceneListLines = {
    {0.2f, 0.3f, 0.8f, 0.3f, 0.1f}, {0.2f, 0.5f, 0.8f, 0.5f, 0.1f}, {0.2f, 0.7f, 0.8f, 0.7f, 0.1f}};

// An icon holds just the addresses of its shapes, so the shapes must live as long as the program
// does.
const Media::Icon kScenePlayIcon{&kScenePlayTriangle, nullptr, nullptr};
const Media::Icon kScenePauseIcon{nullptr, &kScenePauseBars, nullptr};
const Media::Icon kSceneStopIcon{nullptr, &kSceneStopSquare, nullptr};
const Media::Icon kScenePreviousIcon{&kSceneLeftTriangle, &kSceneLeftStop, nullptr};
const Media::Icon kSceneNextIcon{&kSceneRightTriangle, &kSceneRightStop, nullptr};
const Media::Icon kSceneChoiceIcon{nullptr, nullptr, &kSceneListLines};

// Shown flag in bit 32, scene id in the low 32 bits; 0 while hidden or absent.
std::atomic<std::uint64_t> scenePreviewPublished{0};
// The flag lies above the 32 id bits, so a visible scene 0 is stored as 0x100000000 and differs
// from the 0 of a hidden panel.
constexpr std::uint64_t kScenePreviewShownBit = std::uint64_t{1} << 32;

void insertScenePreviewToggle(Window::BaseMenu& menu, const wchar_t* caption, std::int32_t& value,
                              std::function<void()> after = {})
{
    // The menu action keeps this address, so value must still exist when the item is chosen. It is
    // flipped before after runs, so after sees the new setting.
    std::int32_t* target = &value;
    const Window::MenuItem item = menu.insertItem(caption, [target, after = std::move(after)] {
        *target = *target != 0 ? 0 : 1;
        if (after) {
            after();
        }
    });
    (void)Platform::Ui::setItemChecked(item.menu, item.commandId, value != 0);
}

void greyScenePreviewItem(const Window::MenuItem& item, bool off)
{
    if (off) {
        (void)Platform::Ui::setItemEnabled(item.menu, item.commandId, false);
    }
}

}  // namespace

// Negative positions, and widths of zero or less, count from the parent's right edge. With h = 30
// the track ends 144 before that edge, the button area runs from 138 to 48 before it, and the
// right area fills the last 42 with three controls of width 10 at 0, 16 and 32. The track starts 8
// after the counter, so counter must be declared, and thereby built, before it.
SceneNavigateControl::SceneNavigateControl(ScenePreviewComponent& owner, PreviewControl* preview,
                                           Window::WindowControlList* list, std::int32_t y, std::int32_t h,
                                           Edit::EditService& edit, Render::MoviePlayer& player)
    : WindowControlRenderTarget(list, 0, y, 0, h),
      NavigateControlBase(edit, player, &player.speedScene),
      owner(owner),
      inner(this, 6, 0, -6, 0),
      counter(&inner, 0, 0, 0),
      track(&inner, counter.fullRect.width + 8, 0, 66 - 7 * h, 0),
      buttonArea(&inner, 72 - 7 * h, 6, 42 - 3 * h, -6),
      rightArea(&inner, 48 - 3 * h, 10, 0, -10),
      volume(&player, &rightArea, 0, 0, h - 20, 0),
      zoom(preview, &rightArea, h - 14, 0, h - 20, 0),
      sceneButton(&rightArea, 2 * h - 28, 0, h - 20, 0)
{
    acceptContextMenu = 1;
    counter.timeSource = [this] { return getTime(); };
    track.label = speedLabel(*speed);
    track.onChange = [this](Control::TrackBarControl&, std::int32_t value) { this->owner.setFrame(value, true); };
    const Media::Icon* icons[] = {&kScenePlayIcon, &kSceneStopIcon, &kScenePreviousIcon, &kSceneNextIcon};
    const wchar_t* tips[] = {L"プレビュー再生", L"プレビュー停止", L"前のフレームに移動", L"次のフレームに移動"};
    // icons, tips and buttons share one index, so both arrays must follow the order of the button
    // constants. With h = 30 the buttons start at 0, 24, 48 and 72 and are 18 wide, which fills
    // the 90 of the button area exactly.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto x = static_cast<std::int32_t>(i) * (h - 6);
        // The two step buttons repeat while held down; play and stop get a plain framed button.
        // The test relies on PreviousFrame and NextFrame being the last constants.
        if (i >= PreviousFrame) {
            buttons[i] = std::make_unique<Control::RepeatClickButtonControl>(&buttonArea, x, 0, h - 12, 0);
        } else {
            buttons[i] = std::make_unique<Control::IconButtonControl>(&buttonArea, x, 0, h - 12, 0);
            buttons[i]->framed = true;
        }
        buttons[i]->icon = icons[i];
        buttons[i]->toolTipText = tips[i];
    }
    // Reads the frame when a button is clicked, not when the callbacks are set up. The callbacks
    // may ask for -1 or for a frame past the end, since setFrame clamps the value.
    const auto shownFrame = [this] {
        const auto& scene = this->owner.getShownScene();
        return scene ? scene->view.previewFrame : 0;
    };
    buttons[PlayPause]->clickCallback = [this](Control::ButtonControl&) { playOrPause(); };
    buttons[Stop]->clickCallback = [this](Control::ButtonControl&) { this->player.stop(true); };
    buttons[PreviousFrame]->clickCallback = [this, shownFrame](Control::ButtonControl&) {
        this->owner.setFrame(shownFrame() - 1, true);
    };
    buttons[NextFrame]->clickCallback = [this, shownFrame](Control::ButtonControl&) {
        this->owner.setFrame(shownFrame() + 1, true);
    };
    sceneButton.icon = &kSceneChoiceIcon;
    sceneButton.toolTipText = L"シーンを選択";
    sceneButton.clickCallback = [this](Control::ButtonControl&) { this->owner.showSceneMenu(); };

    // Type 100 renews the speed label, puts the play icon back and repaints the whole bar. A scene
    // playback event swaps the one button and repaints that alone; other types are ignored.
    getEventService()->playStateListeners.subscribe(getEventOwner(), [this](int type, bool flag) {
        if (type == 100) {
            track.label = speedLabel(*speed);
            showPlaying(false);
            procPaint();
        } else if (type == kScenePlayback) {
            showPlaying(flag);
            buttons[PlayPause]->procPaint();
        }
    });
}

SceneNavigateControl::~SceneNavigateControl()
{
    // The listener captures this, so it has to be removed before the object is gone.
    getEventService()->removeListeners(getEventOwner());
}

double SceneNavigateControl::getTime() const
{
    const auto& scene = owner.getShownScene();
    if (!scene || scene->videoRate <= 0) {
        return 0.0;
    }
    const auto& current = edit.getCurrentScene();
    // During scene playback the running frame is kept in the view of the current scene, the one
    // being edited, although the rate and scale come from the shown scene.
    const std::int32_t frame = owner.isScenePlaying() && current ? current->view.playFrame : scene->view.previewFrame;
    // Frames times scale over rate gives seconds: frame 90 at rate 30000 and scale 1001 is 3.003.
    // The check above keeps the divisor from being zero.
    return static_cast<double>(frame) * scene->videoScale / scene->videoRate;
}

void SceneNavigateControl::updatePosition()
{
    const auto& scene = owner.getShownScene();
    if (!scene) {
        return;
    }
    const auto& current = edit.getCurrentScene();
    const std::int32_t frame = owner.isScenePlaying() && current ? current->view.playFrame : scene->view.previewFrame;
    const std::int32_t length = scene->layers.lastFrame;
    // Updating the track is skipped when neither range nor value changed. The max and min cover
    // both signs of the length: 299 expects a track from 0 to 299, and -1 expects one from -1 to
    // 0.
    if (track.getMaximum() != std::max(0, length) || track.getMinimum() != std::min(0, length) ||
        track.getValue() != frame) {
        track.setRange(length);
        track.setValue(frame);
        track.setMarkedRange(0, 0);
        track.updateLayout();
        track.procPaint();
    }
    counter.procPaint();
    updateButtons();
}

void SceneNavigateControl::updateButtons()
{
    const auto& scene = owner.getShownScene();
    if (!scene) {
        return;
    }
    const std::int32_t frame = scene->view.previewFrame;
    // Stepping back ends at frame 0 and stepping forward at the last frame. The states are in the
    // order of PreviousFrame and NextFrame, which the index below needs to be adjacent.
    const bool states[] = {frame != 0, frame != scene->layers.lastFrame};
    for (int i = 0; i < 2; ++i) {
        Control::IconButtonControl& button = *buttons[static_cast<std::size_t>(PreviousFrame + i)];
        const std::uint8_t enabled = states[i] ? 1 : 0;
        if (button.enabled != enabled) {
            button.enabled = enabled;
            button.procPaint();
        }
    }
}

void SceneNavigateControl::playOrPause()
{
    if (owner.isHidden()) {
        return;
    }
    // stop(false) is the pause, which the context menu labels as such; the stop button and the
    // stop item pass true.
    if (player.isPlaying()) {
        player.stop(false);
    } else {
        player.play(kScenePlayback, false);
    }
}

void SceneNavigateControl::showPlaying(bool playing)
{
    // Changes the look without painting; the play state listener repaints afterwards.
    Control::IconButtonControl& button = *buttons[PlayPause];
    button.icon = playing ? &kScenePauseIcon : &kScenePlayIcon;
    button.toolTipText = playing ? L"プレビュー一時停止" : L"プレビュー再生";
}

void SceneNavigateControl::onContextMenu(std::int32_t, std::int32_t)
{
    // Read once, so that all items are greyed by the same state: play items while playing, pause
    // and stop items while not.
    const bool playing = player.isPlaying();
    Window::PopupMenu menu;
    greyScenePreviewItem(menu.insertItem(L"再生", [this] { player.play(kScenePlayback, false); }), playing);
    greyScenePreviewItem(menu.insertItem(L"一時停止", [this] { player.stop(false); }), !playing);
    greyScenePreviewItem(menu.insertItem(L"停止", [this] { player.stop(true); }), !playing);
    menu.insertSeparator();
    greyScenePreviewItem(
        menu.insertItem(L"再生バッファの最大まで取得して再生", [this] { player.play(kScenePlayback, true); }),
        playing);
    menu.insertSeparator();
    menu.insertItem(L"指定時間に移動", [this] {
        // A copy of the pointer, not a reference as elsewhere, keeps the scene alive while the
        // dialog is open.
        const std::shared_ptr<Edit::Scene> scene = owner.getShownScene();
        if (!scene) {
            return;
        }
        std::int32_t frames = scene->view.previewFrame;
        Dialog::FrameLengthDialog dialog;
        dialog.title = L"指定時間に移動";
        // frames goes in as the frame shown now and is used as the target once the dialog reports
        // success.
        if (dialog.show(scene->videoRate, scene->videoScale, frames)) {
            owner.setFrame(frames, false);
        }
    });
    menu.show();
}

void SceneNavigateControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    // The background has to come first, since the controls are painted onto it.
    fillArea(brushes->background.createResource());
    counter.procPaint();
    track.procPaint();
    for (const auto& button : buttons) {
        button->procPaint();
    }
    volume.procPaint();
    zoom.procPaint();
    sceneButton.procPaint();
}

void SceneNavigateControl::procMove() {}

// The edit service is dereferenced in the initializers, so it must exist before this panel is
// built.
ScenePreviewComponent::ScenePreviewComponent()
    : Window::WindowClientRenderTarget(L"シーン再生", "Window.scene.preview",
                                       Window::PlacementRecord{0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1),
      handoff(std::make_shared<FrameHandoff>()),
      storage_(settings, Setting::getUserSettingStore()),
      edit_(*System::Singleton<Edit::EditService>::getInstance()),
      playerControlHeight_(layoutMetric("PlayerControlHeight", 30)),
      levelMeterWidth_(layoutMetric("LevelMeterWidth", 24)),
      titleHeight_(Setting::Metric::listItemHeight),
      children_(getHostTarget(), &rectangle, &rectangle, depth)
{
    const std::int32_t t = titleHeight_;
    const std::int32_t p = playerControlHeight_;
    const std::int32_t m = levelMeterWidth_;
    Render::MoviePlayer& player = Render.getPlayer();
    title_ = std::make_unique<WindowTitleControl>(&children_, *this, t, L"シーン再生", nullptr, true);
    // The picture lies below the title, ends one meter width before the right edge and one bar
    // height above the bottom. It is created before the player bar, which receives a pointer to it
    // for its zoom control.
    preview_ = std::make_unique<PreviewControl>(&displayZoom, &children_, 0, t, -m, -p);
    meter_ = std::make_unique<LevelMeterControl>(&player, &children_, -m, t, 0, -p);
    player_ = std::make_unique<SceneNavigateControl>(*this, preview_.get(), &children_, -p, p, edit_, player);
    // There are no handles to edit: every press on the picture is the panel's.
    if (mouseCursor != nullptr) {
        mouseCursor->removeMouse(preview_.get());
        mouseCursor->removeMouse(&preview_->area);
        mouseCursor->removeMouse(preview_->canvas.get());
    }
    acceptContextMenu = 1;
    acceptRightButton = 1;
    acceptWheel = 1;
    title_->clickAction = [this](WindowTitleControl&) { showSceneMenu(); };
    title_->addCloseButton(*this);

    Event::EventService& events = *getEventService();
    const void* owner = getEventOwner();
    events.cursorFrameListeners.subscribe(owner, [this](int frame) { onCursorFrame(frame); });
    // Asks for the same frame again, without sound, so that an edit becomes visible in the still
    // picture.
    events.objectChangedListeners.subscribe(owner, [this](const std::shared_ptr<Edit::Object>&) {
        if (!isHidden() && shown_) {
            setFrame(shown_->view.previewFrame, false);
        }
    });
    events.currentSceneListeners.subscribe(owner, [this](int) { refresh(); });
    events.frameRenderedListeners.subscribe(owner, [this](int type, int) { onFrameShown(type); });
    events.audioRenderedListeners.subscribe(owner, [this](int type, int) { onAudioBlockReady(type); });
    // When scene playback ends, the meter would otherwise keep the levels of the last frame
    // played.
    events.playStateListeners.subscribe(owner, [this](int type, bool flag) {
        if (!isHidden() && type == kScenePlayback && !flag) {
            meter_->reset();
        }
    });
    // Picks the scene but requests no picture; that waits for a later refresh or setFrame.
    setScene(edit_.project.previewSceneId);
    if (shown_) {
        title_->setTitle(shown_->name);
    }
    player_->updatePosition();
    publish();
}

ScenePreviewComponent::~ScenePreviewComponent()
{
    // Cleared first, so that getPublishedScene reports no scene while the panel is taken apart.
    // The controls then go in reverse order of creation, the player bar before the preview it was
    // given a pointer to.
    scenePreviewPublished.store(0);
    player_.reset();
    meter_.reset();
    preview_.reset();
    title_.reset();
    getEventService()->removeListeners(getEventOwner());
}

std::optional<std::int32_t> ScenePreviewComponent::getPublishedScene()
{
    const std::uint64_t value = scenePreviewPublished.load();
    if ((value & kScenePreviewShownBit) == 0) {
        return std::nullopt;
    }
    // Undoes the conversion made in publish: a stored 0xFFFFFFFF comes back as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFFu));
}

void ScenePreviewComponent::publish()
{
    // The id passes through a 32-bit unsigned type because a negative id widened directly would
    // fill the upper half too and disturb the shown flag. A visible panel without a scene
    // publishes id 0.
    const std::uint64_t id = shown_ ? static_cast<std::uint32_t>(shown_->id) : 0u;
    scenePreviewPublished.store(isHidden() ? 0 : (kScenePreviewShownBit | id));
}

bool ScenePreviewComponent::isScenePlaying() const
{
    const std::shared_ptr<Edit::Scene>& scene = edit_.getCurrentScene();
    // The play state belongs to the edited scene, not to shown_. The mode is compared as well, so
    // other kinds of playback do not count as this panel's.
    return scene && scene->view.playing && scene->view.playMode == kScenePlayback;
}

void ScenePreviewComponent::setFrame(std::int32_t frame, bool withScrub)
{
    // While the scene plays, the movie player supplies the pictures, so a still request is dropped
    // and the stored preview frame stays as it is.
    if (isHidden() || isScenePlaying() || !shown_) {
        return;
    }
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // is undefined: a lastFrame of -1 gives the range 0 to 0.
    const std::int32_t shown = std::clamp(frame, 0, std::max(shown_->layers.lastFrame, 0));
    shown_->view.previewFrame = shown;
    player_->updatePosition();
    const std::int32_t index = shown_->id;
    Render.getVideoWorker().requestRenderingFrame(
        Render::RenderTaskType::ScenePreview, index, shown,
        [target = handoff](std::int32_t rendered, Media::RenderBuffer& image, Anchor::AnchorList&) {
            target->capture.capture(image);
            Event::postEventCommand(Event::EventCommandType::ScenePreviewFrame, rendered);
        });
    const Render::MoviePlayer& player = Render.getPlayer();
    // Sound needs both the caller's wish and the user's setting; a wheel step or a linked cursor
    // move passes false and stays silent.
    const bool scrub = withScrub && player.playMoveFrameAudioScene != 0;
    // With the meter limited to playback and no sound to play, nobody would use the audio block,
    // so it is not requested.
    if (player.levelMeterOnlyPlayback != 0 && !scrub) {
        return;
    }
    Render.getAudioWorker().requestRenderingAudio(
        Render::RenderTaskType::ScenePreview, index, shown,
        [target = handoff, scrub](std::int32_t rendered, Media::AudioBuffer& block) {
            const Render::MoviePlayer::LevelRecord level = PreviewEditComponent::measureLevels(rendered, block);
            // The levels and the stereo samples are worked out before the lock is taken, so
            // levelMutex is held just for the handover.
            std::unique_ptr<System::AlignedBuffer> samples = scrub ? block.toInterleavedStereo() : nullptr;
            {
                std::lock_guard lock(target->levelMutex);
                target->level = level;
                if (scrub) {
                    target->scrub = std::move(samples);
                }
            }
            Event::postEventCommand(Event::EventCommandType::ScenePreviewAudio, rendered);
        });
}

void ScenePreviewComponent::setScene(std::int32_t index)
{
    std::shared_ptr<Edit::Scene> scene = edit_.project.findScene(index);
    if (!scene) {
        // An unknown id falls back to scene 0, and the project records the fallback too, so the
        // next refresh starts from it. If scene 0 cannot be found either, shown_ keeps its former
        // value.
        edit_.project.previewSceneId = 0;
        scene = edit_.project.findScene(0);
    } else {
        edit_.project.previewSceneId = index;
    }
    if (scene && scene != shown_) {
        shown_ = std::move(scene);
    }
    publish();
}

void ScenePreviewComponent::refresh()
{
    if (isHidden()) {
        return;
    }
    // Stopped first, because setFrame further down returns at once while the scene is playing.
    if (isScenePlaying()) {
        Render.getPlayer().stop(false);
    }
    // The id is looked up again, since the scene it stood for may have been replaced or removed
    // from the project.
    setScene(edit_.project.previewSceneId);
    if (!shown_) {
        return;
    }
    title_->setTitle(shown_->name);
    setFrame(shown_->view.previewFrame, false);
    const std::shared_ptr<Edit::Scene>& edited = edit_.getCurrentScene();
    // The scan over all layers is done here once and its result kept, so that onCursorFrame need
    // not repeat it for every cursor move.
    linked_ = linkSceneFrame != 0 && edited ? findLinkedObjects(*shown_, *edited)
                                            : std::vector<std::shared_ptr<Edit::Object>>();
}

std::vector<std::shared_ptr<Edit::Object>> ScenePreviewComponent::findLinkedObjects(const Edit::Scene& shown,
                                                                                    Edit::Scene& edited)
{
    std::vector<std::shared_ptr<Edit::Object>> found;
    const std::int32_t layers = shown.layers.getLayerCount();
    for (std::int32_t layer = 0; layer < layers; ++layer) {
        for (const auto& object : shown.layers.getEntry(layer).objects) {
            for (const auto& effect : object->effects.list) {
                // An object is added once per matching effect and may therefore repeat. This does
                // not alter the outcome of findLinkedFrame, which replaces its best frame only by
                // a strictly nearer one.
                if (effect && effect->usesReferenceScene(edited)) {
                    found.push_back(object);
                }
            }
        }
    }
    return found;
}

// Looks for the frame of the shown scene at which an object displays the edited scene at its
// cursor position. Of several matches the one nearest to the current preview frame wins; -1 means
// there is none, and the caller then leaves the preview where it is.
std::int32_t ScenePreviewComponent::findLinkedFrame(const std::vector<std::shared_ptr<Edit::Object>>& objects,
                                                    const Edit::Scene& shown, Edit::Scene& edited,
                                                    std::int32_t cursor)
{
    if (shown.videoRate <= 0 || shown.videoScale <= 0) {
        return -1;
    }
    const double rate = shown.videoRate;
    const double scale = shown.videoScale;
    const std::int64_t current = shown.view.previewFrame;
    std::int32_t best = -1;
    for (const auto& object : objects) {
        // The list dates from the last refresh, so an object may have left its layer since; a
        // negative layer could not be used as an index below either.
        if (!object || object->layer < 0) {
            continue;
        }
        const Edit::LayerObjectManager::LayerEntry& entry = shown.layers.getEntry(object->layer);
        if (entry.layer && entry.layer->hide) {
            continue;
        }
        const std::int32_t start = object->frame.start;
        const std::int32_t end = object->frame.end;
        // The length of the object in seconds, with both end frames counted: frames 0 to 99 at
        // rate 30 and scale 1 give 100 / 30, about 3.33.
        double time = (static_cast<double>(end) - start + 1.0) * scale / rate;
        for (const auto& effect : object->effects.list) {
            if (!effect) {
                continue;
            }
            // A disabled filter is passed over and the effects after it are still tried; any other
            // disabled effect ends the search in this object.
            if (effect->disable) {
                if (effect->kind == Effect::EffectKind::Filter) {
                    continue;
                }
                break;
            }
            if (!effect->usesReferenceScene(edited) || !effect->getReferenceSceneTime(edited, cursor, time)) {
                continue;
            }
            // Converts seconds to whole frames: 1.5 at rate 30 and scale 1 is 45. The small addend
            // keeps a product such as 44.9999999999 from being cut down to 44.
            const double frames = std::trunc(rate * time / scale + 1e-9);
            // Written as a negated comparison so that NaN is rejected as well. An object from 100
            // to 199 accepts offsets 0 to 99, and an offset of 45 becomes frame 145.
            if (!(frames >= 0.0) || frames > static_cast<double>(end) - start) {
                continue;
            }
            const auto candidate = static_cast<std::int32_t>(start + static_cast<std::int64_t>(frames));
            // On a tie the earlier find stays: with the preview at 120, a candidate 110 is not
            // replaced by 130. The differences are taken in 64 bits so that they cannot overflow.
            if (best == -1 || std::llabs(candidate - current) < std::llabs(std::int64_t{best} - current)) {
                best = candidate;
            }
        }
    }
    return best;
}

void ScenePreviewComponent::onCursorFrame(int frame)
{
    if (isHidden() || !shown_) {
        return;
    }
    const std::shared_ptr<Edit::Scene>& edited = edit_.getCurrentScene();
    // If the panel shows the very scene being edited, the cursor frame is used as it is. Otherwise
    // it must be translated through the objects that refer to the edited scene.
    if (linkCursorFrame != 0 && edited == shown_) {
        setFrame(frame, false);
    } else if (linkSceneFrame != 0 && edited) {
        const std::int32_t linked = findLinkedFrame(linked_, *shown_, *edited, frame);
        if (linked != -1) {
            setFrame(linked, false);
        }
    }
}

void ScenePreviewComponent::onFrameShown(int type)
{
    if (isHidden()) {
        return;
    }
    // A still comes from the handoff filled by setFrame, whereas a playback picture comes from the
    // player's presented frame.
    if (type == kSceneStill) {
        preview_->setPlaybackFrame(handoff->capture);
        return;
    }
    if (type != kScenePlayback || !isScenePlaying()) {
        return;
    }
    Render::MoviePlayer& player = Render.getPlayer();
    // There may be no presented frame, or one without a picture; the old picture then stays while
    // position and meter still move on.
    const Render::MoviePlayer::FrameRecord* record = player.getPresentedFrame();
    if (record != nullptr && record->capture) {
        preview_->setPlaybackFrame(*record->capture);
    }
    player_->updatePosition();
    if (meter_->shown) {
        meter_->levels = player.getPlayingFrame().levels;
        meter_->procPaint();
    }
}

void ScenePreviewComponent::onAudioBlockReady(int type)
{
    // During playback the meter is driven from onFrameShown, so a late still block must not
    // overwrite its levels.
    if (isHidden() || type != kSceneStill || Render.getPlayer().isPlaying()) {
        return;
    }
    std::unique_ptr<System::AlignedBuffer> scrub;
    {
        std::lock_guard lock(handoff->levelMutex);
        if (meter_->shown) {
            meter_->levels = handoff->level.levels;
        }
        // Moved out rather than copied, so a block is played once at most. Painting and playing
        // follow after the lock is released and do not hold up the callback that fills the
        // handoff.
        scrub = std::move(handoff->scrub);
    }
    meter_->procPaint();
    auto* audio = System::Singleton<Media::XAudio2Service>::getInstance();
    if (scrub && audio != nullptr && shown_) {
        audio->playContinue(Render.getPlayer().volume, static_cast<std::uint32_t>(shown_->audioRate),
                            std::move(scrub));
    }
}

void ScenePreviewComponent::onLButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, Window::CursorShape::Arrow);
    }
    // onMouseDrag counts from this frame, not from the one shown at the moment of the drag step.
    pressFrame_ = shown_ ? shown_->view.previewFrame : 0;
}

void ScenePreviewComponent::onMouseDrag(std::int32_t dx, std::int32_t)
{
    if (!shown_ || isScenePlaying()) {
        return;
    }
    // One pixel is one frame: a press at frame 100 and a dx of 25 give 125. The sum is made in 64
    // bits and clamped before it is narrowed, so a far drag stops at either end.
    const std::int32_t frame = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{pressFrame_} + dx, 0, std::max(shown_->layers.lastFrame, 0)));
    // Movement that ends on the same frame, for example beyond the last one, requests nothing new.
    if (frame != shown_->view.previewFrame) {
        setFrame(frame, true);
    }
}

void ScenePreviewComponent::onLButtonUp(std::int32_t, std::int32_t)
{
    // A press that turned into a drag has already moved the frame and must not start or stop
    // playback as well; a plain click toggles it.
    if (mouseCursor != nullptr && mouseCursor->hasDragMoved()) {
        return;
    }
    if (isHidden()) {
        return;
    }
    Render::MoviePlayer& player = Render.getPlayer();
    if (player.isPlaying()) {
        player.stop(false);
    } else {
        player.play(kScenePlayback, false);
    }
}

void ScenePreviewComponent::onRButtonDown(std::int32_t x, std::int32_t y)
{
    // The capture can be passed on only while this panel is the pressed control.
    if (mouseCursor == nullptr || mouseCursor->getPressed() != this) {
        return;
    }
    mouseCursor->passCapture(preview_.get());
    // The preview treats the right press as its own middle press. The point is converted from
    // panel to preview coordinates: x 50 in a panel at 100 is 20 in a preview at 130.
    preview_->onMButtonDown(x + rectangle.x - preview_->fullRect.x, y + rectangle.y - preview_->fullRect.y);
}

void ScenePreviewComponent::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    if (isHidden()) {
        return;
    }
    if (Platform::Ui::isControlKeyDown()) {
        preview_->zoomByWheel(delta);
        return;
    }
    if (shown_ && !isScenePlaying()) {
        // One wheel event moves one frame, whatever the size of delta, upwards meaning back. At
        // either end setFrame clamps the result.
        setFrame(shown_->view.previewFrame + (delta > 0 ? -1 : 1), false);
    }
}

void ScenePreviewComponent::showSceneMenu()
{
    Window::PopupMenu menu;
    for (const auto& scene : edit_.project.getSceneList()) {
        const std::int32_t id = scene->id;
        // The action keeps the id, not the scene, and setScene looks it up when the item is
        // chosen. refresh must follow, because setScene alone changes neither title nor picture.
        Window::MenuItem item = menu.insertItem(scene->name, [this, id] {
            setScene(id);
            refresh();
        });
        item.setRadioCheck();
        if (scene == shown_) {
            (void)Platform::Ui::setItemChecked(item.menu, item.commandId, true);
        }
    }
    menu.show();
}

void ScenePreviewComponent::onContextMenu(std::int32_t, std::int32_t)
{
    Render::MoviePlayer& player = Render.getPlayer();
    Window::PopupMenu menu;
    insertScenePreviewToggle(menu, L"同じシーンのフレーム移動に連動", linkCursorFrame);
    insertScenePreviewToggle(menu, L"参照シーンのフレーム移動に連動", linkSceneFrame);
    insertScenePreviewToggle(menu, L"音量レベルメーターの表示(シーン再生)", player.visibleLevelMeterScene,
                             [this, &player] {
                                 System::Log::info("Component::ScenePreviewComponent::setVisibleLevelMeterScene",
                                                   "set visible level meter enable=%d",
                                                   player.visibleLevelMeterScene);
                                 // The meter takes space from the picture, so the layout has to be
                                 // renewed before the panel is painted.
                                 procMove();
                                 procPaint();
                             });
    insertScenePreviewToggle(menu, L"フレーム移動時に音声を再生(シーン再生)", player.playMoveFrameAudioScene);
    menu.insertSeparator();
    player_->insertSpeedMenu(menu);
    menu.insertSeparator();
    preview_->insertZoomMenu(menu);
    menu.insertSeparator();
    createWindowMenu(menu);
    menu.show();
}

void ScenePreviewComponent::procMove()
{
    const std::int32_t t = titleHeight_;
    const std::int32_t p = playerControlHeight_;
    const std::int32_t m = levelMeterWidth_;
    const bool meterShown = Render.getPlayer().visibleLevelMeterScene != 0;
    // onFrameShown and onAudioBlockReady test this flag before they pass on levels, so it must
    // follow the setting together with the layout.
    meter_->shown = meterShown;
    const auto place = [](Window::WindowControl& control, std::int32_t x, std::int32_t y, std::int32_t w,
                          std::int32_t h) {
        control.layoutX = x;
        control.layoutY = y;
        control.layoutWidth = w;
        control.layoutHeight = h;
    };
    if (meterShown) {
        place(*preview_, 0, t, -m, -p);
        place(*meter_, -m, t, 0, -p);
    } else {
        // Without the meter the picture extends to the right edge, over the strip the meter would
        // take.
        place(*preview_, 0, t, 0, -p);
        place(*meter_, -1, -1, -1, -1);
    }
    place(*player_, 0, -p, 0, p);
    // The layout values set above take effect in updateRect, so the host has to be current before
    // that call.
    children_.host = getHostTarget();
    children_.updateRect();
}

void ScenePreviewComponent::procPaint()
{
    Media::RenderTargetWindow* host = getHostTarget();
    if (isHidden() || host == nullptr || host->target == nullptr || rectangle.width <= 0 || rectangle.height <= 0) {
        return;
    }
    placeOn(*host);
    // The clip holds until the end of the function, so what the four controls paint stays within
    // the panel's rectangle.
    const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                         rectangle.y + rectangle.height, true);
    title_->procPaint();
    preview_->procPaint();
    meter_->procPaint();
    player_->procPaint();
}

void ScenePreviewComponent::setVisible(bool visible)
{
    // The base class comes first, since publish and refresh both act on isHidden. The list is
    // cleared here because refresh returns early for a hidden panel, which would otherwise keep
    // the linked objects alive.
    Window::WindowClientRenderTarget::setVisible(visible);
    publish();
    linked_.clear();
    refresh();
}

void ScenePreviewComponent::recreateClient(bool visible)
{
    System::Singleton<ScenePreviewComponent>::recreateInstance(visible);
}

}  // namespace Component
