/*
 * Runs the edit preview's player bar: time counter, seek track, eight buttons, volume and zoom.
 * User input goes out to the edit service, the player or edit commands, and the display is
 * refreshed by event listeners that read the current scene again. The frame shown is the play
 * frame during edit playback and the cursor frame otherwise. Listeners capture this object, so
 * they live exactly from the constructor to the destructor.
 */
#include "panel/preview/PlayerNavigateControl.h"

#include <algorithm>
#include <vector>

#include "command/EditCommand.h"
#include "media/RenderTargetWindow.h"
#include "panel/preview/PreviewControl.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "window/PopupMenu.h"
#include "window/widget/RepeatClickButtonControl.h"

namespace Component {

namespace {

using Platform::Draw::PointF;
using Platform::Draw::RectF;

// Icon shapes use fractions of the button's size, from 0 to 1, so they fit any bar height.
const std::array<PointF, 3> kPlayTriangle = {PointF{0.3f, 0.2f}, PointF{0.3f, 0.8f}, PointF{0.78f, 0.5f}};
const std::vector<RectF> kPauseBars = {RectF{0.28f, 0.22f, 0.43f, 0.78f}, RectF{0.57f, 0.22f, 0.72f, 0.78f}};
const std::vector<RectF> kStopSquare = {RectF{0.28f, 0.28f, 0.72f, 0.72f}};
const std::array<PointF, 3> kLeftTriangle = {PointF{0.65f, 0.25f}, PointF{0.65f, 0.75f}, PointF{0.35f, 0.5f}};
const std::array<PointF, 3> kRightTriangle = {PointF{0.35f, 0.25f}, PointF{0.35f, 0.75f}, PointF{0.65f, 0.5f}};
const std::vector<RectF> kLeftStop = {RectF{0.25f, 0.25f, 0.33f, 0.75f}};
const std::vector<RectF> kRightStop = {RectF{0.67f, 0.25f, 0.75f, 0.75f}};
const std::vector<Media::IconLine> kLeftSection = {{0.3f, 0.2f, 0.3f, 0.8f, 0.1f}, {0.3f, 0.5f, 0.45f, 0.5f, 0.1f}};
const std::vector<Media::IconLine> kRightSection = {{0.7f, 0.2f, 0.7f, 0.8f, 0.1f}, {0.55f, 0.5f, 0.7f, 0.5f, 0.1f}};
const std::vector<Media::IconLine> kRangeStart = {
    {0.35f, 0.2f, 0.35f, 0.8f, 0.1f}, {0.35f, 0.2f, 0.65f, 0.2f, 0.1f}, {0.35f, 0.8f, 0.65f, 0.8f, 0.1f}};
const std::vector<Media::IconLine> kRangeEnd = {
    {0.65f, 0.2f, 0.65f, 0.8f, 0.1f}, {0.35f, 0.2f, 0.65f, 0.2f, 0.1f}, {0.35f, 0.8f, 0.65f, 0.8f, 0.1f}};

// An icon keeps only the addresses of its shapes, and the buttons keep addresses of the icons, so
// all of them need static storage.
const Media::Icon kPlayIcon{&kPlayTriangle, nullptr, nullptr};
const Media::Icon kPauseIcon{nullptr, &kPauseBars, nullptr};
const Media::Icon kStopIcon{nullptr, &kStopSquare, nullptr};
const Media::Icon kPreviousFrameIcon{&kLeftTriangle, &kLeftStop, nullptr};
const Media::Icon kNextFrameIcon{&kRightTriangle, &kRightStop, nullptr};
const Media::Icon kPreviousSectionIcon{&kLeftTriangle, nullptr, &kLeftSection};
const Media::Icon kNextSectionIcon{&kRightTriangle, nullptr, &kRightSection};
const Media::Icon kRangeStartIcon{nullptr, nullptr, &kRangeStart};
const Media::Icon kRangeEndIcon{nullptr, nullptr, &kRangeEnd};

struct ButtonSpec {
    const wchar_t* toolTip;
    const Media::Icon* icon;
    bool repeat;
};

// Entries are in the order of the button index constants, which the constructor and updateButtons
// use to address the same slots. Only the two single-frame steps repeat while held. The first
// entry is just the idle look: showPlaying swaps its icon and tooltip.
const std::array<ButtonSpec, PlayerNavigateControl::kButtonCount> kButtons = {{
    {L"プレビュー再生", &kPlayIcon, false},
    {L"プレビュー停止", &kStopIcon, false},
    {L"前のフレームに移動", &kPreviousFrameIcon, true},
    {L"次のフレームに移動", &kNextFrameIcon, true},
    {L"前のセクションに移動", &kPreviousSectionIcon, false},
    {L"次のセクションに移動", &kNextSectionIcon, false},
    {L"範囲選択の開始フレームに設定", &kRangeStartIcon, false},
    {L"範囲選択の終了フレームに設定", &kRangeEndIcon, false},
}};

// Serves as the mode passed to play(), as the scene's playMode and as the event type, all compared
// as plain integers.
constexpr int kEditPlayback = static_cast<int>(Render::RenderTaskType::EditPlayback);

}  // namespace

// The offsets are tied to the number of buttons. Eight buttons, h - 12 wide at a pitch of h - 6,
// need 8h - 54 pixels, which is exactly the distance between 82 - 10h and 28 - 2h. At h = 36 that
// is 234, from -278 to -44. The track ends 6 pixels before the buttons and the right area starts 6
// after them. Adding a button means changing all of these. The track's position reads
// counter.fullRect, so counter must be declared before track.
PlayerNavigateControl::PlayerNavigateControl(PreviewControl* preview, Window::WindowControlList* list,
                                             std::int32_t y, std::int32_t h, Edit::EditService& edit,
                                             Render::MoviePlayer& player, std::function<bool()> isHidden)
    : WindowControlRenderTarget(list, 0, y, 0, h),
      NavigateControlBase(edit, player, &player.speed),
      preview(preview),
      isHidden(std::move(isHidden)),
      inner(this, 6, 0, -6, 0),
      counter(&inner, 0, 0, 0),
      track(&inner, counter.fullRect.width + 8, 0, 76 - 10 * h, 0),
      buttonArea(&inner, 82 - 10 * h, 6, 28 - 2 * h, -6),
      rightArea(&inner, 34 - 2 * h, 10, 0, -10),
      volume(&player, &rightArea, 0, 0, h - 20, 0),
      zoom(preview, &rightArea, h - 14, 0, h - 20, 0)
{
    acceptContextMenu = 1;
    counter.timeSource = [this] { return getTime(); };
    track.label = speedLabel(*speed);
    track.onChange = [this](Control::TrackBarControl&, std::int32_t value) { this->edit.setCursorFrame(value); };
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto x = static_cast<std::int32_t>(i) * (h - 6);
        if (kButtons[i].repeat) {
            buttons[i] = std::make_unique<Control::RepeatClickButtonControl>(&buttonArea, x, 0, h - 12, 0);
        } else {
            buttons[i] = std::make_unique<Control::IconButtonControl>(&buttonArea, x, 0, h - 12, 0);
            buttons[i]->framed = true;
        }
        buttons[i]->icon = kButtons[i].icon;
        buttons[i]->toolTipText = kButtons[i].toolTip;
    }
    // Looks the frame up at each click, so the step buttons always start from the present cursor.
    const auto cursor = [this] { return this->edit.getCurrentScene()->view.cursorFrame; };
    // Pause and stop differ only in the flag given to the player: playOrPause passes false to
    // stop(), this bar's stop button passes true.
    buttons[PlayPause]->clickCallback = [this](Control::ButtonControl&) { playOrPause(); };
    buttons[Stop]->clickCallback = [this](Control::ButtonControl&) { this->player.stop(true); };
    buttons[PreviousFrame]->clickCallback = [this, cursor](Control::ButtonControl&) {
        this->edit.setCursorFrame(cursor() - 1);
    };
    buttons[NextFrame]->clickCallback = [this, cursor](Control::ButtonControl&) {
        this->edit.setCursorFrame(cursor() + 1);
    };
    buttons[PreviousSection]->clickCallback = [](Control::ButtonControl&) {
        Edit::EditCommand::moveToPreviousSectionPoint();
    };
    buttons[NextSection]->clickCallback = [](Control::ButtonControl&) { Edit::EditCommand::moveToNextSectionPoint(); };
    buttons[RangeStart]->clickCallback = [this](Control::ButtonControl&) { setRangeStart(); };
    buttons[RangeEnd]->clickCallback = [this](Control::ButtonControl&) { setRangeEnd(); };

