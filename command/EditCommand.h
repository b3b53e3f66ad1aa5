#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "project/LayerObjectManager.h"

namespace Effect {
class EffectBase;
class EffectItemNumber;
class EffectItemNumberGroup;
}

namespace Edit {

class Object;
class Scene;
class UpdateSection;

// What the commands call above themselves; filled by the program, swapped by
// tests. An empty entry is skipped.
struct EditCommandHooks {
    // The timeline's time gauge shows the selected frame range.
    std::function<void()> redrawTimeGauge;
    // Whether Ctrl is held; empty asks the window system.
    std::function<bool()> isControlKeyDown;
    // Renders the current scene at the cursor and puts the frame on the
    // clipboard, with its alpha kept or dropped.
    std::function<void(bool keepAlpha)> copyFrameToClipboard;
    // The timeline's selections: each adds objects to the selection.
    std::function<void()> selectAllObjects;
    std::function<void()> selectObjectsAfterCursor;
    std::function<void()> selectObjectsBeforeCursor;
    std::function<void()> selectObjectsAtCursor;
    // The timeline's undoable layer operations on a layer index.
    std::function<void(std::int32_t layer)> renameLayer;
    std::function<void(std::int32_t layer)> insertLayer;
    std::function<void(std::int32_t layer)> deleteLayer;
    // The timeline's tempo-grid and waveform switches: set, then the timeline redraws.
    std::function<void(bool)> setTimelineTempoGrid;
    std::function<void(bool)> setTimelineWaveform;
    std::function<bool()> isTimelineTempoGrid;
    std::function<bool()> isTimelineWaveform;
    // The timeline's zoom, applied keeping the cursor frame where it is on screen.
    std::function<void(std::int32_t zoom)> setTimelineZoom;
    std::function<void(std::int32_t steps)> stepLayerHeight;
    // The edit preview's display zoom (0 fits the frame into the panel), the zoom that fits
    // the frame, and storing a zoom, after which the preview redraws.
    std::function<std::int32_t()> getPreviewZoom;
    std::function<std::int32_t()> getPreviewFitZoom;
    std::function<void(std::int32_t zoom)> setPreviewZoom;
    // The edit preview's "ShortcutScenePlaybackPriority".
    std::function<bool()> scenePlaybackPriority;
    // Both previews lay out and redraw, in that order: the edit preview, then the scene preview.
    std::function<void()> relayoutPreviews;
    // The text panel shows (when hidden) and its editor takes the keyboard with its caret on.
    std::function<void()> focusTextEditor;
};
EditCommandHooks& editCommandHooks();

// The commands through which menus, shortcuts and panels change the objects of
// the current scene. Each command that changes the project does so inside one
// transaction that forms one undo step; with nothing to work on a command
// returns before it logs or opens anything. Interface thread only.
class EditCommand {
public:
    using ObjectList = std::vector<std::shared_ptr<Object>>;
    // Layer index → inclusive frame ranges.
    using LayerRanges = std::map<std::int32_t, std::vector<std::pair<std::int32_t, std::int32_t>>>;

    // Objects, effects and aliases.
    static void createObject(const wchar_t* effectName, std::int32_t layer, std::int32_t frame,
                             const std::function<void(Object& object)>& callback);
    // For createObject's callback only: refreshes the layer lists and sends the
    // object's input effect the dropped path (event kind 2) inside that command's
    // transaction. Elsewhere it does nothing.
    static void loadDroppedFile(Object& object, const std::wstring& path);
    static void setEffect(const std::shared_ptr<Object>& object, const wchar_t* effectName,
                          Effect::EffectBase* reference, bool flag);
    // Inserts an object alias, or an effect alias as a new object, at the
    // layer and frame; a failure posts an error box and leaves nothing behind.
    static void loadObjectAlias(const std::wstring& path, std::int32_t layer, std::int32_t frame);
    // Adds an effect alias to the object and to the selected objects like it,
    // before the reference effect when given; `flag` removes the reference.
    static void loadEffectAlias(const std::shared_ptr<Object>& object, const std::wstring& path,
                                Effect::EffectBase* reference, bool flag);

    // Alias files in "%Alias%". The save commands ask for a name and a label,
    // ask before overwriting, write the file and have the effect service list
    // it again; they change nothing in the project.
    static void saveSelectedObjectAlias();
    // The object without its place and length: no "frame" key.
    static void saveObjectAlias(const Object& object);
    static void saveEffectAlias(Effect::EffectBase& effect);
    // One object in the "Object" form with its frames, several in numbered
    // sections with their layers and group numbers. A failure shows the error box.
    static void saveObjectAliasFile(const std::wstring& path, const ObjectList& objects);

