/*
 * Implements the function tables through which plug-ins read and edit the project: a full table
 * for edit sections, a reduced one for read sections, a handle table per plug-in, and a table for
 * the data a plug-in keeps in the project. The members are plain function pointers, so they find
 * the open section, the data key and the undo bookkeeping in one shared State. runFullSection
 * stops playback, opens the update section, fills that State and passes the full table to its
 * body; outside such a section the changing members do nothing. Reading members use whatever
 * section the thread holds, or take a read transaction themselves. Edit calls from other threads
 * travel as events and arrive in runSentCall.
 */
#include "plugin/CommonEditSection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_set>

#include "core/EventService.h"
#include "core/Exception.h"
#include "core/FileName.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/EffectService.h"
#include "effect/script/SceneChangeScript.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/HexText.h"
#include "media/TextDraw.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InputService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginHooks.h"
#include "project/EditLock.h"
#include "project/EditService.h"
#include "project/NameValue.h"
#include "project/Object.h"
#include "project/ObjectAliasData.h"
#include "project/ReadSection.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "render/MoviePlayer.h"

namespace Plugin {

namespace {

// Upper limit in bytes for setParamBinary. The data is stored as hex text, so a full block takes
// 8192 characters in the project.
constexpr std::size_t kBinaryLimit = 4096;

// Interface-thread state of the open full section and of the project data table.
struct State {
    // The instance constructed last; its destructor clears it. While it is null, read sections and
    // getProjectFile are refused.
    CommonEditSection* owner = nullptr;
    // Borrowed: it points at the section on runFullSection's stack and is put back when that
    // function leaves.
    Edit::UpdateSection* section = nullptr;
    // Addresses of the objects, effects and layers that already have an undo record in this
    // section. They share one set, as their addresses differ.
    std::unordered_set<const void*> touched;
    // Snapshot behind the full table's info pointer. It is taken when the section begins and does
    // not follow changes made inside it.
    EDIT_INFO info{};
    // A negative layer means that no file drop is running; the frame beside it is not tested.
    std::int32_t dropLayer = -1;
    std::int32_t dropFrame = -1;
    // Names the plug-in whose data the PROJECT_FILE members reach. The latest projectFile() call
    // decides, because one table serves all plug-ins.
    std::string dataKey;
    // Has its own buffer, so a path handed out survives later text answers and lasts until the
    // path is asked for again.
    std::u16string projectPath;
    // The thread that constructed the CommonEditSection. callEditSectionOn compares against it to
    // choose between a direct call and an event.
    std::thread::id interfaceThread;
};

State& state()
{
    // Built on first use, so no order of static initialisation between source files matters.
    static State value;
    return value;
}

// Answers of the text members, one per thread.
thread_local std::u16string textBuffer;
// Separate from textBuffer, so a UTF-8 and a UTF-16 answer can be held at the same time.
// getObjectAlias and getObjectItemValue share it, and the later call overwrites the earlier
// answer.
thread_local std::string utf8Buffer;

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

Undo::UndoService* undoService()
{
    return System::Singleton<Undo::UndoService>::getInstance();
}

// The scene a member works on: the open section's, or the current one under a read
// transaction of the member's own when the thread holds none.
template <class Work>
auto withScene(Work work) -> decltype(work(std::declval<Edit::Scene&>()))
{
    using Result = decltype(work(std::declval<Edit::Scene&>()));
    State& s = state();
    // The thread's own section count is tested too: another thread can see s.section set while it
    // holds no lock itself, and must not read the scene through it.
    if (s.section != nullptr && s.section->scene && Edit::EditLock::threadSectionCount() > 0) {
        return work(*s.section->scene);
    }
    Edit::EditService* edit = editService();
    if (edit == nullptr) {
        // Without a service or a scene the answer is a value-initialised result, such as a null
        // handle, 0 or an empty string, so work may rely on getting a scene.
        return Result{};
    }
    // Reached inside a read section: the lock is already held, so the current scene is used
    // without taking a second hold.
    if (Edit::EditLock::threadSectionCount() > 0) {
        const auto scene = edit->getCurrentScene();
        return scene ? work(*scene) : Result{};
    }
    // The transaction ends when this function returns, so work has to copy out what it reads, as
    // the name getters do with their wstring results. A returned handle serves as an identity that
    // liveObject looks up again.
    Edit::ReadSection read = edit->getReadSection();
    return read.scene ? work(*read.scene) : Result{};
}

// The live object of a handle: looked up among the scene's filed objects, so a stale
// handle is never read through.
std::shared_ptr<Edit::Object> liveObject(Edit::Scene& scene, OBJECT_HANDLE handle)
{
    if (handle == nullptr) {
        return nullptr;
    }
    // A linear walk over all layers that compares addresses. The handle itself is not
    // dereferenced, so one whose object is gone simply finds no match.
    for (const auto& entry : scene.layers.entries) {
        if (!entry) {
            continue;
        }
        for (const auto& object : entry->objects) {
            // Layer -1 marks an object that deleteObject has taken out. It may still be filed in
            // its entry until the list is rebuilt, so it has to be filtered here.
            if (object.get() == handle && object->layer != -1) {
                return object;
            }
        }
    }
    return nullptr;
}

// Members that change the project run only inside a full section.
Edit::UpdateSection* openSection()
{
    State& s = state();
    // A section without a scene counts as closed, so callers can use section->scene without
    // testing it.
    return s.section != nullptr && s.section->scene ? s.section : nullptr;
}

// The open section and the live object of the handle, or nulls.
std::pair<Edit::UpdateSection*, std::shared_ptr<Edit::Object>> sectionObject(OBJECT_HANDLE handle)
{
    Edit::UpdateSection* section = openSection();
    if (section == nullptr) {
        return {nullptr, nullptr};
    }
    auto object = liveObject(*section->scene, handle);
    // The section is dropped when the object is not found, so callers need to test the section
    // alone to know that both are there.
    return {object ? section : nullptr, object};
}

// Call this before writing to the object, so that the record is made from the state before the
// change. Two changes to one object in a section give one record, made at the first.
void touchObject(const std::shared_ptr<Edit::Object>& object)
{
    // insert() reports false in second for an address that is already in the set, which skips the
    // repeated record.
    if (state().touched.insert(object.get()).second) {
        if (auto* undo = undoService()) {
            undo->pushObjectUpdate(object);
        }
    }
}

// Sets flags and does no work itself. The notifications belong to the closing of the section, so
// many changes in one section do not each cause their own.
void markObjectChange(Edit::UpdateSection& section)
{
    section.objectChanged = true;
    section.timePanelChanged = true;
}

// The pointer lasts until the next UTF-16 answer on the same thread: getLayerName after
// getObjectName overwrites the object's name.
const char16_t* answerText(const std::wstring& text)
{
    textBuffer = Media::toUtf16(text);
    return textBuffer.c_str();
}

// The caller must hold a section or transaction on the scene. beginSection and getEditInfo both
// use this, so the two ways of asking report the same fields.
void fillInfo(EDIT_INFO& info, const Edit::Scene& scene)
{
    info.width = scene.width;
    info.height = scene.height;
    info.rate = scene.videoRate;
    info.scale = scene.videoScale;
    info.sample_rate = scene.audioRate;
    info.frame = scene.view.cursorFrame;
    info.layer = scene.view.cursorLayer;
    info.frame_max = scene.layers.lastFrame;
    info.layer_max = scene.layers.lastLayer;
    info.display_frame_start = scene.view.displayFrame;
    info.display_layer_start = scene.view.displayLayer;
    info.display_frame_num = scene.view.displayFrameCount;
    info.display_layer_num = scene.view.displayLayerCount;
    info.select_range_start = scene.view.selectedFrameStart;
    info.select_range_end = scene.view.selectedFrameEnd;
    info.grid_bpm_tempo = scene.view.tempoBpm;
    info.grid_bpm_beat = scene.view.tempoBeat;
    info.grid_bpm_offset = scene.view.tempoOffset;
    info.scene_id = scene.id;
}

// The refusal of a changing member in the read-only table.
void unavailable(const char* stub)
{
    // The temporary string lives to the end of the whole statement, so its c_str() holds during
    // the call.
    System::Log::warn((std::string("Plugin::CommonEditSection::") + stub).c_str(), "unavailable");
}

// A missing output service counts as not running, so sections stay available without it.
bool outputRunning()
{
    auto* output = System::Singleton<OutputService>::getInstance();
    return output != nullptr && output->isRunning();
}

// ---- PROJECT_FILE ----

std::unordered_map<std::string, std::string>* pluginData(bool create)
{
    Edit::EditService* edit = editService();
    if (edit == nullptr) {
        return nullptr;
    }
    auto& data = edit->project.pluginData;
    // A lookup with find() first, because operator[] would add an empty entry for a plug-in that
    // only asks for a value. That insertion happens when create is set.
    auto found = data.find(state().dataKey);
    if (found != data.end()) {
        return &found->second;
    }
    return create ? &data[state().dataKey] : nullptr;
}

// The answer points straight into the project's data, not into a copy. Setting the same key again
// or clearing the data ends its validity. A key that is not there gives null, while a stored empty
// value gives "".
const char* getParamString(const char* key)
{
    auto* map = key != nullptr ? pluginData(false) : nullptr;
    if (map == nullptr) {
        return nullptr;
    }
    auto found = map->find(key);
    return found == map->end() ? nullptr : found->second.c_str();
}

// What the project writer writes and its reader reads back the same: a value or
// key that breaks its line (or a key that would end as "=", start a comment or a
// section, or stand for the plug-in's name) would fail every later save, or come
// back as something else.
bool savesAsSet(std::string_view key, std::string_view value)
{
    const auto breaks = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
    // The last bracket test needs key and value together: key "[a" with value "b]" would form the
    // line "[a=b]", which looks like a section header, whereas "[a" with value "b" is accepted.
    return !breaks(key) && !breaks(value) && key.find('=') == std::string_view::npos && !key.starts_with(';')
           && !(key.starts_with('[') && value.ends_with(']')) && key != "plugin.name";
}

// A null value is stored as empty text and does not remove the key. The members here offer no
// removal of a single key; clearParams drops the whole set.
void setParamString(const char* key, const char* value)
{
    if (key == nullptr) {
        return;
    }
    const std::string_view text = value != nullptr ? value : "";
    if (!savesAsSet(key, text)) {
        // Key and plug-in name are escaped because a refused key may hold the very line break that
        // would split the log line.
        System::Log::warn("Plugin::CommonPlugin::setParamString", "plugin data refused. plugin=%s key=%s",
                          System::escapeControls(state().dataKey).c_str(), System::escapeControls(key).c_str());
        return;
    }
    // The value is copied into the map, so the caller's memory need not outlive the call. The map
    // itself is created at this point, after the checks, so a refused value leaves no empty entry
    // behind.
    if (auto* map = pluginData(true)) {
        (*map)[key] = text;
    }
}

// Reads back what setParamBinary stored. The caller has to know the exact size: asking for 4 bytes
// succeeds on a text of 8 digits and on no other length.
bool getParamBinary(const char* key, void* data, std::int32_t size)
{
    const char* text = getParamString(key);
    if (text == nullptr || size < 0) {
        return false;
    }
    const std::string_view value(text);
    // Widened to size_t before doubling, so a large size cannot overflow. A size of 0 matches an
    // empty value and succeeds without touching data.
    if (value.size() != 2 * std::size_t(size)) {
        return false;
    }
    auto* bytes = static_cast<std::uint8_t*>(data);
    for (std::size_t i = 0; i < std::size_t(size); ++i) {
        const int high = Effect::hexDigit(value[2 * i]);
        const int low = Effect::hexDigit(value[2 * i + 1]);
        // Bytes decoded before the bad digit have already been written, so the buffer's content
        // means nothing after a false answer.
        if (high < 0 || low < 0) {
            System::Log::warn("Plugin::CommonPlugin::getParamBinary", "invalid hex format");
            return false;
        }
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// The size error is thrown and caught inside this function so that no exception unwinds through
// the plug-in that called it. The service receives it through deferFailure instead.
void setParamBinary(const char* key, const void* data, std::int32_t size)
{
    try {
        if (size > std::int32_t(kBinaryLimit)) {
            throw System::makeException("Plugin::CommonPlugin::setParamBinary", "invalid binary size");
        }
        std::string text;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // A size of 0 or below skips the loop and stores an empty text.
        for (std::int32_t i = 0; i < size; ++i) {
            // Two digits and the terminator. The leading zero of "%02x" matters, as getParamBinary
            // expects exactly two digits per byte: 10 becomes "0a".
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
            text += pair;
        }
        // Hex digits contain nothing that savesAsSet refuses in a value, so a refusal here can
        // come from the key alone.
        setParamString(key, text.c_str());
    } catch (...) {
        CommonPluginService::deferFailure(std::current_exception());
    }
}

// Erases the plug-in's whole entry, which ends every pointer that getParamString gave out for it.
void clearParams()
{
    if (Edit::EditService* edit = editService()) {
        edit->project.pluginData.erase(state().dataKey);
    }
}

const char16_t* getProjectFilePath()
{
    Edit::EditService* edit = editService();
    // Without an edit service the answer is an empty text, not null, so a plug-in can read it
    // either way.
    state().projectPath = Media::toUtf16(edit != nullptr ? edit->project.path : std::wstring());
    return state().projectPath.c_str();
}

// ---- EDIT_SECTION ----

OBJECT_HANDLE findObject(std::int32_t layer, std::int32_t frame)
{
    return withScene([&](Edit::Scene& scene) -> OBJECT_HANDLE {
        // The bounds are tested before getEntry. A layer that does not exist holds no object, so
        // the answer is null.
        if (layer < 0 || layer >= scene.layers.getLayerCount()) {
            return nullptr;
        }
        const auto& entry = scene.layers.getEntry(layer);
        // Finds the first object that ends at or after the frame. With objects 10..19 and 30..39,
        // frame 15 gives the first and frame 25 gives the second, so the result may start later
        // than the frame asked for.
        const std::size_t index = entry.lowerBoundByEnd(frame);
        return index < entry.objects.size() ? entry.objects[index].get() : nullptr;
    });
}

std::int32_t countObjectEffect(OBJECT_HANDLE handle, const char16_t* effect)
{
    const std::wstring name = utf16ToWide(effect);
    return withScene([&](Edit::Scene& scene) -> std::int32_t {
        const auto object = liveObject(scene, handle);
        if (!object) {
            return 0;
        }
        // Compares the whole name. The ":N" suffix that the item members accept is not split off
        // here, so it would be taken as part of the name.
        return std::int32_t(std::count_if(object->effects.list.begin(), object->effects.list.end(),
                                          [&](const auto& e) { return e && name == e->name; }));
    });
}

OBJECT_LAYER_FRAME getObjectLayerFrame(OBJECT_HANDLE handle)
{
    const OBJECT_LAYER_FRAME found = withScene([&](Edit::Scene& scene) -> OBJECT_LAYER_FRAME {
        const auto object = liveObject(scene, handle);
        if (!object) {
            return {-1, -1, 0};
        }
        return {object->layer, object->frame.start, object->frame.end};
    });
    // Layer -1 can stand for failure because liveObject does not return objects with that layer.
    if (found.layer == -1) {
        System::Log::warn("Plugin::CommonEditSection::get_object_layer_frame", "invalid object handle");
    }
    return found;
}

// The order matters: the undo record and the lookup of the layer entry both come before the layer
// is set to -1, since the entry is found through object->layer. The local shared pointer keeps the
// object alive to the end.
void deleteObject(OBJECT_HANDLE handle)
{
    const auto [section, object] = sectionObject(handle);
    if (section == nullptr) {
        return;
    }
    markObjectChange(*section);
    section->objectsChanged = true;
    if (auto* undo = undoService()) {
        undo->pushObjectDelete(object);
    }
    if (auto* entry = section->scene->layers.findEntry(object->layer)) {
        entry->removeDirty = true;
        // A control object acts on a range of layers, so its removal makes the ranges stale. A
        // flag that an earlier change has set is kept.
        entry->rangesDirty = entry->rangesDirty || object->effects.controlObject;
    }
    // From here on liveObject no longer finds the handle. The rebuild on the next line then works
    // from the dirty flags set above.
    object->layer = -1;
    section->scene->layers.updateLayerObjectList();
}

OBJECT_HANDLE getFocusObject()
{
    return withScene([](Edit::Scene& scene) -> OBJECT_HANDLE { return scene.view.focusObject.get(); });
}

void setFocusObject(OBJECT_HANDLE handle)
{
    const auto [section, object] = sectionObject(handle);
    // Setting the same focus again raises no flag. A null or stale handle yields no section, so it
    // leaves the focus as it is and cannot be used to clear it.
    if (section != nullptr && section->scene->view.focusObject != object) {
        section->scene->view.focusObject = object;
        section->focusChanged = true;
    }
}

PROJECT_FILE* getProjectFile(EDIT_HANDLE* handle)
{
    if (handle == nullptr || state().owner == nullptr) {
        return nullptr;
    }
    // The plug-in holds the address of the table inside a Handle. The cast back is valid only
    // while the table is the first member of that struct.
    const auto* owned = reinterpret_cast<const CommonEditSection::Handle*>(handle);
    if (owned->plugin == nullptr) {
        return nullptr;
    }
    // Uses the same key as callProjectHandler, the base name in UTF-8, so both ways lead to the
    // same data.
    return state().owner->projectFile(System::wideToUtf8(owned->plugin->baseName));
}

OBJECT_HANDLE getSelectedObject(std::int32_t index)
{
    return withScene([&](Edit::Scene& scene) -> OBJECT_HANDLE {
        const auto& objects = scene.view.selection.objects;
        // An index outside 0 to size - 1 gives null, so a plug-in may also walk upwards until it
        // gets null.
        return index >= 0 && std::size_t(index) < objects.size() ? objects[std::size_t(index)].get() : nullptr;
    });
}

std::int32_t getSelectedObjectNum()
{
    return withScene([](Edit::Scene& scene) { return std::int32_t(scene.view.selection.objects.size()); });
}

// The timeline's layer and frame at a point of its window, each at least 0; true inside
// its object view.
bool timelineLayerFrame(const std::optional<std::pair<std::int32_t, std::int32_t>>& screen, std::int32_t* layer,
                        std::int32_t* frame)
{
    const auto& hook = pluginHooks().getTimelinePoint;
    const std::optional<TimelinePoint> point = hook ? hook(screen) : std::nullopt;
    // Layer height and zoom are divisors below, so values under 1 are refused. The output
    // arguments are left unwritten in this case.
    if (!point || point->layerHeight < 1 || point->zoom < 1) {
        return false;
    }
    // With y 130, top 30, a layer height of 20 and first layer 2, the result is (130 - 30) / 20 +
    // 2 = 7.
    const std::int64_t l = (std::int64_t(point->y) - point->top) / point->layerHeight + point->firstLayer;
    // The zoom is the number of pixels for 10000 frames: 50 pixels from the left edge at zoom 5000
    // are 50 * 10000 / 5000 = 100 frames. The product is formed in 64 bits because 32 would
    // overflow beyond about 214748 pixels.
    const std::int64_t f = (std::int64_t(point->x) - point->left) * 10000 / point->zoom + point->firstFrame;
    if (layer != nullptr) {
        *layer = std::int32_t(std::clamp<std::int64_t>(l, 0, std::numeric_limits<std::int32_t>::max()));
    }
    if (frame != nullptr) {
        *frame = std::int32_t(std::clamp<std::int64_t>(f, 0, std::numeric_limits<std::int32_t>::max()));
    }
    // Layer and frame have been written even when this is false, so a point outside the view still
    // gives clamped values.
    return point->inside;
}

// The drop position while a file-drop handler runs, else the last pointer position
// the timeline received.
bool getMouseLayerFrame(std::int32_t* layer, std::int32_t* frame)
{
    const State& s = state();
    // With no drop running, an empty point asks the hook for the last pointer position instead of
    // a given one.
    if (s.dropLayer < 0) {
        return timelineLayerFrame(std::nullopt, layer, frame);
    }
    if (layer != nullptr) {
        *layer = s.dropLayer;
    }
    if (frame != nullptr) {
        *frame = s.dropFrame;
    }
    return true;
}

// The default range: from the frame for 800000 / zoom frames, clipped before the next
// object and moved behind one that covers the start.
std::pair<std::int32_t, std::int32_t> defaultRange(const Edit::Scene& scene, std::int32_t layer, std::int32_t frame)
{
    std::int64_t start = frame;
    // At zoom 10000 a start of 100 gives an end of 100 + 80 = 180. The lower bound of 1 keeps a
    // zero zoom from dividing by zero, and 64 bits leave room for the shifts below.
    std::int64_t end = std::int64_t(frame) + 800000 / std::max(1, scene.view.zoom.getValue());
    const auto& entry = scene.layers.getEntry(layer);
    for (std::size_t i = entry.lowerBoundByEnd(frame); i < entry.objects.size(); ++i) {
        const auto& object = *entry.objects[i];
        // The first object behind the start limits the range: if it starts at 150, the end becomes
        // 149. Objects are in frame order, so later ones need no look.
        if (object.frame.start > start) {
            end = std::min<std::int64_t>(end, object.frame.start - 1);
            break;
        }
        // The object covers the start, so the whole range moves to the frame after it. For an
        // object 90..119 and a range 100..180 the shift is 20, giving 120..200. The loop goes on,
        // as the next object may cover the new start.
        const std::int64_t shift = std::int64_t(object.frame.end) + 1 - start;
        start += shift;
        end += shift;
    }
    const auto clamp = [](std::int64_t v) {
        return std::int32_t(std::clamp<std::int64_t>(v, 0, Edit::LayerObjectManager::MaxFrame));
    };
    return {clamp(start), clamp(end)};
}

// Creation shared by the members that place one new object on a layer.
std::shared_ptr<Edit::Object> placeObject(Edit::UpdateSection& section, const char* place, const std::wstring& name,
                                          std::int32_t layer, std::int32_t frame, std::int32_t length)
{
    markObjectChange(section);
    section.objectsChanged = true;
    Edit::Scene& scene = *section.scene;
    // Brings the lists up to date first, so that an object deleted earlier in the section does not
    // count as an overlap.
    scene.layers.updateLayerObjectList();
    std::int32_t start = frame;
    // The end is inclusive: frame 10 with length 5 covers 10..14. It is kept in 64 bits so that a
    // huge length reaches the range check instead of wrapping.
    std::int64_t end = std::int64_t(frame) + length - 1;
    if (length < 1) {
        std::tie(start, end) = defaultRange(scene, layer, frame);
    }
    // A layer beyond the count has no objects yet, so there is nothing to overlap. It is created
    // further down.
    if (layer >= 0 && layer < scene.layers.getLayerCount()) {
        const auto& entry = scene.layers.getEntry(layer);
        const std::size_t next = entry.lowerBoundByEnd(start);
        // Checking one object is enough: those before it end before the start, and those after it
        // begin later still. For a new range 10..14, a neighbour starting at 14 overlaps and one
        // starting at 15 does not.
        if (next < entry.objects.size() && entry.objects[next]->frame.start <= end) {
            throw System::makeException(place, "object overlap");
        }
    }
    // Comes before ensureLayer, so a refused range adds no layer to the scene.
    if (end > Edit::LayerObjectManager::MaxFrame || end < start) {
        throw System::makeException(place, "invalid frame range");
    }
    scene.layers.ensureLayer(layer);
    const std::size_t position = scene.layers.createObject(name, layer, start, std::int32_t(end));
    // The entry is looked up again by layer, since ensureLayer may have just added it.
    // createObject gives the position inside that entry.
    const auto object = scene.layers.findEntry(layer)->objects[position];
    if (auto* undo = undoService()) {
        undo->pushObjectCreate(object);
    }
    // Counts the new object as recorded: undoing its creation removes it whole, so later changes
    // to it in this section need no update record.
    state().touched.insert(object.get());
    scene.layers.updateLayerObjectList();
    return object;
}

// The creating members' frame: only inside a full section; an error is logged and answers null.
template <class Place>
OBJECT_HANDLE createLogged(const char* place, const char* failure, Place create)
{
    Edit::UpdateSection* section = openSection();
    if (section == nullptr) {
        return nullptr;
    }
    try {
        // The raw pointer stays usable as a handle because the scene holds the object after this
        // temporary shared pointer is gone. A creator may also return null to refuse without a log
        // line.
        return create(*section, place).get();
    } catch (const std::exception& e) {
        System::Log::warn(place, "%s (%s)", failure, e.what());
        return nullptr;
    }
}

OBJECT_HANDLE createObject(const char16_t* effect, std::int32_t layer, std::int32_t frame, std::int32_t length)
{
    return createLogged("Plugin::CommonEditSection::create_object", "create object failed",
                        [&](Edit::UpdateSection& section, const char* place) {
                            return placeObject(section, place, utf16ToWide(effect), layer, frame, length);
                        });
}

// Limits instead of casting, so that a sum beyond 32 bits ends at the nearest bound and does not
// turn into a number of the opposite sign.
std::int32_t clampToInt32(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// One object of an "Object" section, or a group of numbered objects moved later until it fits.
std::shared_ptr<Edit::Object> placeAlias(Edit::UpdateSection& section, const char* place, const char* alias,
                                         std::int32_t layer, std::int32_t frame, std::int32_t length)
{
    // The exception ends in createLogged, which logs it and answers null to the plug-in.
    if (alias == nullptr) {
        throw System::makeException(place, "no alias text.");
    }
    markObjectChange(section);
    section.objectsChanged = true;
    Edit::Scene& scene = *section.scene;
    scene.layers.updateLayerObjectList();
    System::IniFile file;
    file.loadMemory(alias);
    // This section name decides between the two forms. getObjectAlias writes the single form, so
    // its text comes back through this branch.
    if (file.hasSection("Object")) {
        // A length of 10 at frame 5 gives the end 14. Without a length the end is the zoom-based
        // default, and the last argument of the loader tells it that no length was asked for.
        const std::int64_t end = length >= 1 ? std::int64_t(frame) + length - 1
                                             : std::int64_t(frame) + 800000 / std::max(1, scene.view.zoom.getValue());
        const auto object = scene.layers.loadObjectAliasFile(file, layer, frame, clampToInt32(end), length < 1);
        if (auto* undo = undoService()) {
            undo->pushObjectCreate(object);
        }
        // As in placeObject, the creation record covers later changes to this object in the same
        // section.
        state().touched.insert(object.get());
        scene.layers.updateLayerObjectList();
        return object;
    }
    const auto buffer = Edit::LayerObjectManager::loadObjectAliasFileToObjectList(file);
    if (buffer->objects.empty()) {
        throw System::makeException(place, "no object section.");
    }
    // The offsets below need the group's lowest layer and first frame, so the range has to be
    // calculated first.
    buffer->range.calculate(buffer->objects);
    // Moves the group so that its lowest layer lands on the requested one: for layer 3 and a group
    // that begins on layer 1 the offset is 2. The frame offset works alike: frame 100 and a group
    // start of 40 give 60.
    const std::int32_t layerOffset = clampToInt32(std::int64_t(layer) - buffer->range.minLayer);
    const std::int32_t asked = clampToInt32(std::int64_t(frame) - buffer->range.startFrame);
    // canPasteAt receives this variable and moves it on each refusal, which is why the loop has no
    // body. The asked value is kept apart to show afterwards whether the group had to move.
    std::int32_t frameOffset = asked;
    // Every refusal moves the offset past an object, so the search ends.
    while (!buffer->canPasteAt(scene.layers, layerOffset, frameOffset)) {
    }
    // A group of a given length goes only where it was asked for.
    if (length >= 1 && frameOffset != asked) {
        // This refusal comes back as a null handle without a log line, as nothing is thrown.
        return nullptr;
    }
    // The group is answered by a single handle, the one that pasteInto returns; the other objects
    // have to be found through the scene.
    const auto first = buffer->pasteInto(section, layerOffset, frameOffset, false);
    scene.layers.updateLayerObjectList();
    return first;
}

OBJECT_HANDLE createObjectFromAlias(const char* alias, std::int32_t layer, std::int32_t frame, std::int32_t length)
{
    return createLogged("Plugin::CommonEditSection::create_object_from_alias", "create object alias failed",
                        [&](Edit::UpdateSection& section, const char* place) {
                            return placeAlias(section, place, alias, layer, frame, length);
                        });
}

// Writes into the thread's own text: several threads may ask at once.
const char* getObjectAlias(OBJECT_HANDLE handle)
{
    // Errors end here as null, so that no exception passes into the calling plug-in.
    try {
        std::string text;
        const bool written = withScene([&](Edit::Scene& scene) {
            const auto object = liveObject(scene, handle);
            if (!object) {
                return false;
            }
            System::IniFile::Save writer(text);
            // Writes the one-object form that placeAlias recognises by its "Object" section, so
            // the text can be passed to create_object_from_alias.
            writer.writeSection("Object");
            object->saveFrame(writer);
            object->saveFlags(writer);
            object->saveEffects(writer, "Object");
            writer.finish();
            return true;
        });
        if (!written) {
            return nullptr;
        }
        // The shared buffer is replaced after everything has succeeded, so a failed call leaves
        // the thread's earlier answer intact.
        utf8Buffer = std::move(text);
        return utf8Buffer.c_str();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// "name:N" names the N-th match; a suffix that is no number stays part of the name.
std::pair<std::wstring, std::int32_t> effectNameIndex(const char16_t* effect)
{
    std::wstring name = utf16ToWide(effect);
    // Searches from the back, so a name may contain colons itself: "a:b:2" splits into "a:b" and
    // 2.
    const std::size_t colon = name.rfind(L':');
    if (colon == std::wstring::npos) {
        return {name, 0};
    }
    const std::wstring suffix = name.substr(colon + 1);
    std::int64_t index = 0;
    bool valid = !suffix.empty();
    for (std::size_t i = 0; i < suffix.size() && valid; ++i) {
        const wchar_t c = suffix[i];
        // A minus sign counts only in front and with something behind it; "-" alone goes on to the
        // digit test and fails, which keeps the suffix in the name.
        if (c == L'-' && i == 0 && suffix.size() > 1) {
            continue;
        }
        valid = c >= L'0' && c <= L'9';
        index = index * 10 + (c - L'0');
        // Tested after each digit, so the loop stops at the first value above the 32-bit maximum,
        // long before the 64-bit number could overflow.
        valid = valid && index <= std::numeric_limits<std::int32_t>::max();
    }
    if (!valid) {
        return {name, 0};
    }
    name.resize(colon);
    // A negative index is accepted as a number, but findItem counts down from it and so does not
    // arrive at 0: "Blur:-1" finds nothing.
    return {name, std::int32_t(suffix[0] == L'-' ? -index : index)};
}

// The item is a raw pointer into the effect's list, so the effect's shared pointer is carried with
// it. A null item means that nothing was found.
struct FoundItem {
    std::shared_ptr<Effect::EffectBase> effect;
    Effect::EffectItem* item = nullptr;
};

// The index-th item of that name among the object's effects of that name; items
// without a row (type codes from 199) are not counted.
FoundItem findItem(const Edit::Object& object, const char16_t* effect, const char16_t* item)
{
    const auto [effectName, index] = effectNameIndex(effect);
    const std::wstring itemName = utf16ToWide(item);
    // The count starts at 0 and runs on across effects of the same name. For "Blur:1" with two
    // such effects that each have the item once, the first match lowers n from 1 to 0 and the
    // second is returned.
    std::int32_t n = index;
    for (const auto& candidate : object.effects.list) {
        // Effects of other names do not use up the count, so the index is not the effect's
        // position in the object.
        if (!candidate || effectName != candidate->name) {
            continue;
        }
        for (Effect::EffectItem* entry : candidate->items) {
            if (entry->typeCode > 198 || entry->name != itemName) {
                continue;
            }
            if (n-- == 0) {
                return {candidate, entry};
            }
        }
    }
    return {};
}

const char* getObjectItemValue(OBJECT_HANDLE handle, const char16_t* effect, const char16_t* item)
{
    try {
        // The optional keeps two cases apart: an item whose text is empty answers "", while a
        // missing object, effect or item answers null.
        std::optional<std::string> value = withScene([&](Edit::Scene& scene) -> std::optional<std::string> {
            const auto object = liveObject(scene, handle);
            const FoundItem found = object ? findItem(*object, effect, item) : FoundItem{};
            if (found.item == nullptr) {
                return std::nullopt;
            }
            // The text is made while the scene is still held; the move into the thread's buffer
            // follows outside.
            return found.item->toString();
        });
        if (!value) {
            return nullptr;
        }
        utf8Buffer = std::move(*value);
        return utf8Buffer.c_str();
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool holdsNonFiniteNumber(const Effect::EffectItem& item, const std::string& text)
{
    // Relies on the number types having consecutive codes. A new type placed between these two
    // bounds would be checked as a number as well.
    if (item.typeCode >= Effect::EffectItemType::Number && item.typeCode <= Effect::EffectItemType::SpeedNumber) {
        return Effect::EffectItemNumber::holdsNonFiniteNumber(text);
    }
    if (item.typeCode == Effect::EffectItemType::CheckSection) {
        // One number per section, each read as on when not zero.
        const std::vector<std::string> fields = System::split(text, ',');
        return std::any_of(fields.begin(), fields.end(), &Effect::EffectItemNumber::isNonFiniteNumber);
    }
    // For the remaining types "nan" is text like any other and is accepted.
    return false;
}

// The checks come first, so a bad handle, an unknown item or a refused number leaves no flag and
// no undo record. Then the effect is recorded, the value written and the effect told, in that
// order.
bool setObjectItemValue(OBJECT_HANDLE handle, const char16_t* effect, const char16_t* item, const char* value)
{
    static constexpr const char* kPlace = "Plugin::CommonEditSection::set_object_item_value";
    const auto [section, object] = sectionObject(handle);
    if (section == nullptr) {
        return false;
    }
    const FoundItem found = findItem(*object, effect, item);
    if (found.item == nullptr) {
        return false;
    }
    // A "nan" or "inf" would be stored as some other number, or none.
    const std::string text = value != nullptr ? value : "";
    if (holdsNonFiniteNumber(*found.item, text)) {
        System::Log::warn(kPlace, "non-finite number refused. value=%s", System::escapeControls(text).c_str());
        return false;
    }
    markObjectChange(*section);
    // Panel flags are raised only for the focused object; changes to other objects need no refresh
    // of the panels that show it.
    if (section->scene->view.focusObject == object) {
        section->sectionsChanged = true;
        // The property panel shows the focused object: its rows read the new value.
        section->itemValuesChanged = true;
        section->colorPanelChanged = true;
        section->textPanelChanged = true;
    }
    // The effect is recorded under its own address and not through touchObject, so it gets a
    // record even when the object already has one in this section.
    if (state().touched.insert(found.effect.get()).second) {
        if (auto* undo = undoService()) {
            undo->pushEffectUpdate(found.effect);
        }
    }
    try {
        // A text that the item cannot read raises an exception, which is logged and answered with
        // false; the effect is then not notified.
        found.item->fromString(text);
    } catch (const std::exception& e) {
        System::Log::warn(kPlace, "%s", e.what());
        return false;
    }
    if (found.item->notifyChange) {
        Effect::EffectEvent event;
        event.kind = 7;
        // The event carries the open section, so the handler can work inside it and need not open
        // another.
        event.scope = section;
        event.object = object.get();
        event.effect = found.effect;
        event.argument.pointer = found.item;
        try {
            found.effect->onEffectEvent(event);
        } catch (const std::exception& e) {
            // An error in the handler is only logged: the value has been written by now, so the
            // call goes on and still answers true.
            System::Log::warn(kPlace, "%s", e.what());
        }
    }
    // This value decides which layers the object acts on, so the ranges kept for its layer are
    // stale and are marked before the lists are rebuilt.
    if (found.item->typeCode == Effect::EffectItemType::LayerRange) {
        if (auto* entry = section->scene->layers.findEntry(object->layer)) {
            entry->rangesDirty = true;
        }
        section->objectsChanged = true;
        section->scene->layers.updateLayerObjectList();
    }
    return true;
}

bool moveObject(OBJECT_HANDLE handle, std::int32_t layer, std::int32_t frame)
{
    // The upper limit matters because a target layer that does not exist yet is accepted further
    // down.
    if (layer < 0 || frame < 0 || layer > Edit::LayerObjectManager::MaxLayerIndex) {
        return false;
    }
    const auto [section, object] = sectionObject(handle);
    if (section == nullptr) {
        return false;
    }
    auto& layers = section->scene->layers;
    // Makes sure that the layer's list finds this very object at its start frame. If list and
    // object disagree, the move is refused before anything changes.
    if (layers.getEntry(object->layer).getObjectAt(object->frame.start) != object) {
        return false;
    }
    // Keeps the length: an object 10..19 moved to frame 50 ends at 19 + (50 - 10) = 59.
    const std::int64_t end = std::int64_t(object->frame.end) + (std::int64_t(frame) - object->frame.start);
    if (end > Edit::LayerObjectManager::MaxFrame) {
        return false;
    }
    // A layer beyond the count is empty, so the overlap check is left out for it.
    if (layer < layers.getLayerCount()) {
        const auto& entry = layers.getEntry(layer);
        for (std::size_t i = entry.lowerBoundByEnd(frame); i < entry.objects.size(); ++i) {
            const auto& other = entry.objects[i];
            if (other->frame.start > end) {
                break;
            }
            // The object does not block itself, so it can move by less than its own length: 10..19
            // to frame 15 meets just itself in 15..24. Another object in that range refuses the
            // move.
            if (other != object) {
                return false;
            }
        }
    }
    markObjectChange(*section);
    section->effectsChanged = true;
    // Recorded after the last check and before layer and frames change, so a refused move leaves
    // no trace in the undo history.
    touchObject(object);
    if (layer != object->layer) {
        layers.setObjectLayer(object, layer);
    }
    // Comes after the change of layer, so the object is already filed where its frames are
    // updated. The rebuild that follows puts the lists in line with both changes.
    layers.updateObjectFrameSection(*object, frame, std::int32_t(end));
    layers.updateLayerObjectList();
    return true;
}

bool isSupportMediaFile(const char16_t* file, bool strict)
{
    if (file == nullptr) {
        return false;
    }
    const std::wstring path = utf16ToWide(file);
    // The strict check is the lookup that createObjectFromMediaFile uses, so true means that an
    // effect for the file is found there. The loose check looks at the extension and does not open
    // the file.
    if (strict) {
        auto* effects = System::Singleton<Effect::EffectService>::getInstance();
        return effects != nullptr && effects->getInputEffectName(path) != nullptr;
    }
    auto* input = System::Singleton<InputService>::getInstance();
    const std::wstring extension = System::FileName::getExtension(path);
    return input != nullptr && (input->hasExtension(extension, InputService::Video)
                                || input->hasExtension(extension, InputService::Audio));
}

bool getMediaInfo(const char16_t* file, MEDIA_INFO* info, std::int32_t size)
{
    auto* input = System::Singleton<InputService>::getInstance();
    if (file == nullptr || info == nullptr || size <= 0 || input == nullptr) {
        return false;
    }
    const auto opened = input->getInputFileAnyType(utf16ToWide(file));
    if (!opened) {
        return false;
    }
    // Starts at zero, so a file without video reports no size and no video tracks, and one without
    // sound no audio tracks.
    MEDIA_INFO filled{};
    if ((opened->flags & InputFile::HasVideo) != 0) {
        // A file that has video but reports no track count is given as one track, so 0 reliably
        // means that there is none. Audio is treated alike.
        filled.video_track_num = std::max(1, opened->videoTrackCount);
        filled.width = opened->width;
        filled.height = opened->height;
        // A single frame has no duration, so still pictures keep a total time of 0. The rate is a
        // divisor and must be above 0.
        if (opened->frameCount >= 2 && opened->rate > 0) {
            // The result is in seconds: 300 frames at rate 30000 and scale 1001 last 300 * 1001 /
            // 30000 = 10.01. The first factor is a double, so nothing is cut off.
            filled.total_time = double(opened->frameCount) * opened->scale / opened->rate;
        }
    }
    if ((opened->flags & InputFile::HasAudio) != 0) {
        filled.audio_track_num = std::max(1, opened->audioTrackCount);
        if (opened->sampleRate > 0) {
            // The longer stream wins: 528000 samples at 48000 are 11 seconds and replace 10.01
            // seconds of video.
            filled.total_time = std::max(filled.total_time, double(opened->audioSampleCount) / opened->sampleRate);
        }
    }
    // Copies no more than the size the caller states, so a plug-in built with a shorter struct
    // gets the leading fields and no write beyond its memory.
    std::memcpy(info, &filled, std::min<std::size_t>(std::size_t(size), sizeof filled));
    return true;
}

OBJECT_HANDLE createObjectFromMediaFile(const char16_t* file, std::int32_t layer, std::int32_t frame,
                                       std::int32_t length)
{
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    if (file == nullptr || effects == nullptr) {
        return nullptr;
    }
    const std::wstring path = utf16ToWide(file);
    return createLogged(
        "Plugin::CommonEditSection::create_object_from_media_file", "create media file object failed",
        [&](Edit::UpdateSection& section, const char* place) -> std::shared_ptr<Edit::Object> {
            // Looked up inside createLogged, so nothing is searched when no full section is open.
            // An unsupported file gives a null handle without a log line.
            const wchar_t* effect = effects->getInputEffectName(path);
            if (effect == nullptr) {
                return nullptr;
            }
            const auto object = placeObject(section, place, effect, layer, frame, length);
            using namespace Effect::EffectItemType;
            for (Effect::EffectItem* item : object->effects.list.front()->items) {
                // Only the first item that takes a file gets the path; the loop stops there, and
                // further file items of the effect keep their defaults.
                if (item->typeCode == File || item->typeCode == FigureSelect || item->typeCode == MaskSelect
                    || item->typeCode == MediaFile) {
                    item->setFilePath(path);
                    break;
                }
            }
            return object;
        });
}

bool posToLayerFrame(std::int32_t x, std::int32_t y, std::int32_t* layer, std::int32_t* frame)
{
    // Takes the same way as the pointer position, with the given point in its place, so the
    // scaling, the clamping and the meaning of false are the same.
    return timelineLayerFrame(std::pair{x, y}, layer, frame);
}

void setCursorLayerFrame(std::int32_t layer, std::int32_t frame)
{
    Edit::UpdateSection* section = openSection();
    if (section == nullptr) {
        return;
    }
    Edit::Scene& scene = *section->scene;
    // std::clamp requires that its upper bound is not below the lower one. The inner max keeps it
    // at 0 when the scene has no layer, where the count minus 1 would be -1.
    scene.view.cursorLayer = std::clamp(layer, 0, std::max(0, scene.layers.getLayerCount() - 1));
    scene.view.cursorFrame = std::clamp(frame, 0, std::max(0, scene.layers.lastFrame));
    section->cursorLayerChanged = true;
    section->cursorFrameChanged = true;
}

void setDisplayLayerFrame(std::int32_t layer, std::int32_t frame)
{
    if (openSection() != nullptr) {
        // Scrolling belongs to the window and goes through a hook; without the hook the call does
        // nothing. The values are passed on unchanged.
        if (const auto& scroll = pluginHooks().setTimelineScroll) {
            scroll(layer, frame);
        }
    }
}

void setSelectRange(std::int32_t start, std::int32_t end)
{
    if (openSection() != nullptr) {
        // As with scrolling, the selection is handed to a hook and no flag of the section is
        // raised here.
        if (const auto& select = pluginHooks().setSelectFrameRange) {
            select(start, end);
        }
    }
}

void setGridBpm(float tempo, std::int32_t beat, float offset)
{
    Edit::UpdateSection* section = openSection();
    if (section == nullptr) {
        return;
    }
    section->scene->view.tempoBpm = tempo;
    section->scene->view.tempoBeat = beat;
    section->scene->view.tempoOffset = offset;
    // New scenes start from the same grid.
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        settings->tempoBeatPerMinute = tempo;
        settings->tempoBeatTime = beat;
        settings->tempoOffsetTime = offset;
    }
    section->sceneChanged = true;
    // The id goes with the flag and tells which scene changed. markScene sets the same pair for
    // the other scene members.
    section->sceneId = section->scene->id;
}

const char16_t* getObjectName(OBJECT_HANDLE handle)
{
    const std::wstring name =
        withScene([&](Edit::Scene& scene) -> std::wstring {
            const auto object = liveObject(scene, handle);
            return object ? object->name : std::wstring();
        });
    // The name was copied inside the transaction and is converted after it. An unnamed object and
    // an unknown handle both give null.
    return name.empty() ? nullptr : answerText(name);
}

// A name the project file cannot hold would fail every later save; it is refused
// with a log line and changes nothing, as plug-in project data is.
std::optional<std::wstring> savableName(const char16_t* name, const char* place)
{
    // The result is optional because an empty string is a value of its own: callers test for a
    // refusal and not for an empty name.
    std::wstring text = utf16ToWide(name);
    if (!Edit::isSavableName(text)) {
        // Logs the full length but at most 64 characters of the name, escaped, so that an overlong
        // or broken name cannot flood or split the log.
        System::Log::warnW(place, L"name refused. length=%d name=%s", static_cast<int>(text.size()),
                           System::escapeControls(std::wstring_view(text).substr(0, 64)).c_str());
        return std::nullopt;
    }
    return text;
}

void setObjectName(OBJECT_HANDLE handle, const char16_t* name)
{
    const auto [section, object] = sectionObject(handle);
    if (section == nullptr) {
        return;
    }
    // The name is checked before the flags and the undo record, so a refused one changes nothing
    // in the section.
    auto text = savableName(name, "Plugin::CommonEditSection::set_object_name");
    if (!text) {
        return;
    }
    markObjectChange(*section);
    // Has to stand before the assignment below, which moves the new name into the object.
    touchObject(object);
    object->name = std::move(*text);
}

const char16_t* getLayerName(std::int32_t layer)
{
    const std::wstring name = withScene([&](Edit::Scene& scene) -> std::wstring {
        if (layer < 0 || layer >= scene.layers.getLayerCount()) {
            return std::wstring();
        }
        const auto& entry = scene.layers.getEntry(layer);
        // An entry can exist without layer data; it is then treated as unnamed.
        return entry.layer ? entry.layer->name : std::wstring();
    });
    return name.empty() ? nullptr : answerText(name);
}

void setLayerName(std::int32_t layer, const char16_t* name)
{
    Edit::UpdateSection* section = openSection();
    // ensureLayer below creates a missing layer, so the index is limited first. Naming a layer
    // beyond the current count therefore adds it.
    if (section == nullptr || layer < 0 || layer > Edit::LayerObjectManager::MaxLayerIndex) {
        return;
    }
    auto text = savableName(name, "Plugin::CommonEditSection::set_layer_name");
    if (!text) {
        return;
    }
    markObjectChange(*section);
    section->layersChanged = true;
    auto& entry = section->scene->layers.ensureLayer(layer);
    // Layers are recorded under the address of their own data, in the same set as objects and
    // effects, so renaming one twice in a section gives one record.
    if (state().touched.insert(entry.layer.get()).second) {
        if (auto* undo = undoService()) {
            undo->pushLayerUpdate(entry.layer);
        }
    }
    entry.layer->name = std::move(*text);
}

const char16_t* getSceneName()
{
    // Without a scene this answers an empty text and not null, unlike the object and layer names.
    return answerText(withScene([](Edit::Scene& scene) { return scene.name; }));
}

void markScene(Edit::UpdateSection& section)
{
    section.sceneChanged = true;
    section.sceneId = section.scene->id;
}

void setSceneName(const char16_t* name)
{
    Edit::UpdateSection* section = openSection();
    // A null or empty name is ignored, so a scene cannot lose its name this way.
    if (section == nullptr || name == nullptr || name[0] == 0) {
        return;
    }
    auto text = savableName(name, "Plugin::CommonEditSection::set_scene_name");
    if (!text) {
        return;
    }
    // Unlike the object and layer names, this change pushes no undo record here. The same goes for
    // the size and rate setters below.
    section->scene->name = std::move(*text);
    markScene(*section);
}

// Values below 1 would divide by zero in rendering, playback and output.
bool validScene(std::int64_t a, std::int64_t b = 1)
{
    // The second value defaults to 1, so the sample rate can be checked alone. Values are widened
    // to 64 bits and none is corrected: a bad one refuses the call.
    if (a < 1 || b < 1) {
        System::Log::warn("Plugin::CommonEditSection", "invalid scene settings.");
        return false;
    }
    return true;
}

void setSceneSize(std::int32_t width, std::int32_t height)
{
    Edit::UpdateSection* section = openSection();
    // Both values are checked together, so 1920 by 0 changes neither width nor height.
    if (section != nullptr && validScene(width, height)) {
        section->scene->width = width;
        section->scene->height = height;
        markScene(*section);
    }
}

void setSceneFrameRate(std::int32_t rate, std::int32_t scale)
{
    Edit::UpdateSection* section = openSection();
    if (section != nullptr && validScene(rate, scale)) {
        section->scene->videoRate = rate;
        section->scene->videoScale = scale;
        markScene(*section);
    }
}

void setSceneSampleRate(std::int32_t rate)
{
    Edit::UpdateSection* section = openSection();
    if (section != nullptr && validScene(rate)) {
        section->scene->audioRate = rate;
        markScene(*section);
    }
}

// The info pointer is stored once. Its target keeps the same address for the whole run, and
// beginSection refills it, so the table need not be rebuilt for each section.
EDIT_SECTION makeFullTable(EDIT_INFO* info)
{
    EDIT_SECTION t{};
    t.info = info;
    t.create_object_from_alias = &createObjectFromAlias;
    t.get_object_alias = &getObjectAlias;
    t.get_object_item_value = &getObjectItemValue;
    t.set_object_item_value = &setObjectItemValue;
    t.move_object = &moveObject;
    t.pos_to_layer_frame = &posToLayerFrame;
    t.is_support_media_file = &isSupportMediaFile;
    t.get_media_info = &getMediaInfo;
    t.create_object_from_media_file = &createObjectFromMediaFile;
    t.find_object = &findObject;
    t.count_object_effect = &countObjectEffect;
    t.get_object_layer_frame = &getObjectLayerFrame;
    t.delete_object = &deleteObject;
    t.get_focus_object = &getFocusObject;
    t.set_focus_object = &setFocusObject;
    t.get_project_file = &getProjectFile;
    t.get_selected_object = &getSelectedObject;
    t.get_selected_object_num = &getSelectedObjectNum;
    t.get_mouse_layer_frame = &getMouseLayerFrame;
    t.create_object = &createObject;
    t.set_cursor_layer_frame = &setCursorLayerFrame;
    t.set_display_layer_frame = &setDisplayLayerFrame;
    t.set_select_range = &setSelectRange;
    t.set_grid_bpm = &setGridBpm;
    t.get_object_name = &getObjectName;
    t.set_object_name = &setObjectName;
    t.get_layer_name = &getLayerName;
    t.set_layer_name = &setLayerName;
    t.get_scene_name = &getSceneName;
    t.set_scene_name = &setSceneName;
    t.set_scene_size = &setSceneSize;
    t.set_scene_frame_rate = &setSceneFrameRate;
    t.set_scene_sample_rate = &setSceneSampleRate;
    return t;
}

// The read-only table: the "R" members, the others stubs that only warn.
EDIT_SECTION makeReadTable()
{
    // Value-initialised and without an info pointer, which therefore stays null in this table;
    // get_edit_info supplies the same data.
    EDIT_SECTION t{};
    t.find_object = &findObject;
    t.count_object_effect = &countObjectEffect;
    t.get_object_layer_frame = &getObjectLayerFrame;
    t.get_object_alias = &getObjectAlias;
    t.get_object_item_value = &getObjectItemValue;
    t.is_support_media_file = &isSupportMediaFile;
    t.get_media_info = &getMediaInfo;
    t.get_focus_object = &getFocusObject;
    t.get_selected_object = &getSelectedObject;
    t.get_selected_object_num = &getSelectedObjectNum;
    t.get_object_name = &getObjectName;
    t.get_layer_name = &getLayerName;
    t.get_scene_name = &getSceneName;
    // Changing members are stubs and not null pointers, so a plug-in that calls one inside a read
    // section gets a log line and a failure value instead of a crash.
    t.create_object_from_alias = [](const char*, std::int32_t, std::int32_t, std::int32_t) -> OBJECT_HANDLE {
        unavailable("create_object_from_alias_unavailable");
        return nullptr;
    };
    t.set_object_item_value = [](OBJECT_HANDLE, const char16_t*, const char16_t*, const char*) {
        unavailable("set_object_item_value_unavailable");
        return false;
    };
    t.move_object = [](OBJECT_HANDLE, std::int32_t, std::int32_t) {
        unavailable("move_object_unavailable");
        return false;
    };
    t.delete_object = [](OBJECT_HANDLE) { unavailable("delete_object_unavailable"); };
    t.set_focus_object = [](OBJECT_HANDLE) { unavailable("set_focus_object_unavailable"); };
    t.get_project_file = [](EDIT_HANDLE*) -> PROJECT_FILE* {
        unavailable("get_project_file_unavailable");
        return nullptr;
    };
    // The stubs with output arguments leave them unwritten, so the false answer has to be tested
    // before they are used.
    t.get_mouse_layer_frame = [](std::int32_t*, std::int32_t*) {
        unavailable("get_mouse_layer_frame_unavailable");
        return false;
    };
    t.pos_to_layer_frame = [](std::int32_t, std::int32_t, std::int32_t*, std::int32_t*) {
        unavailable("pos_to_layer_frame_unavailable");
        return false;
    };
    t.create_object_from_media_file = [](const char16_t*, std::int32_t, std::int32_t, std::int32_t) -> OBJECT_HANDLE {
        unavailable("create_object_from_media_file_unavailable");
        return nullptr;
    };
    t.create_object = [](const char16_t*, std::int32_t, std::int32_t, std::int32_t) -> OBJECT_HANDLE {
        unavailable("create_object_unavailable");
        return nullptr;
    };
    t.set_cursor_layer_frame = [](std::int32_t, std::int32_t) { unavailable("set_cursor_layer_frame_unavailable"); };
    t.set_display_layer_frame = [](std::int32_t, std::int32_t) {
        unavailable("set_display_layer_frame_unavailable");
    };
    t.set_select_range = [](std::int32_t, std::int32_t) { unavailable("set_select_range_unavailable"); };
    t.set_grid_bpm = [](float, std::int32_t, float) { unavailable("set_grid_bpm_unavailable"); };
    t.set_object_name = [](OBJECT_HANDLE, const char16_t*) { unavailable("set_object_name_unavailable"); };
    t.set_layer_name = [](std::int32_t, const char16_t*) { unavailable("set_layer_name_unavailable"); };
    t.set_scene_name = [](const char16_t*) { unavailable("set_scene_name_unavailable"); };
    t.set_scene_size = [](std::int32_t, std::int32_t) { unavailable("set_scene_size_unavailable"); };
    t.set_scene_frame_rate = [](std::int32_t, std::int32_t) { unavailable("set_scene_frame_rate_unavailable"); };
    t.set_scene_sample_rate = [](std::int32_t) { unavailable("set_scene_sample_rate_unavailable"); };
    return t;
}

// ---- EDIT_HANDLE ----

using SectionCall = CommonEditSection::SectionCall;

// True when the section opened and its function returned without an error; a
// refused lock (the thread already holds it) or a fault inside is logged and false.
bool runSectionCall(CommonPluginService& service, const SectionCall& call)
{
    try {
        // The form with a parameter is tried first. If neither function is set, nothing runs and
        // the answer is still true.
        if (call.paramFunction != nullptr) {
            service.callEditSection(call.parameter, call.paramFunction);
        } else if (call.function != nullptr) {
            service.callEditSection(call.function);
        }
        return true;
    } catch (const std::exception& e) {
        System::Log::error("Plugin::CommonEditSection::call_edit_section", "%s", e.what());
        return false;
    }
}

bool callEditSectionOn(SectionCall& call)
{
    static constexpr const char* kPlace = "Plugin::CommonEditSection::call_edit_section";
    // Edit sections are refused for as long as an output runs, whichever thread asks.
    if (outputRunning()) {
        return false;
    }
    CommonPluginService* service = CommonPluginService::active();
    if (service == nullptr) {
        return false;
    }
    if (std::this_thread::get_id() != state().interfaceThread) {
        // A thread holding a section would wait on its own lock.
        if (Edit::EditLock::threadSectionCount() > 0) {
            System::Log::warn(kPlace, "called while the thread holds an edit section");
            return false;
        }
        // The payload carries a pointer to the caller's own SectionCall, so this relies on
        // sendEventCommand returning after the receiver is done with it.
        Event::Payload<SectionCall*> payload(&call);
        const auto type = call.paramFunction != nullptr ? Event::EventCommandType::CallEditSectionParam
                                                        : Event::EventCommandType::CallEditSection;
        // Two conditions: the event was delivered, and runSentCall set ran after the section
        // succeeded. Either one missing gives false.
        return Event::sendEventCommand(type, 0, &payload) && call.ran;
    }
    // Already on the interface thread, so the section is opened directly and no event is needed.
    return runSectionCall(*service, call);
}

bool callReadSectionOn(void* parameter, void (*function)(EDIT_SECTION*), void (*paramFunction)(void*, EDIT_SECTION*),
                       const char* place)
{
    if (outputRunning()) {
        return false;
    }
    Edit::EditService* edit = editService();
    CommonEditSection* owner = state().owner;
    if (edit == nullptr || owner == nullptr) {
        return false;
    }
    EDIT_SECTION* table = owner->readTable();
    // Put in a lambda because the same guarded call runs on two paths, with and without a
    // transaction of its own.
    const auto run = [&] {
        System::guardedCall(
            [&] {
                if (paramFunction != nullptr) {
                    paramFunction(parameter, table);
                } else {
                    function(table);
                }
            },
            "funcProcReadSection", place);
    };
    try {
        // A thread already inside a section reads under it: a second shared hold could
        // wait behind a writer that waits for the first.
        if (Edit::EditLock::threadSectionCount() > 0) {
            run();
        } else {
            // The variable is not used again, but it holds the read lock until the callback has
            // returned.
            Edit::ReadSection read = edit->getReadSection();
            run();
        }
    } catch (const std::exception& e) {
        System::Log::error(place, "%s", e.what());
    }
    // An error in the callback is logged and the answer is still true; false means that the
    // section was refused up front. This differs from runSectionCall.
    return true;
}

void getEditInfo(EDIT_INFO* info, std::int32_t size)
{
    if (info == nullptr || size <= 0) {
        return;
    }
    EDIT_INFO filled{};
    withScene([&](Edit::Scene& scene) {
        fillInfo(filled, scene);
        // withScene needs a result type that it can value-initialise, which void is not, so the
        // lambda returns a number that nobody reads.
        return 0;
    });
    // The caller's size limits the copy, as in getMediaInfo. Without a scene the fields arrive as
    // zeros.
    std::memcpy(info, &filled, std::min<std::size_t>(std::size_t(size), sizeof filled));
}

bool registrationClosed()
{
    const CommonPluginService* service = CommonPluginService::active();
    // Before registration is closed the lists are still growing, so the enumerating members refuse
    // to run. A missing service counts as not closed.
    return service != nullptr && service->isRegistrationClosed();
}

// An error inside a plug-in's callback names the editor's own file, as the callers'
// loop is the host's.
template <class Work>
void guardedEnumeration(const char* call, const char* place, Work work)
{
    try {
        // An error ends the whole enumeration: the loop sits inside the guarded work, so the
        // remaining rows are not reported.
        CommonPluginService::runPluginCall([&] { System::guardedCall(work, call, place); });
    } catch (const std::exception& e) {
        System::Log::error(place, "%s", e.what());
    }
}

// Type 1 filter, 2 input, 3 scene change, 4 other control, 5 output; 0 skips it.
std::int32_t effectNameType(const Effect::EffectDefine& define)
{
    switch (define.prototype->kind) {
    case Effect::EffectKind::Filter:
        return 1;
    case Effect::EffectKind::Input:
        return 2;
    case Effect::EffectKind::Control:
        // Scene changes are controls internally and are told apart in two ways: one by its name,
        // the scripted ones by their class.
        return define.getName() == L"シーンチェンジ"
                       || dynamic_cast<const Effect::SceneChangeScript*>(define.prototype.get()) != nullptr
                   ? 3
                   : 4;
    case Effect::EffectKind::Output:
        return 5;
    default:
        return 0;
    }
}

std::int32_t effectNameFlag(const Effect::EffectDefine& define)
{
    // The values are bits: 1 video, 2 audio, 3 both, 8 camera. A result of 0 makes enumEffectName
    // skip the effect.
    std::int32_t flag = 0;
    switch (define.prototype->media) {
    case Effect::EffectMedia::Video:
        flag = 1;
        break;
    case Effect::EffectMedia::Audio:
        flag = 2;
        break;
    case Effect::EffectMedia::VideoAudio:
        flag = 3;
        break;
    case Effect::EffectMedia::Camera:
        flag = 8;
        break;
    default:
        return 0;
    }
    // Bit 4 is added to the media bits, so a video filter with filterObject set reports 1 | 4 = 5.
    if (define.prototype->kind == Effect::EffectKind::Filter && define.prototype->filterObject) {
        flag |= 4;
    }
    return flag;
}

void enumEffectName(void* parameter, void (*function)(void*, const char16_t*, std::int32_t, std::int32_t))
{
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    if (function == nullptr || effects == nullptr || !registrationClosed()) {
        return;
    }
    guardedEnumeration("enum_effect_name_callback", "Plugin::CommonEditSection::enum_effect_name", [&] {
        for (Effect::EffectMenuDefine* entry : effects->getEffectList()) {
            const auto* define = dynamic_cast<const Effect::EffectDefine*>(entry);
            // The list also holds menu entries that are not effects; the cast gives null for those
            // and they are passed over.
            if (define == nullptr) {
                continue;
            }
            const std::int32_t type = effectNameType(*define);
            const std::int32_t flag = effectNameFlag(*define);
            if (type == 0 || flag == 0) {
                continue;
            }
            // The text lives for one callback, so a plug-in has to copy a name that it wants to
            // keep.
            const std::u16string name = Media::toUtf16(define->getName());
            function(parameter, name.c_str(), type, flag);
        }
    });
}

void enumModuleInfo(void* parameter, void (*function)(void*, MODULE_INFO*))
{
    if (function == nullptr || !registrationClosed()) {
        return;
    }
    // The rows are gathered completely before the first callback, so a callback does not run while
    // a service's list is being walked. The order of the blocks below is the order the plug-in
    // sees.
    std::vector<Effect::ModuleInfo> rows;
    const auto append = [&rows](std::vector<Effect::ModuleInfo> more) {
        rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    if (auto* input = System::Singleton<InputService>::getInstance()) {
        append(input->getModuleInfoList());
    }
    if (auto* output = System::Singleton<OutputService>::getInstance()) {
        append(output->getModuleInfoList());
    }
    if (auto* filters = System::Singleton<FilterPluginService>::getInstance()) {
        append(filters->getModuleInfoList());
    }
    // Script modules come through a hook that may be unset; their rows are then left out.
    if (const auto& modules = pluginHooks().getScriptModuleInfoList) {
        append(modules());
    }
    if (const CommonPluginService* service = CommonPluginService::active()) {
        append(service->getModuleInfoList());
    }
    if (auto* effects = System::Singleton<Effect::EffectService>::getInstance()) {
        append(effects->getModuleInfoList());
    }
    guardedEnumeration("enum_module_info_callback", "Plugin::CommonEditSection::enum_module_info", [&] {
        for (const Effect::ModuleInfo& row : rows) {
            const std::u16string name = Media::toUtf16(row.name);
            const std::u16string information = Media::toUtf16(row.information);
            // Points into the two local strings, so the struct and its texts are valid only during
            // the callback.
            MODULE_INFO info{row.type, name.c_str(), information.c_str()};
            function(parameter, &info);
        }
    });
}

// The type a plug-in sees of an item type code; 0 skips the item.
std::int32_t itemType(std::uint8_t code)
{
    using namespace Effect::EffectItemType;
    // Several internal codes share one answer, such as the four number kinds that all give 2, so
    // the result cannot be turned back into a code.
    switch (code) {
    case Integer:
        return 1;
    case Number:
    case TimeRangeNumber:
    case FrameNumber:
    case SpeedNumber:
        return 2;
    case Check:
    case CheckButton:
    case CheckSection:
    case CheckInteger:
        return 3;
    case Text:
        return 4;
    case String:
    case ScriptCode:
    case ScriptString:
    case ScriptTable:
        return 5;
    case File:
        return 6;
    case Color:
    case ColorOptional:
        return 7;
    case Select:
    case SelectButton:
        return 8;
    case Scene:
        return 9;
    case LayerRange:
        return 10;
    case FigureSelect:
    case MediaFile:
        return 11;
    case MaskSelect:
        return 12;
    case FontSelect:
        return 13;
    case ScriptFigureSelect:
        return 14;
    case Data:
        return 15;
    case Folder:
        return 16;
    // A code that is not listed gives 0, and enumEffectItem leaves that item out. A new item type
    // stays invisible to plug-ins until it is added here.
    default:
        return 0;
    }
}

bool enumEffectItem(const char16_t* effect, void* parameter, void (*function)(void*, const char16_t*, std::int32_t))
{
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    if (effect == nullptr || function == nullptr || effects == nullptr || !registrationClosed()) {
        return false;
    }
    // The items are read from the effect's default instance, so no object and no open section is
    // needed.
    Effect::EffectBase* prototype = effects->findDefaultEffect(utf16ToWide(effect));
    if (prototype == nullptr) {
        return false;
    }
    guardedEnumeration("enum_effect_item_callback", "Plugin::CommonEditSection::enum_effect_item", [&] {
        for (const Effect::EffectItem* item : prototype->items) {
            if (const std::int32_t type = itemType(item->typeCode)) {
                const std::u16string name = Media::toUtf16(item->name);
                function(parameter, name.c_str(), type);
            }
        }
    });
    // True means that the effect was found, even if none of its items was reported or the callback
    // failed part of the way.
    return true;
}

EDIT_HANDLE makeHandleTable()
{
    EDIT_HANDLE t{};
    t.call_edit_section = [](void (*f)(EDIT_SECTION*)) {
        // Lives on this stack frame until callEditSectionOn returns, which the event path depends
        // on. The fields are function, parameter and parameter function, in that order.
        SectionCall call{f, nullptr, nullptr};
        return callEditSectionOn(call);
    };
    t.call_edit_section_param = [](void* p, void (*f)(void*, EDIT_SECTION*)) {
        SectionCall call{nullptr, p, f};
        return callEditSectionOn(call);
    };
    t.get_edit_info = &getEditInfo;
    t.restart_host_app = [] {
        Event::postEventCommand(Event::EventCommandType::ApplicationRestart, 0);
    };
    t.get_host_app_window = []() -> std::uint64_t {
        const auto& window = pluginHooks().getMainWindowId;
        // Without the hook the answer is 0, which stands for no window.
        return window ? window() : 0;
    };
    t.get_host_app_state = []() -> std::int32_t {
        // Output is tested first and so wins over playback: 2 while writing, 1 while playing, 0
        // otherwise.
        if (outputRunning()) {
            return 2;
        }
        auto* player = System::Singleton<Render::MoviePlayer>::getInstance();
        return player != nullptr && player->isPlaying() ? 1 : 0;
    };
    t.call_read_section = [](void (*f)(EDIT_SECTION*)) {
        return callReadSectionOn(nullptr, f, nullptr, "Plugin::CommonEditSection::call_read_section");
    };
    t.call_read_section_param = [](void* p, void (*f)(void*, EDIT_SECTION*)) {
        return callReadSectionOn(p, nullptr, f, "Plugin::CommonEditSection::call_read_section_param");
    };
    t.enum_effect_name = &enumEffectName;
    t.enum_module_info = &enumModuleInfo;
    t.enum_effect_item = &enumEffectItem;
    return t;
}

}  // namespace

CommonEditSection::CommonEditSection(CommonPluginService& service) : service_(service)
{
    state().owner = this;
    // The constructor has to run on the interface thread, because the thread recorded here is the
    // one on which edit sections are called directly.
    state().interfaceThread = std::this_thread::get_id();
    full_ = makeFullTable(&state().info);
    read_ = makeReadTable();
    // Filled by position, so the order here must match the member order of PROJECT_FILE.
    projectFile_ = {&getParamString, &setParamString, &getParamBinary, &setParamBinary, &clearParams,
                    &getProjectFilePath};
}

CommonEditSection::~CommonEditSection()
{
    // An instance that is no longer the owner leaves the state alone, so destroying an old one
    // after a new one was made does not wipe the new one's data.
    if (state().owner == this) {
        state() = State{};
    }
}

void CommonEditSection::beginSection(Edit::UpdateSection& section)
{
    State& s = state();
    s.section = &section;
    // Opened before the body runs, so the records that the members push during this section belong
    // to one group.
    section.beginUndoGroup();
    // Addresses from the last section must go: the memory may belong to another object by now,
    // whose first change would then get no undo record.
    s.touched.clear();
    s.info = EDIT_INFO{};
    if (section.scene) {
        fillInfo(s.info, *section.scene);
    }
}

void CommonEditSection::runFullSection(const std::function<void(EDIT_SECTION*)>& body)
{
    if (auto* player = System::Singleton<Render::MoviePlayer>::getInstance()) {
        // Playback ends before the section is opened, so a full section stops the player even if
        // its body only reads.
        player->stop(false);
    }
    Edit::EditService* edit = editService();
    if (edit == nullptr) {
        throw System::makeException("Plugin::CommonPluginService::callEditSection", "no edit service");
    }
    State& s = state();
    // Remembers a section that is already open, or null, so that it can be put back when this one
    // ends.
    Edit::UpdateSection* const outer = s.section;
    // Declared before restore and therefore destroyed after it: the section closes once s.section
    // no longer points at it.
    Edit::UpdateSection section = edit->beginUpdateSection();
    // Left before the close, whose notifications may open sections of their own.
    struct Restore {
        State& s;
        Edit::UpdateSection* outer;
        // Done in a destructor so that the pointer is also put back when the body throws.
        ~Restore() { s.section = outer; }
    } restore{s, outer};
    beginSection(section);
    body(&full_);
}

Edit::Scene* CommonEditSection::sectionScene() const
{
    const State& s = state();
    // Null outside a full section. The scene belongs to the section, so the pointer must not be
    // kept beyond it.
    return s.section != nullptr ? s.section->scene.get() : nullptr;
}

EDIT_HANDLE* CommonEditSection::createEditHandle(CommonPlugin* plugin)
{
    handles_.push_back({makeHandleTable(), plugin});
    // Plug-ins keep this address, so handles_ must not move its elements when it grows or
    // getProjectFile would read a stale Handle.
    return &handles_.back().table;
}

PROJECT_FILE* CommonEditSection::projectFile(const std::string& dataKey)
{
    // The returned table is the same for all plug-ins; the key set here is what ties the following
    // calls to one of them. It has to be set right before the table is used.
    state().dataKey = dataKey;
    return &projectFile_;
}

void CommonEditSection::callProjectHandler(CommonPlugin& plugin, void (*function)(PROJECT_FILE*), const char* call,
                                           const char* place)
{
    // Selects the plug-in's data before its handler runs, so the members called inside the handler
    // reach the right entry.
    PROJECT_FILE* table = projectFile(System::wideToUtf8(plugin.baseName));
    CommonPluginService::runPluginCall(
        [&] { System::guardedCall([function, table] { function(table); }, call, place, plugin.baseName.c_str()); });
}

void CommonEditSection::runSentCall(Event::CommandPayload* payload)
{
    const auto* call = dynamic_cast<const Event::Payload<SectionCall*>*>(payload);
    CommonPluginService* service = CommonPluginService::active();
    // A payload of another type turns null in the cast and is ignored. The sender's ran flag then
    // stays unset and its call answers false.
    if (call == nullptr || call->value == nullptr || service == nullptr) {
        return;
    }
    // Writes into the SectionCall on the waiting sender's stack; callEditSectionOn reads the flag
    // as soon as its send returns.
    call->value->ran = runSectionCall(*service, *call->value);
}

void CommonEditSection::setDropPosition(std::int32_t layer, std::int32_t frame)
{
    // Set both values before a drop handler runs and a negative layer after it; until then
    // getMouseLayerFrame keeps answering with the drop position.
    state().dropLayer = layer;
    state().dropFrame = frame;
}

}  // namespace Plugin
