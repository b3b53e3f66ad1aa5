#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/EditLock.h"
#include "project/EditSettings.h"
#include "project/FileHistory.h"
#include "project/ObjectAliasData.h"
#include "project/Project.h"
#include "project/ReadSection.h"
#include "project/SelectionRange.h"
#include "project/UpdateSection.h"

namespace Effect {
class EffectBase;
}

namespace Window {
class BaseMenu;
}

namespace Edit {

class MenuSink;
class Object;
class Scene;
struct SceneDialogValues;

// Raised by one whenever an edit begins; the automatic backup compares it with
// its value at the last backup.
extern std::atomic<std::uint64_t> editCounter;

// Raises editCounter and stops playback: what every edit does before it opens
// its transaction.
void beginEdit();

// The command-line options: a project file to open, "-restart", and the mark
// that the project was restored from the recovery file.
enum class CommandLineOption { Project = 1, Restart = 2, Recovered = 3 };
using CommandLineOptions = std::map<CommandLineOption, std::wstring>;

// The scenes of the list for which the predicate answers true, in order.
std::vector<std::shared_ptr<Scene>> filterSceneList(const std::vector<std::shared_ptr<Scene>>& scenes,
                                                    const std::function<bool(const Scene&)>& predicate);

// The scene dialog's values for a new scene: no output size, audio on.
SceneDialogValues makeNewSceneValues(const wchar_t* title, std::optional<std::wstring> name, std::int32_t width,
                                     std::int32_t height, std::int32_t videoRate, std::int32_t videoScale,
                                     std::int32_t audioRate, const std::array<float, 4>& background);
// Shows the scene dialog. False on Cancel, or with the footer text "invalid
// scene settings." when the width, the height, the frame rate, its scale or
// the audio rate is below 1: the picture, the clock and the mixer divide or
// allocate by them, and scene files refuse them as well.
bool askSceneSettings(SceneDialogValues& values);
// Writes the dialog's video, audio and output values (not the name) into the scene.
void applySceneValues(Scene& scene, const SceneDialogValues& values);

// The single owner of the open project: the project, the current scene, the
// "Edit" settings, the copy buffer, the recent-project and backup lists and the
// edit lock. Interface thread only, except the recovery.
class EditService {
public:
    EditService();
    ~EditService();
    EditService(const EditService&) = delete;
    EditService& operator=(const EditService&) = delete;

    // Transactions.
    // Begins an edit and opens a transaction on the current scene.
    UpdateSection beginUpdateSection();
    ReadSection getReadSection();
    // The project's scene of that id; raises "invalid scene index" when there is none.
    std::shared_ptr<Scene> findSceneOrThrow(std::int32_t index) const;
    const std::shared_ptr<Scene>& getCurrentScene() const { return currentScene_; }
    EditLock& getLock() { return lock_; }

    // Current scene, selection and cursor.
    // Makes a scene current (created empty when missing) inside the caller's transaction.
    void setCurrentScene(std::int32_t id, bool recordVisit = true);
    bool selectObject(const std::shared_ptr<Object>& object, bool notify);
    void setPendingDeselectObject(const std::shared_ptr<Object>& object);
    void clearSelection(bool notify);
    // The control is opaque to the model: it is what the input state calls back.
    void selectObjectByClick(void* control, const std::shared_ptr<Object>& object, bool wholeGroup);
    void clickClearSelection(void* control);
    void selectFocusObjectSection(const std::shared_ptr<Object>& object, std::int32_t sectionIndex);
    void moveCursorFrameByText(const std::wstring& text, std::int32_t direction);
    void setFocusObject(const std::shared_ptr<Object>& object);
    void setCursorFrame(std::int32_t frame);
    // Clamped to the layer entries; tells the cursor-layer listeners when it changed.
    bool setCursorLayer(std::int32_t layer);
    std::wstring getLayerName(std::int32_t index) const;