    Event::EventService& events = *getEventService();
    const void* owner = getEventOwner();
    events.playStateListeners.subscribe(owner, [this](int type, bool flag) {
        // Type 100 is the speed change sent by insertSpeedMenu. That menu is greyed during
        // playback, so the idle icon is the right one to show.
        if (type == 100) {
            track.label = speedLabel(*speed);
            showPlaying(false);
            procPaint();
        } else if (type == kEditPlayback) {
            showPlaying(flag);
            buttons[PlayPause]->procPaint();
        }
    });
    // The event carries a start and a count, while the track keeps a start and an end: 100 and 50
    // become 100 to 150. Unchanged values skip the repaint.
    events.viewRangeListeners.subscribe(owner, [this](int first, int count) {
        if (track.getRangeStart() != first || track.getRangeEnd() != first + count) {
            track.setMarkedRange(first, first + count);
            track.procPaint();
        }
    });
    events.selectRangeListeners.subscribe(owner, [this](int start, int end) {
        if (track.getSelectStart() != start || track.getSelectEnd() != end) {
            track.setSelectRange(start, end);
            track.procPaint();
        }
    });
    events.cursorFrameListeners.subscribe(owner, [this](int) { updatePosition(); });
    // A new focus object affects only the section buttons, so the track and counter are left
    // alone.
    events.focusObjectListeners.subscribe(owner, [this](const std::shared_ptr<Edit::Object>&) { updateButtons(); });
    events.objectChangedListeners.subscribe(owner,
                                            [this](const std::shared_ptr<Edit::Object>&) { updatePosition(); });
    events.currentSceneListeners.subscribe(owner, [this](int) { updatePosition(); });
    // Fills the controls from the scene as it is now. updatePosition returns early when the track
    // already matches, so the buttons need their own call.
    updatePosition();
    updateButtons();
}

