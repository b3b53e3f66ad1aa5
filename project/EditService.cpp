/*
 * Runs the interactive side of the open project: transactions, the current scene, the selection,
 * and the cursor with its focus object. Methods change the current scene's view first and then
 * call the event listeners, so listeners see the new state. Input state, the player and the caches
 * are reached through project hooks, and an empty hook counts as "no" or as nothing to do. The
 * constructor makes scene 0 current, and the selection and cursor methods rely on a current scene
 * being there.
 */
#include "project/EditService.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <stdexcept>

#include "core/EventService.h"
#include "core/Singleton.h"
#include "core/StandardConversion.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace Edit {

std::atomic<std::uint64_t> editCounter{0};

namespace {

// The release codes of the window's input state: the Ctrl key's virtual key,
// and the loss of the keyboard-focus widget.
constexpr std::int32_t ControlKeyCode = 0x11;
// Virtual-key codes fit in one byte, so this value cannot be mistaken for a key.
constexpr std::int32_t FocusLossCode = 0x10000;

Event::EventService* events() { return System::Singleton<Event::EventService>::getInstance(); }

// An empty hook answers no.
bool ask(const std::function<bool()>& hook) { return hook && hook(); }

void runHook(const std::function<void()>& hook)
{
    if (hook) {
        hook();
    }
}

// A missing hook looks the same to callers as a hook that reports no waiting control.
std::optional<std::int32_t> releaseTargetCode()
{
    const auto& hook = projectHooks().releaseTargetCode;
    return hook ? hook() : std::nullopt;
}

void setReleaseTarget(void* control, std::int32_t code)
{
    if (const auto& hook = projectHooks().setReleaseTarget) {
        hook(control, code);
    }
}

void notifySelection()
{
    if (auto* service = events()) {
        service->selectionListeners.call();
    }
}

// The signed frame count a move text stands for at the scene's rate; empty
// when the text is no amount or the amount does not fit 32 bits.
std::optional<std::int64_t> parseFrameAmount(const std::wstring& text, std::int32_t videoRate,
                                             std::int32_t videoScale)
{
    // Accepts `12f` as frames and `12` or `1.5` as seconds; a sign, `.5` and `1.` are refused. At
    // 30 frames per second `1.5` gives 45.
    static const std::wregex pattern(L"^([0-9]+)([.]?[0-9]+|f)?$");
    std::wsmatch match;
    if (!std::regex_match(text, match, pattern)) {
        return std::nullopt;
    }
    try {
        if (match[2].matched && match[2].str() == L"f") {
            return System::stoi(System::wideToUtf8(match[1].str()));
        }
        const double seconds = System::stod(System::wideToUtf8(text));
        // The small addend makes up for binary rounding before the fraction is cut off: 0.29
        // seconds at rate 100 and scale 1 computes as 28.999999999999996 and would otherwise give
        // 28 frames instead of 29.
        const double frames = double(videoRate) * seconds / double(videoScale) + 0.000000001;
        // The integer part must fit, or converting it would be undefined.
        if (!std::isfinite(frames) || frames >= 2147483648.0 || frames <= -2147483649.0) {
            return std::nullopt;
        }
        return std::int64_t(std::int32_t(frames));
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace

// Counts edits as they begin, so one that ends up changing nothing is counted too.
void beginEdit()
{
    ++editCounter;
    if (const auto& stop = projectHooks().stopPlayer) {
        stop(0);
    }
}

EditService::EditService()
{
    projectHistory.limit = 100;
    backupHistory.limit = 100;
    projectHistory.load();
    backupHistory.load();
    if (auto* service = events()) {
        service->startupListeners.subscribe(this, [this] { applicationBegin(); });
        service->exitListeners.subscribe(this, [this] { applicationExit(); });
    }
    // No scene is current yet: the first transaction works on none.
    UpdateSection section = beginUpdateSection();
    // From here on `currentScene_` is set, which the selection and cursor methods dereference
    // without a check.
    setCurrentScene(0, true);
}

EditService::~EditService()
{
    // The subscribed callbacks capture `this`, so they have to go before the object does.
    if (auto* service = events()) {
        service->removeListeners(this);
    }
    projectHistory.save();
    backupHistory.save();
    stopBackupTimer();
    // The undo service holds a plain pointer to the current scene's history, which would dangle
    // once the scene is released.
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
        undo->setHistory(nullptr);
    }
}

UpdateSection EditService::beginUpdateSection()
{
    // Comes before the section is built, so the stop hook does not run inside the new transaction.
    beginEdit();
    return UpdateSection(currentScene_, lock_);
}

// Neither raises the edit counter nor stops playback, unlike its updating counterpart.
ReadSection EditService::getReadSection()
{
    return ReadSection(currentScene_, lock_);
}

void EditService::setCurrentScene(std::int32_t id, bool recordVisit)
{
    // The loader may be filling a scene render right now; wait before dropping them all.
    const auto& hooks = projectHooks();
    runHook(hooks.waitPreloadIdle);
    runHook(hooks.removeSceneCaches);
    if (recordVisit) {
        project.pushSceneHistory(id);
    }
    project.displaySceneId = id;
    currentScene_ = project.getOrCreateScene(id);
    // Undo follows the scene: each switch points the service at the new scene's own history.
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
        undo->setHistory(&currentScene_->undoHistory);
    }
}

// Returns false, without telling the listeners, when the object was already selected. Passing
// `notify` as false lets a caller select several objects and notify once.
bool EditService::selectObject(const std::shared_ptr<Object>& object, bool notify)
{
    if (object->selected) {
        return false;
    }
    currentScene_->view.selection.addObject(object, currentScene_->layers);
    if (notify) {
        notifySelection();
    }
    return true;
}

// Remembers a Ctrl-clicked object that was already selected, so that clickClearSelection can
// deselect it if no drag has started. A double click leaves the pending object unchanged.
void EditService::setPendingDeselectObject(const std::shared_ptr<Object>& object)
{
    const auto& hooks = projectHooks();
    if (object->selected && ask(hooks.isCtrlDown) && !ask(hooks.wasDoubleClick)) {
        currentScene_->view.selection.pendingObject = object;
    }
}

void EditService::clearSelection(bool notify)
{
    auto& selection = currentScene_->view.selection;
    if (selection.objects.empty()) {
        return;
    }
    selection.pendingObject.reset();
    selection.hasControlObject = false;
    selection.maxLayer = 0;
    // The flags are reset while the list still names the objects; after the clear they could no
    // longer be reached from here.
    for (const auto& object : selection.objects) {
        object->selected = false;
    }
    selection.objects.clear();
    if (notify) {
        notifySelection();
    }
}

void EditService::selectObjectByClick(void* control, const std::shared_ptr<Object>& object, bool wholeGroup)
{
    // With a whole group the release target is set even when nothing new was selected; a single
    // object that was already selected returns early.
    if (wholeGroup) {
        if (currentScene_->view.selection.addObjectWithGroup(object, currentScene_->layers)) {
            notifySelection();
        }
    } else if (!selectObject(object, true)) {
        return;
    }
    // The control hears the Ctrl release, when a Ctrl-click may end in a deselect.
    if (!releaseTargetCode()) {
        setReleaseTarget(control, ControlKeyCode);
    }
}

void EditService::clickClearSelection(void* control)
{
    auto& selection = currentScene_->view.selection;
    if (selection.objects.empty()) {
        return;
    }
    const auto& hooks = projectHooks();
    if (ask(hooks.isCtrlDown)) {
        // A drag keeps the pending object selected, since its click turned out to be the start of
        // a move.
        if (!ask(hooks.dragStarted)) {
            if (const auto pending = selection.pendingObject.lock()) {
                selection.removeObject(*pending);
            }
            notifySelection();
        }
        // With no control waiting, this one is registered for the Ctrl release and the selection
        // stays. If Ctrl is already awaited nothing more is needed; a wait for focus loss goes on
        // to the keyboard check below.
        const auto code = releaseTargetCode();
        if (!code) {
            setReleaseTarget(control, ControlKeyCode);
            return;
        }
        if (*code == ControlKeyCode) {
            return;
        }
    }
    if (!ask(hooks.hasKeyboardFocus)) {
        clearSelection(true);
        return;
    }
    // A widget still has the keyboard: the selection goes only once it lets go.
    const auto code = releaseTargetCode();
    // Three cases: nobody waits, so the control is registered for the focus loss; another code is
    // awaited, so the selection is cleared now; the focus loss is already awaited, so everything
    // stays.
    if (!code) {
        setReleaseTarget(control, FocusLossCode);
    } else if (*code != FocusLossCode) {
        clearSelection(true);
    }
}

void EditService::selectFocusObjectSection(const std::shared_ptr<Object>& object, std::int32_t sectionIndex)
{
    const auto& hooks = projectHooks();
    if (sectionIndex == -1 || !object || object != currentScene_->view.focusObject) {
        return;
    }
    if (hooks.shownSectionIndex && hooks.shownSectionIndex() == sectionIndex) {
        return;
    }
    const auto& frame = object->frame;
    std::int32_t start = frame.start;
    // Offsets count from the object's start, and section 0 has none. With start 100 and offsets 30
    // and 70, section 1 begins at 130 and section 2 at 170; an index beyond them gives the
    // object's end frame.
    if (sectionIndex > 0) {
        const auto point = std::size_t(sectionIndex - 1);
        start = point < frame.sectionOffsets.size() ? frame.start + frame.sectionOffsets[point] : frame.end;
    }
    if (hooks.showSectionAt) {
        hooks.showSectionAt(start);
    }
}

// `direction` is a factor, so -1 moves back: at 30 frames per second, `2` takes the cursor from
// frame 100 to 40. Text that is no amount leaves the cursor alone.
void EditService::moveCursorFrameByText(const std::wstring& text, std::int32_t direction)
{
    const auto& scene = *currentScene_;
    const auto amount = parseFrameAmount(text, scene.videoRate, scene.videoScale);
    if (!amount) {
        return;
    }
    // A far move stops at the bounds instead of wrapping around.
    const std::int64_t target = std::int64_t(direction) * *amount + scene.view.cursorFrame;
    setCursorFrame(std::int32_t(std::clamp<std::int64_t>(target, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max())));
}

// Null is accepted and clears the focus. Setting the same object again calls no listener.
void EditService::setFocusObject(const std::shared_ptr<Object>& object)
{
    auto& view = currentScene_->view;
    if (object == view.focusObject) {
        return;
    }
    view.focusObject = object;
    if (auto* service = events()) {
        service->focusObjectListeners.call(view.focusObject);
    }
}

void EditService::setCursorFrame(std::int32_t frame)
{
    auto& scene = *currentScene_;
    auto& view = scene.view;
    // The inner maximum keeps the upper bound from falling below 0, which std::clamp requires. The
    // listeners are called even when the frame did not change.
    view.cursorFrame = std::clamp(frame, 0, std::max(scene.layers.lastFrame, 0));
    if (auto* service = events()) {
        service->cursorFrameListeners.call(view.cursorFrame);
    }
    // Read after the listeners ran, so a focus change made by one of them counts.
    const auto focus = view.focusObject;
    if (settings.moveFrameFollowFocusObject == 0 || !focus) {
        return;
    }
    if (focus->frame.start <= view.cursorFrame && view.cursorFrame <= focus->frame.end) {
        return;
    }
    // Only the focus object's own layer is searched. In a gap between objects nothing is found and
    // the old focus stays.
    const auto found = scene.layers.getEntry(focus->layer).getObjectAt(view.cursorFrame);
    if (found && found != focus) {
        setFocusObject(found);
    }
}

bool EditService::setCursorLayer(std::int32_t layer)
{
    auto& scene = *currentScene_;
    // With no layers the bound is 0, so the clamp still has a valid range.
    const std::int32_t last = std::max(scene.layers.getLayerCount() - 1, 0);
    layer = std::clamp(layer, 0, last);
    if (layer == scene.view.cursorLayer) {
        return false;
    }
    scene.view.cursorLayer = layer;
    if (auto* service = events()) {
        service->currentLayerListeners.call(layer);
    }
    return true;
}

std::wstring EditService::getLayerName(std::int32_t index) const
{
    const auto& layer = currentScene_->layers.getEntry(index).layer;
    if (layer && !layer->name.empty()) {
        return layer->name;
    }
    // Names count from 1, so index 0 ends in "1". Widening to 64 bits first keeps the addition
    // from overflowing at the largest index.
    return Translate::TranslateService::translateName(L"Layer") + std::to_wstring(std::int64_t(index) + 1);
}

}  // namespace Edit