    // Delete, copy, cut, paste and duplicate.
    static void deleteObject();
    static void copyObject();
    // Whole objects, or the selected frame range out of them when one is selected.
    static void cutObject(bool closeGap);
    // Selects every object of an unlocked layer that overlaps the selected
    // frame range, then cuts the range.
    static void cutObjectInRange(bool closeGap);
    static void pasteObject(std::int32_t layer, std::int32_t frame);
    // At the cursor layer and frame.
    static void pasteObject();
    static void duplicateObject();

    // Split, trim and separate audio.
    static void splitObject(std::int32_t frame);
    static bool canSplitObject(std::int32_t frame);
    static void trimObject();
    static void separateAudioObject();
    static bool canSeparateAudioObject();

    // Shared operations, for use inside an open transaction.
    // The selection, else the focus object while it is on a layer.
    static ObjectList getTargetObjects(const Scene& scene);
    // The object stays in its layer list until the close files the lists.
    static void markDeleted(UpdateSection& section, Object& object);
    static void markMoved(UpdateSection& section, const Object& object);
    static void handOverFocus(UpdateSection& section, const std::shared_ptr<Object>& from,
                              const std::shared_ptr<Object>& to);
    // Records the focus object, so that the step's undo brings it back.
    static void recordFocus(UpdateSection& section);
    // Moves the objects of each listed layer left over its ranges; the lists
    // must be filed.
    static void closeLayerGaps(UpdateSection& section, LayerRanges& ranges);
    // Answers whether the range was set; the caller tells the listeners once
    // the lock is free (tellSelectedFrameRange).
    static bool resetSelectedFrameRange(Scene& scene);
    static void tellSelectedFrameRange(const Scene& scene);
    // Stores the range when it differs and tells the listeners at once; for callers
    // that hold no edit lock.
    static void setSelectedFrameRange(Scene& scene, std::int32_t start, std::int32_t end);

    // Slicing, inside an open transaction with its undo group. The pieces
    // named "to the buffer" are pushed into the copy buffer with their
    // absolute layer and frames; a failed cut leaves the object as it was and
    // no piece behind. Each answers whether it cut.
    // Keeps [start, f − 1]; [f, end] to the buffer.
    static bool cutTail(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t frame);
    // Keeps [f, end]; [start, f − 1] to the buffer.
    static bool cutHead(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t frame);
    // Keeps [start, a − 1] and [b, end]; [a, b − 1] to the buffer.
    static bool cutMiddle(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t a,
                          std::int32_t b);
    // Keeps [a, b − 1]; [start, a − 1] and [b, end] to the buffer.
    static bool keepMiddle(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t a,
                           std::int32_t b);

    // Alignment and even spacing of the selection. The reference is the
    // object a context menu was opened on; without one, or when it is not
    // selected, the last selected object's layer is the base.
    static void alignObjectStart(const std::shared_ptr<Object>& reference);
    static void alignObjectEnd(const std::shared_ptr<Object>& reference);
    static void alignObjectStartEnd(const std::shared_ptr<Object>& reference);
    static void moveAlignObjectStart(const std::shared_ptr<Object>& reference);
    static void moveAlignObjectEnd(const std::shared_ptr<Object>& reference);
    static void changeObjectSpaceEvenly();
    // The nearest start or end to the wanted one that keeps the object off
    // its neighbours on the filed layer entry and keeps its section points.
    static std::int32_t clampNewStart(const LayerObjectManager::LayerEntry& entry, const Object& object,
                                      std::int32_t wanted);
    static std::int32_t clampNewEnd(const LayerObjectManager::LayerEntry& entry, const Object& object,
                                    std::int32_t wanted);

    // Section points and lengths. The forms without an object work on the
    // targets; the forms without a length ask for it in the length dialog.
    static void createSection(const std::shared_ptr<Object>& object, std::int32_t frame);
    static void createSection(std::int32_t frame);
    // Removes point `section` (1 … n); other indexes remove nothing.
    static void deleteSection(const std::shared_ptr<Object>& object, std::int32_t section);
    // Removes the point lying exactly on the frame.
    static void deleteSection(std::int32_t frame);
    static bool canCreateSection(std::int32_t frame);
    // May hold where the command removes nothing: on an object's first frame.
    static bool canDeleteSection(std::int32_t frame);
    static void removeObjectLeftGap();
    static void insertNullFrame(std::int32_t frame);
    static void insertNullFrame(std::int32_t frame, std::int32_t length, bool stretch);
    static void changeObjectLength();
    static void changeObjectLength(std::int32_t length);
    static void changeSectionLength(const std::shared_ptr<Object>& object, std::int32_t section);
    static void changeSectionLength(const std::shared_ptr<Object>& object, std::int32_t section,
                                    std::int32_t length);
    // Spreads the object's midpoints evenly over its frames; one undo step.
    static void changeSectionSpaceEvenly(const std::shared_ptr<Object>& object);