    // Scene commands.
    void updateScene(std::int32_t id);
    void renameScene(std::int32_t id);
    void settingScene(std::int32_t id, const std::wstring& name, std::int32_t videoRate, std::int32_t videoScale,
                      std::int32_t width, std::int32_t height, const std::array<float, 4>& background,
                      std::int32_t audioRate, const std::wstring& outputFile, std::int32_t outputWidth,
                      std::int32_t outputHeight, bool outputAudio);
    // Reads the scene's values and calls settingScene.
    void openSceneSetting(std::int32_t id);
    bool createSceneLikeCurrent(std::int32_t insertPosition);
    bool createScene(const std::wstring& name, std::int32_t width, std::int32_t height, std::int32_t videoRate,
                     std::int32_t videoScale, std::int32_t audioRate, const std::array<float, 4>& background,
                     std::int32_t insertPosition);
    void duplicateScene(std::int32_t id);
    // Takes a video file's format and audio rate into the current scene; any
    // other file, or one no reader opens, changes nothing. Not undoable.
    void updateSceneSetting(const std::wstring& path);
    void deleteScene(std::int32_t id);
    void copyScene(std::int32_t id);
    void pasteScene(std::int32_t insertPosition);
    void selectObjectScene(const std::shared_ptr<Object>& object);
    void selectEffectScene(const Effect::EffectBase& effect);
    void selectNextScene();
    void selectPreviousScene();
    bool loadScene(const std::wstring& path, std::int32_t insertPosition);
    // An older object export as a new scene named after the file, made current.
    bool importVnjScene(const std::wstring& path);
    bool saveScene(std::int32_t id);
    // The scene popup menu of the timeline (insert position -1) and the scene list.
    void appendSceneMenu(const Scene& scene, MenuSink& menu, std::int32_t insertPosition);
    void showInfoToolTip(const Scene& scene) const;
    // The object part of the panels' context menus: cut, copy, paste, delete
    // and duplicate; then group and ungroup. Grey states are fixed here.
    // Defined with the edit commands (command/), which their entries run.
    void insertObjectEditMenu(Window::BaseMenu& menu);
    void insertGroupMenu(Window::BaseMenu& menu);
    // The four tooltip lines.
    static std::wstring makeInfoText(const Scene& scene);

    // Project life cycle.
    bool createProject(std::int32_t width, std::int32_t height, std::int32_t videoRate, std::int32_t videoScale,
                       std::int32_t audioRate, const std::array<float, 4>& background);
    bool loadProject(const std::wstring& path, bool askToSave, bool setPath, bool folderOnly);
    // False when the file could not be written.
    bool saveProject(const std::wstring& path, bool silent);
    bool saveProjectAs();
    bool saveCurrentProject();
    void resetProject();
    // False: the action that asked is cancelled.
    bool confirmSave();
    // Start-up list entry.
    void applicationBegin();
    // Exit list entry.
    void applicationExit();
    void applicationRestart();
    // Writes the exception backup and the recovery file. Off the interface
    // thread (after a fault) `faulting` says how the faulting thread holds the
    // edit lock: shared, the project cannot change and is written; not at all,
    // it is written under a read hold that came within `readWaitMs`; otherwise
    // the recovery file is a copy of the newest automatic backup.
    void applicationRecovery(EditLock::Hold faulting = EditLock::Hold::None, int readWaitMs = 0);
    void stopBackupTimer();
    CommandLineOptions parseCommandLine() const;
    // The process arguments, program name first (main's argv).
    static void setCommandLine(std::vector<std::string> arguments);

    EditSettings settings;
    Project project;
    ObjectAliasData copyBuffer;
    SelectionRange copyRange;
    ProjectHistory projectHistory;
    BackupHistory backupHistory{*this};

private:
    // The restored project is in none of the user's files: it counts as modified, and the
    // recovery file stays until the project is saved or the user declines to save it.
    void keepRecovery();
    void dropRecovery();
    // resetProject's work inside a transaction the caller holds.
    void clearProject(UpdateSection& section);

    std::shared_ptr<Scene> currentScene_;
    EditLock lock_;
    bool recoveryKept_ = false;
};

}  // namespace Edit