PlayerNavigateControl::~PlayerNavigateControl()
{
    // The listeners hold this pointer and would be called on a destroyed object if they stayed
    // subscribed.
    getEventService()->removeListeners(getEventOwner());
}

// Seconds for the counter. A frame lasts videoScale / videoRate, so frame 90 at 30000/1001 is 90 *
// 1001 / 30000 = 3.003. No scene or a rate of zero or less gives 0.
double PlayerNavigateControl::getTime() const
{
    const auto& scene = edit.getCurrentScene();
    if (!scene || scene->videoRate <= 0) {
        return 0.0;
    }
    const bool playing = scene->view.playing && scene->view.playMode == kEditPlayback;
    const std::int32_t frame = playing ? scene->view.playFrame : scene->view.cursorFrame;
    // The cast comes first so that the multiplication is done in double and cannot overflow an
    // integer.
    return static_cast<double>(frame) * scene->videoScale / scene->videoRate;
}

// Brings the track, counter and buttons in line with the scene. Several events lead here, so it
// first compares everything the track shows and leaves without painting if nothing differs.
void PlayerNavigateControl::updatePosition()
{
    const auto& scene = edit.getCurrentScene();
    if (!scene) {
        return;
    }
    const Edit::SceneView& view = scene->view;
    const bool playing = view.playing && view.playMode == kEditPlayback;
    const std::int32_t c = playing ? view.playFrame : view.cursorFrame;
    // The visible range is not marked during playback; 0 to 0 makes it empty.
    const std::int32_t first = playing ? 0 : view.displayFrame;
    const std::int32_t last = playing ? 0 : view.displayFrame + view.displayFrameCount;
    const std::int32_t length = scene->layers.lastFrame;
    // The track's range runs between 0 and the length on either side of zero, hence the min and
    // max.
    if (track.getMaximum() == std::max(0, length) && track.getMinimum() == std::min(0, length) &&
        track.getValue() == c && track.getRangeStart() == first && track.getRangeEnd() == last &&
        track.getSelectStart() == view.selectedFrameStart && track.getSelectEnd() == view.selectedFrameEnd) {
        return;
    }
    track.setRange(length);
    track.setValue(c);
    track.setMarkedRange(first, std::max(last, first));
    track.setSelectRange(view.selectedFrameStart, view.selectedFrameEnd);
    // Layout follows the new values and has to be done before the paint.
    track.updateLayout();
    track.procPaint();
    counter.procPaint();
    updateButtons();
}

// Enables the two frame steps and the two section steps. It uses the cursor frame even during
// playback, since that is what the step buttons move. With a last frame of 100, the cursor at 0
// and a focus object from 20 to 50, both "previous" buttons are off and both "next" buttons are
// on.
void PlayerNavigateControl::updateButtons()
{
    const auto& scene = edit.getCurrentScene();
    if (!scene) {
        return;
    }
    const Edit::SceneView& view = scene->view;
    const std::int32_t c = view.cursorFrame;
    const std::shared_ptr<Edit::Object>& focus = view.focusObject;
    // In button order from PreviousFrame on; the loop below needs those four indices to be
    // consecutive. Without a focus object both section buttons are off.
    const bool states[] = {c != 0, c != scene->layers.lastFrame, focus && focus->frame.start < c,
                           focus && c < focus->frame.end};
    for (int i = 0; i < 4; ++i) {
        Control::IconButtonControl& button = *buttons[static_cast<std::size_t>(PreviousFrame + i)];
        const std::uint8_t enabled = states[i] ? 1 : 0;
        // Repaints just the buttons whose state flips, which matters because this runs on every
        // cursor move.
        if (button.enabled != enabled) {
            button.enabled = enabled;
            button.procPaint();
        }
    }
}

