/*
 * Creates timeline objects and scenes, switches display settings of the preview and timeline, and
 * empties the caches. createObject does its whole job inside one UpdateSection: it finds a free
 * frame range, creates the object, runs the caller's initialiser, then records the creation for
 * undo and moves the focus. While the initialiser runs, creatingSection points to that section, so
 * a dropped path can reach the new object's input effect without a second section being opened.
 * createSceneFromFile makes a scene that matches the media first and then goes through
 * createObject in the same way.
 */
#include "command/EditCommand.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "command/EditCommandSupport.h"
#include "core/FileName.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "dialog/ErrorBox.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/EffectService.h"
#include "plugin/CommonPluginService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "render/MediaCacheClear.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"

namespace Edit {

namespace {

const wchar_t* const NotSupportedText = L"このファイルには対応していません";

// The transaction of the createObject call running now, for its initialiser.
UpdateSection* creatingSection = nullptr;

// Frame sums are made in 64 bits and saturated here, so a position near the upper limit stays at
// the limit instead of wrapping to a negative frame.
std::int32_t clampToInt(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Hands the dropped path to the object's input effect, which loads the file.
void sendDroppedFile(UpdateSection& section, Object& object, const std::wstring& path)
{
    section.scene->layers.updateLayerObjectList();
    // Without a first effect of kind Input nothing can take the path: the call then returns
    // quietly and the object stays as it was created.
    if (object.effects.list.empty()) {
        return;
    }
    const auto& first = object.effects.list.front();
    if (first->kind != Effect::EffectKind::Input) {
        return;
    }
    Effect::EffectEvent event;
    event.kind = 2;
    event.scope = &section;
    event.object = &object;
    event.effect = first;
    // The event carries a pointer to this local string, so the pointer is valid only until
    // onEffectEvent returns.
    std::wstring text = path;
    event.argument.pointer = &text;
    first->onEffectEvent(event);
}

// The view toggles: a setting of the preview, no undo step.
void writeViewSetting(const char* place, const char* line, bool enable, const std::function<void()>& store)
{
    // The store callback runs while the section is still open and after the change flags are set,
    // so the new value and its flags belong to the same update.
    auto& edit = CommandSupport::editService(place);
    System::Log::info(place, "%s enable=%d", line, enable ? 1 : 0);
    UpdateSection section = edit.beginUpdateSection();
    section.objectChanged = true;
    section.timePanelChanged = true;
    store();
}

// Taking the member pointer as a template parameter lets one function write fields of different
// types. Without a render service nothing is stored.
template <class Member>
void writeVideoSetting(Member member, bool enable)
{
    if (auto* render = System::Singleton<Render::RenderService>::getInstance()) {
        render->getVideoWorker().*member = enable ? 1 : 0;
    }
}

}  // namespace

// Finds room for an inclusive range on a layer whose objects are sorted by frame. The start moves
// behind objects that cover it and the length is kept; the end is then cut at the next object. For
// 10–19 with objects at 5–14 and 30–40 the result is 15–24; if the second object began at 20, it
// would be 15–19.
std::pair<std::int32_t, std::int32_t> EditCommand::placeNewObject(const LayerObjectManager::LayerEntry& entry,
                                                                  std::int32_t frame, std::int32_t end)
{
    std::int64_t start = frame;
    std::int64_t last = end;
    for (std::size_t i = entry.lowerBoundByEnd(frame); i < entry.objects.size(); ++i) {
        const Object& object = *entry.objects[i];
        // Objects with a negative layer take up no room, and neither do those that end before the
        // current start.
        if (object.layer < 0 || object.frame.end < start) {
            continue;
        }
        // The start is covered, so both ends move by the same amount. In the example above, start
        // 10 and object end 14 give a shift of 5.
        if (object.frame.start <= start) {
            last += std::int64_t(object.frame.end) - start + 1;
            start = std::int64_t(object.frame.end) + 1;
            continue;
        }
        // The object starts after start, or the branch above would have taken it, so the shortened
        // range still holds at least one frame.
        if (last >= object.frame.start) {
            last = std::int64_t(object.frame.start) - 1;
        }
        break;
    }
    return {clampToInt(start), clampToInt(last)};
}

// The steps depend on each other: recordFocus runs before the focus moves, the layer must exist
// before a range is sought on it, and the undo entry is pushed after the callback has set the
// object up.
void EditCommand::createObject(const wchar_t* effectName, std::int32_t layer, std::int32_t frame,
                               const std::function<void(Object&)>& callback)
{
    static const char* place = "Edit::EditCommand::createObject";
    auto& edit = CommandSupport::editService(place);
    System::Log::infoW(place, L"create object [%s] layer=%d frame=%d", effectName, layer, frame);
    UpdateSection section = edit.beginUpdateSection();
    section.objectsChanged = true;
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.beginUndoGroup();
    recordFocus(section);
    Scene& scene = *section.scene;
    // The default length shrinks as the zoom value grows. With a zoom value of 8000 and frame 50,
    // the end is 50 + 100 = 150, which is 101 frames because both ends count.
    const std::int32_t end = clampToInt(std::int64_t(frame) + 800000 / scene.view.zoom.getValue());
    auto& entry = scene.layers.ensureLayer(layer);
    scene.layers.updateLayerObjectList();
    const auto [start, last] = placeNewObject(entry, frame, end);
    const std::size_t position = scene.layers.createObject(effectName, layer, start, last);
    // The object is taken out as a shared pointer before the callback runs. The callback may
    // update the layer lists, as sendDroppedFile does, and the index could then be stale.
    const auto object = scene.layers.findEntry(layer)->objects[position];
    if (callback) {
        // The former pointer is kept and put back on both ways out. A createObject call nested in
        // a callback therefore leaves the outer call's section in place, and an exception leaves
        // no pointer to a destroyed section.
        UpdateSection* const outer = creatingSection;
        creatingSection = &section;
        try {
            callback(*object);
        } catch (...) {
            creatingSection = outer;
            throw;
        }
        creatingSection = outer;
    }
    if (auto* undo = CommandSupport::undoService()) {
        undo->pushObjectCreate(object);
    }
    if (scene.view.focusObject != object) {
        scene.view.focusObject = object;
        section.focusChanged = true;
    }
}

// Meant to be called from a createObject callback. At any other time creatingSection is null and
// the path is ignored.
void EditCommand::loadDroppedFile(Object& object, const std::wstring& path)
{
    if (creatingSection != nullptr) {
        sendDroppedFile(*creatingSection, object, path);
    }
}

// Returns false before any scene exists if no input effect takes the file or its media data cannot
// be read, and also if createScene itself refuses. The first two cases show an error box here; the
// last does not.
bool EditCommand::createSceneFromFile(const std::wstring& path, std::int32_t afterScene)
{
    static const char* place = "Edit::EditCommand::createSceneFromFile";
    auto& edit = CommandSupport::editService(place);
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    const wchar_t* loader = effects ? effects->getInputEffectName(path) : nullptr;
    if (loader == nullptr) {
        Dialog::postError(L"%s", NotSupportedText);
        return false;
    }
    // Copied at once, so the name does not depend on the service's pointer staying valid while the
    // scene is created.
    const std::wstring effectName = loader;
    // These values remain for a file without a picture. A sound file thus gets a 32×32 scene at
    // rate 1/1, with the audio rate of the file.
    std::int32_t width = 32;
    std::int32_t height = 32;
    std::int32_t rate = 1;
    std::int32_t scale = 1;
    std::int32_t audioRate = edit.getCurrentScene()->audioRate;
    // This branch skips the media query and keeps the current scene's audio rate.
    if (System::FileName::getExtension(path) == L"svg") {
        width = 256;
        height = 256;
    } else {
        const auto& read = projectHooks().getMediaFileInfo;
        const auto info = read ? read(path) : std::nullopt;
        if (!info) {
            Dialog::postError(L"%s", NotSupportedText);
            return false;
        }
        // The two bits are tested separately: flags 3 takes picture size, frame rate and audio
        // rate from the file, while flags 2 takes the audio rate alone.
        if ((info->flags & 1) != 0) {
            width = info->width;
            height = info->height;
            rate = info->rate;
            scale = info->scale;
        }
        if ((info->flags & 2) != 0) {
            audioRate = info->audioRate;
        }
    }
    const std::wstring name = System::FileName::getBaseName(System::FileName::expandedPath(path));
    if (!edit.createScene(name, width, height, rate, scale, audioRate, std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}, afterScene)) {
        return false;
    }
    // createObject opens its own section, so this must come after createScene has finished. It
    // also sets creatingSection before it calls the lambda.
    createObject(effectName.c_str(), 0, 0, [path](Object& object) {
        if (creatingSection != nullptr) {
            sendDroppedFile(*creatingSection, object, path);
        }
    });
    return true;
}

void EditCommand::setGridXY(bool enable)
{
    writeViewSetting("Edit::EditCommand::setGridXY", "set xy grid", enable,
                     [enable] { writeVideoSetting(&Render::RenderVideoWorker::gridXY, enable); });
}

// Opens no section and sets no change flags; the hook does all the work, and without a hook only
// the log line remains.
void EditCommand::setTempoGrid(bool enable)
{
    System::Log::info("Edit::EditCommand::setTempoGrid", "set tempo grid enable=%d", enable ? 1 : 0);
    if (const auto& hook = editCommandHooks().setTimelineTempoGrid) {
        hook(enable);
    }
}

void EditCommand::setWaveform(bool enable)
{
    System::Log::info("Edit::EditCommand::setWaveform", "set waveform enable=%d", enable ? 1 : 0);
    if (const auto& hook = editCommandHooks().setTimelineWaveform) {
        hook(enable);
    }
}

// Takes no argument and flips the player's present state. Both player fields get the same new
// value before the previews are laid out again, so the layout sees the new state.
void EditCommand::setVisibleLevelMeter()
{
    auto* render = System::Singleton<Render::RenderService>::getInstance();
    if (render == nullptr) {
        return;
    }
    Render::MoviePlayer& player = render->getPlayer();
    const bool enable = player.visibleLevelMeter == 0;
    System::Log::info("Edit::EditCommand::setVisibleLevelMeter", "set visible level meter enable=%d", enable ? 1 : 0);
    player.visibleLevelMeter = enable ? 1 : 0;
    player.visibleLevelMeterScene = enable ? 1 : 0;
    if (const auto& relayout = editCommandHooks().relayoutPreviews) {
        relayout();
    }
}

void EditCommand::setCameraGrid(bool enable)
{
    writeViewSetting("Edit::EditCommand::setCameraGrid", "set camera grid", enable,
                     [enable] { writeVideoSetting(&Render::RenderVideoWorker::cameraGrid, enable); });
}

void EditCommand::setCameraFreeView(bool enable)
{
    writeViewSetting("Edit::EditCommand::setCameraFreeView", "set camera free view", enable,
                     [enable] { writeVideoSetting(&Render::RenderVideoWorker::cameraFreeView, enable); });
}

void EditCommand::setVisibleClippingObjectView(bool enable)
{
    writeViewSetting("Edit::EditCommand::setVisibleClippingObjectView", "set visible clipping object",
                     enable,
                     [enable] { writeVideoSetting(&Render::RenderVideoWorker::visibleClippingObjectValue, enable); });
}

void EditCommand::setVisibleRotateAnchor(bool enable)
{
    static const char* place = "Edit::EditCommand::setVisibleRotateAnchor";
    auto& edit = CommandSupport::editService(place);
    // This setting lives in the edit service, so it is stored even without a render service. The
    // lambda runs before writeViewSetting returns, which is why edit can be captured by reference.
    writeViewSetting(place, "set visible rotate anchor", enable,
                     [&edit, enable] { edit.settings.visibleRotateAnchor = enable ? 1 : 0; });
}

void EditCommand::clearCache()
{
    static const char* place = "Edit::EditCommand::clearCache";
    auto& edit = CommandSupport::editService(place);
    // Holds the edit lock itself while the caches empty.
    Cache::clearMediaCaches();
    // Opened after the caches are empty; opened earlier, it would already hold the edit lock when
    // clearMediaCaches takes it.
    UpdateSection section = edit.beginUpdateSection();
    section.markEffectsChanged();
    section.objectChanged = true;
    // The plugins' handlers get the section while it is still open, so what they mark as changed
    // joins this update.
    if (auto* plugins = System::Singleton<Plugin::CommonPluginService>::getInstance()) {
        plugins->callClearCacheHandlers(section);
    }
}

}  // namespace Edit