    // Media adjustments of the focus object's drawing, in steps of the "Edit"
    // settings; fitting works on the first target. They write no log line.
    static void moveMedia(std::int32_t dx, std::int32_t dy);
    static void zoomMedia(std::int32_t d);
    static void rotateMedia(std::int32_t d);
    static void fitMediaToScreen();
    static bool canFitMediaToScreen();
    static void faceMediaFront();

    // Creation, view settings and caches.
    // The object starts at the first free frame at or after the wanted one and
    // is cut before the next object; it becomes the focus.
    // (createObject is declared with the object commands above.)
    // Where the new object lands on the filed layer entry: [start, end].
    static std::pair<std::int32_t, std::int32_t> placeNewObject(const LayerObjectManager::LayerEntry& entry,
                                                                std::int32_t frame, std::int32_t end);
    // A scene after afterScene in the file's format, holding one object of
    // the file; false when the file is not supported or the dialog is cancelled.
    static bool createSceneFromFile(const std::wstring& path, std::int32_t afterScene);
    static void setGridXY(bool enable);
    static void setCameraGrid(bool enable);
    static void setCameraFreeView(bool enable);
    static void setVisibleRotateAnchor(bool enable);
    static void setVisibleClippingObjectView(bool enable);
    static void clearCache();
    // The timeline's display switches; no transaction, no undo.
    static void setTempoGrid(bool enable);
    static void setWaveform(bool enable);
    // Shows or removes the level meter of both previews, switching from the edit preview's state.
    static void setVisibleLevelMeter();
    // Attributes: name, group, effect list, enable and lock flags, movement
    // settings and the layer range of control objects.
    static void renameObject(const std::shared_ptr<Object>& object);
    static void setGroup();
    static void clearGroup();
    static void removeEffect(const std::shared_ptr<Object>& object, Effect::EffectBase* effect);
    // The property panel's block toggles, each on its target object only. Locking an input
    // locks its output too; camera and clipping exclude each other when switched on.
    static void setEnableEffect(const std::shared_ptr<Object>& object,
                                const std::shared_ptr<Effect::EffectBase>& effect, bool enable);
    static void setLockEffect(const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                              bool lock);
    static void setEnableGroupObject(const std::shared_ptr<Object>& object, bool enable);
    static void setEnableCameraObject(const std::shared_ptr<Object>& object, bool enable);
    static void setEnableClippingObject(const std::shared_ptr<Object>& object, bool enable);
    // From an object's own switch: with Ctrl held on a target, all targets.
    static void setEnableObject(const std::shared_ptr<Object>& object, bool enable);
    static void setEnableObject(const ObjectList& objects, bool enable);
    static void setLockObject(const std::shared_ptr<Object>& object, bool lock);
    static void setLockObject(const ObjectList& objects, bool lock);
    // Stores the values into the item, or into every member of its linked group.
    static void setMovementSettings(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item,
                                    const std::vector<double>& values);
    static void toggleMovementGroup(const std::shared_ptr<Object>& object, Effect::EffectItemNumberGroup& group,
                                    Effect::EffectItemNumber& item);
    static void adjustTargetLayerRange();
    // Starts typing into a text object: the starting key goes nowhere.
    static void editTextObject();

    // Layers and cursor. The layer switches act on the cursor layer, clamped
    // to the last entry, and write no log line; cursor moves open no transaction.
    static void toggleLayerLock();
    static void toggleLayerVisible();
    static void toggleOtherLayersVisible();
    static void moveToNextSectionPoint();
    static void moveToPreviousSectionPoint();
    // "指定時間に移動": asks for a time in the length dialog and puts the cursor there.
    static void moveCursorToTime();
    // Edits the item's movement parameters in a dialog; OK stores them.
    static void openMovementSetting(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item);

private:
    static void cutObjectRange(bool closeGap);
    static void closeRemovedGaps(UpdateSection& section, const ObjectList& removed);
};

}  // namespace Edit