void PlayerNavigateControl::playOrPause()
{
    // The callback is optional; when it reports the preview as hidden, the click neither starts
    // nor pauses playback.
    if (isHidden && isHidden()) {
        return;
    }
    if (player.isPlaying()) {
        player.stop(false);
    } else {
        player.play(kEditPlayback, false);
    }
}

void PlayerNavigateControl::storeSelectRange(std::int32_t start, std::int32_t end)
{
    Edit::EditCommand::setSelectedFrameRange(*edit.getCurrentScene(), start, end);
}

// Starts the range at the cursor and keeps the old end if it is not before it. With a last frame
// of 100 and the cursor at 30, an end of 80 gives 30 to 80, while an end of 20 or -1 (none) gives
// 30 to 100.
void PlayerNavigateControl::setRangeStart()
{
    const auto& scene = edit.getCurrentScene();
    const std::int32_t c = scene->view.cursorFrame;
    const std::int32_t e = scene->view.selectedFrameEnd;
    const std::int32_t length = scene->layers.lastFrame;
    // Past the last frame the range is turned round so that start stays below end: cursor 120 with
    // a last frame of 100 gives 100 to 120.
    if (c > length) {
        storeSelectRange(length, c);
        return;
    }
    storeSelectRange(c, 0 <= e && c <= e ? e : length);
}

// The counterpart for the end: with the cursor at 50, a start of 10 gives 10 to 50, while a start
// of 70 or -1 falls back to 0 to 50.
void PlayerNavigateControl::setRangeEnd()
{
    const auto& scene = edit.getCurrentScene();
    const std::int32_t c = scene->view.cursorFrame;
    const std::int32_t s = scene->view.selectedFrameStart;
    storeSelectRange(0 <= s && s <= c ? s : 0, c);
}

// Changes the button's icon and tooltip without painting; callers repaint afterwards.
void PlayerNavigateControl::showPlaying(bool playing)
{
    Control::IconButtonControl& button = *buttons[PlayPause];
    button.icon = playing ? &kPauseIcon : &kPlayIcon;
    button.toolTipText = playing ? L"プレビュー一時停止" : L"プレビュー再生";
}

void PlayerNavigateControl::onContextMenu(std::int32_t, std::int32_t)
{
    // Read once, so all the playback items are greyed according to the same state.
    const bool playing = player.isPlaying();
    Window::PopupMenu menu;
    const auto grey = [](const Window::MenuItem& item, bool off) {
        if (off) {
            (void)Platform::Ui::setItemEnabled(item.menu, item.commandId, false);
        }
    };
    grey(menu.insertItem(L"再生", [this] { player.play(kEditPlayback, false); }), playing);
    grey(menu.insertItem(L"一時停止", [this] { player.stop(false); }), !playing);
    grey(menu.insertItem(L"停止", [this] { player.stop(true); }), !playing);
    menu.insertSeparator();
    grey(menu.insertItem(L"再生バッファの最大まで取得して再生", [this] { player.play(kEditPlayback, true); }),
         playing);
    menu.insertSeparator();
    menu.insertItem(L"指定時間に移動", [] { Edit::EditCommand::moveCursorToTime(); });
    const Edit::SceneView& view = edit.getCurrentScene()->view;
    // -1 for both ends means no selection, so the item is greyed unless both are 0 or more.
    grey(menu.insertItem(L"フレーム範囲選択を解除", [this] { storeSelectRange(-1, -1); }),
         !(view.selectedFrameStart >= 0 && view.selectedFrameEnd >= 0));
    menu.insertSeparator();
    // A toggle: the check mark shows the setting as the menu opens, and choosing the item flips it
    // between 0 and 1.
    const Window::MenuItem selectRange = menu.insertItem(
        L"フレーム範囲選択を再生範囲にする", [this] { player.previewSelectRange = player.previewSelectRange != 0 ? 0 : 1; });
    (void)Platform::Ui::setItemChecked(selectRange.menu, selectRange.commandId, player.previewSelectRange != 0);
    menu.show();
}

void PlayerNavigateControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    // The background covers the whole bar, so the child controls have to be painted after it.
    fillArea(brushes->background.createResource());
    counter.procPaint();
    track.procPaint();
    for (const auto& button : buttons) {
        button->procPaint();
    }
    volume.procPaint();
    zoom.procPaint();
}

// No pixel values derived from the size are stored in this class, so there is nothing to
// recompute.
void PlayerNavigateControl::procMove() {}

}  // namespace Component
