/*
 * Carries out the scene commands on a project: switching, creating, renaming, copying, deleting,
 * loading and saving scenes, and building their menu and info text. A typical command finds the
 * scene by id, puts its questions through the project hooks, then opens an update section, reports
 * a scene id in it and changes the project. An unknown scene or a cancelled question ends a
 * command before anything is edited. Commands that switch the display also call setCurrentScene,
 * which sets the shared currentScene_; the others report project.displaySceneId. A failed load
 * removes the scene it had created.
 */
#include "project/EditService.h"

#include "core/FileName.h"
#include "core/FormatDouble.h"
#include "core/Log.h"
#include "core/StartupTables.h"
#include "core/Text.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "project/FrameRatePreset.h"
#include "project/Object.h"
#include "project/ProjectConvert.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"

namespace Edit {

namespace {

void logCurrentScene(const Scene& scene)
{
    System::Log::infoW("Edit::EditService::updateScene", L"set current scnene [%s](%d)", scene.name.c_str(), scene.id);
}

// Marks the section only; the display does not move. A command that switches scenes must also call
// setCurrentScene with the same id.
void reportScene(UpdateSection& section, std::int32_t id)
{
    section.sceneChanged = true;
    section.sceneId = id;
}

bool askConfirm(const std::wstring& text)
{
    // With no hook installed the answer is no, so a scene that holds objects is then not deleted.
    const auto& confirm = projectHooks().showConfirm;
    // The box's default button is Cancel.
    return confirm && confirm(text, false);
}

// No value means cancelled or no hook installed. An empty string is still an answer, and the
// callers accept it as a name.
std::optional<std::wstring> askString(const std::wstring& title, const std::wstring& initial)
{
    const auto& input = projectHooks().inputString;
    return input ? input(title, initial) : std::nullopt;
}

// Deleting a scene cannot be undone, so the question depends on what the
// deleted scene holds, not on the current one.
bool holdsObjects(const Scene& scene)
{
    for (const auto& entry : scene.layers.entries) {
        if (!entry->objects.empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Keeps the order of the input and shares the scenes instead of copying them. Each entry is
// dereferenced for the predicate, so the list must hold no null pointer.
std::vector<std::shared_ptr<Scene>> filterSceneList(const std::vector<std::shared_ptr<Scene>>& scenes,
                                                    const std::function<bool(const Scene&)>& predicate)
{
    std::vector<std::shared_ptr<Scene>> result;
    for (const auto& scene : scenes) {
        if (predicate(*scene)) {
            result.push_back(scene);
        }
    }
    return result;
}

// The output fields get starting values: size 0 by 0 and audio on. settingScene overwrites them
// with those of the scene being edited. A name of nullopt, as createProject passes, gives the
// dialog no name at all.
SceneDialogValues makeNewSceneValues(const wchar_t* title, std::optional<std::wstring> name, std::int32_t width,
                                     std::int32_t height, std::int32_t videoRate, std::int32_t videoScale,
                                     std::int32_t audioRate, const std::array<float, 4>& background)
{
    SceneDialogValues values;
    values.title = title;
    values.name = std::move(name);
    values.width = width;
    values.height = height;
    values.videoRate = videoRate;
    values.videoScale = videoScale;
    values.audioRate = audioRate;
    values.background = background;
    values.outputWidth = 0;
    values.outputHeight = 0;
    values.outputAudio = true;
    return values;
}

// Name and output file are left alone; callers that change them assign them separately.
void applySceneValues(Scene& scene, const SceneDialogValues& values)
{
    scene.width = values.width;
    scene.height = values.height;
    scene.videoRate = values.videoRate;
    scene.videoScale = values.videoScale;
    scene.audioRate = values.audioRate;
    scene.background = values.background;
    scene.outputWidth = values.outputWidth;
    scene.outputHeight = values.outputHeight;
    scene.outputAudio = values.outputAudio;
}

// The dialog edits the values in place, so after a false return they may already differ from what
// was passed in and callers drop them. False covers a missing hook, a cancelled dialog and a
// number below 1.
bool askSceneSettings(SceneDialogValues& values)
{
    const auto& dialog = projectHooks().showSceneDialog;
    if (!dialog || !dialog(values)) {
        return false;
    }
    // A videoRate of 0 would become a divisor in makeInfoText. The output size is not tested,
    // since 0 is its normal starting value.
    if (values.width < 1 || values.height < 1 || values.videoRate < 1 || values.videoScale < 1
        || values.audioRate < 1) {
        postStatusMessage(L"invalid scene settings.");
        return false;
    }
    return true;
}

void EditService::updateScene(std::int32_t id)
{
    UpdateSection section = beginUpdateSection();
    reportScene(section, id);
    setCurrentScene(id, true);
    logCurrentScene(*currentScene_);
}

void EditService::renameScene(std::int32_t id)
{
    // The shared pointer keeps the scene object alive while the name box is open.
    const auto scene = project.findScene(id);
    if (!scene) {
        return;
    }
    const auto name = askString(L"シーン名を変更", scene->name);
    if (!name) {
        return;
    }
    // The section opens only after the answer, so no edit is held open while the box waits for the
    // user.
    UpdateSection section = beginUpdateSection();
    // The renamed scene need not be the one on display. The display does not move, so the section
    // names the displayed scene.
    reportScene(section, project.displaySceneId);
    scene->name = *name;
    System::Log::infoW("Edit::EditService::renameScene", L"update scnene name [%s](%d)", scene->name.c_str(), id);
}

void EditService::settingScene(std::int32_t id, const std::wstring& name, std::int32_t videoRate,
                               std::int32_t videoScale, std::int32_t width, std::int32_t height,
                               const std::array<float, 4>& background, std::int32_t audioRate,
                               const std::wstring& outputFile, std::int32_t outputWidth, std::int32_t outputHeight,
                               bool outputAudio)
{
    const auto scene = project.findScene(id);
    if (!scene) {
        return;
    }
    SceneDialogValues values =
        makeNewSceneValues(L"シーンの設定", name, width, height, videoRate, videoScale, audioRate, background);
    values.outputWidth = outputWidth;
    values.outputHeight = outputHeight;
    values.outputAudio = outputAudio;
    if (!askSceneSettings(values)) {
        return;
    }
    UpdateSection section = beginUpdateSection();
    reportScene(section, project.displaySceneId);
    // Falls back on the passed name when the dialog returns values without one.
    scene->name = values.name.value_or(name);
    applySceneValues(*scene, values);
    // The dialog does not show the output file.
    scene->outputFile = outputFile;
    System::Log::infoW("Edit::EditService::settingScene", L"update scnene setting [%s](%d)", scene->name.c_str(), id);
}

void EditService::openSceneSetting(std::int32_t id)
{
    const auto scene = project.findScene(id);
    if (!scene) {
        return;
    }
    // The name, background and output file are passed on as references into this scene. The shared
    // pointer above has to live until settingScene returns.
    const Scene& s = *scene;
    settingScene(id, s.name, s.videoRate, s.videoScale, s.width, s.height, s.background, s.audioRate, s.outputFile,
                 s.outputWidth, s.outputHeight, s.outputAudio);
}

// Takes size, rates and background from the current scene, which must exist; its output settings
// are not carried over. The id fetched here only serves the default name, as createScene asks for
// its own after the dialog.
bool EditService::createSceneLikeCurrent(std::int32_t insertPosition)
{
    const Scene& current = *currentScene_;
    return createScene(Scene::makeDefaultName(project.getNewSceneId()), current.width, current.height,
                       current.videoRate, current.videoScale, current.audioRate, current.background, insertPosition);
}

bool EditService::createScene(const std::wstring& name, std::int32_t width, std::int32_t height,
                              std::int32_t videoRate, std::int32_t videoScale, std::int32_t audioRate,
                              const std::array<float, 4>& background, std::int32_t insertPosition)
{
    SceneDialogValues values =
        makeNewSceneValues(L"シーンを作成", name, width, height, videoRate, videoScale, audioRate, background);
    if (!askSceneSettings(values)) {
        return false;
    }
    const std::int32_t id = project.getNewSceneId();
    // insertPosition is looked up as a scene id, not as a place in the list. Without a match,
    // insertSceneOrderBefore receives a null reference.
    const auto reference = project.findScene(insertPosition);
    UpdateSection section = beginUpdateSection();
    reportScene(section, id);
    // The id is new, so this call has to make the scene as well as show it: the lines below fill
    // in whatever currentScene_ then points to. pasteScene and loadScene create theirs through
    // getOrCreateScene first.
    setCurrentScene(id, true);
    Scene& scene = *currentScene_;
    scene.name = values.name.value_or(name);
    applySceneValues(scene, values);
    project.insertSceneOrderBefore(scene, reference.get());
    System::Log::infoW("Edit::EditService::createScene", L"set current scnene (create) [%s](%d)", scene.name.c_str(),
                       id);
    return true;
}

// Adapts the current scene to the format of a media file. It acts only when the input effect
// chosen for the path is the video file one, and does nothing if the file's information can't be
// read.
void EditService::updateSceneSetting(const std::wstring& path)
{
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    const wchar_t* loader = effects ? effects->getInputEffectName(path) : nullptr;
    if (loader == nullptr || std::wstring(loader) != L"動画ファイル") {
        return;
    }
    const auto& read = projectHooks().getMediaFileInfo;
    const auto info = read ? read(path) : std::nullopt;
    if (!info) {
        return;
    }
    const Scene& current = *currentScene_;
    // Starting from the scene's own values means that a part the file lacks is written back
    // unchanged.
    std::int32_t rate = current.videoRate;
    std::int32_t scale = current.videoScale;
    std::int32_t width = current.width;
    std::int32_t height = current.height;
    std::int32_t audioRate = current.audioRate;
    // Bit 1 guards the frame rate and size, bit 2 the audio rate. With flags of 2 only the audio
    // rate changes; with 3 everything is taken from the file.
    if ((info->flags & 1) != 0) {
        rate = info->rate;
        scale = info->scale;
        width = info->width;
        height = info->height;
    }
    if ((info->flags & 2) != 0) {
        audioRate = info->audioRate;
    }
    UpdateSection section = beginUpdateSection();
    reportScene(section, current.id);
    Scene& scene = *section.scene;
    scene.videoRate = rate;
    scene.videoScale = scale;
    scene.width = width;
    scene.height = height;
    scene.audioRate = audioRate;
    System::Log::info("Edit::EditService::updateSceneSetting", "update scnene setting");
}

void EditService::duplicateScene(std::int32_t id)
{
    const auto source = project.findScene(id);
    if (!source) {
        return;
    }
    const auto name = askString(L"シーンを複製", L"");
    if (!name) {
        return;
    }
    UpdateSection section = beginUpdateSection();
    reportScene(section, project.displaySceneId);
    const auto scene = project.getOrCreateScene(project.getNewSceneId());
    // The copy goes right after its source but is not shown: unlike pasteScene, this command
    // leaves the current scene as it is.
    project.insertSceneOrderAfter(*scene, source.get());
    scene->name = *name;
    scene->copyFrom(*source);
    System::Log::infoW("Edit::EditService::duplicateScene", L"duplicate scnene [%s]", scene->name.c_str());
}

void EditService::deleteScene(std::int32_t id)
{
    // Scene 0 is the root and can't be deleted. The search for a neighbour below relies on this,
    // because it reads the entry before the last one.
    if (id == 0) {
        return;
    }
    const auto scene = project.findScene(id);
    if (!scene) {
        return;
    }
    const bool current = id == project.displaySceneId;
    // An empty scene is deleted without a question. Whether it is the current one only changes the
    // wording.
    if (holdsObjects(*scene) && !askConfirm(current ? L"現在のシーンを削除しますか？" : L"シーンを削除しますか？")) {
        return;
    }
    System::Log::info("Edit::EditService::deleteScene", "delete scnene (%d)", id);
    UpdateSection section = beginUpdateSection();
    if (current) {
        // The scene after the deleted one, or the one before when it is the last;
        // the root stays first, so there is always one before.
        const auto list = project.getSceneList();
        std::shared_ptr<Scene> next;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]->id == id) {
                // With ids 0, 3, 5 in this order, deleting 3 shows 5, and deleting 5 shows 3.
                next = i + 1 < list.size() ? list[i + 1] : list[i - 1];
                break;
            }
        }
        reportScene(section, next->id);
        // The switch comes before the deletion, so the scene being removed is no longer the
        // current one when project.deleteScene runs.
        setCurrentScene(next->id, true);
        logCurrentScene(*currentScene_);
    } else {
        reportScene(section, project.displaySceneId);
    }
    project.deleteScene(id);
}

void EditService::copyScene(std::int32_t id)
{
    auto scene = project.findScene(id);
    if (!scene) {
        return;
    }
    // No update section is opened, since no scene changes here.
    System::Log::info("Edit::EditService::copyScene", "copy scnene (%d)", id);
    // A reference: the paste copies the scene as it is then.
    project.copiedScene = std::move(scene);
}

void EditService::pasteScene(std::int32_t insertPosition)
{
    const auto source = project.getCopiedScene();
    if (!source) {
        return;
    }
    const std::int32_t id = project.getNewSceneId();
    const auto reference = project.findScene(insertPosition);
    UpdateSection section = beginUpdateSection();
    const auto scene = project.getOrCreateScene(id);
    scene->name = source->name;
    scene->copyFrom(*source);
    // The new scene is filled and placed in the order before it is reported and shown.
    project.insertSceneOrderBefore(*scene, reference.get());
    reportScene(section, id);
    setCurrentScene(id, true);
    logCurrentScene(*scene);
    System::Log::infoW("Edit::EditService::pasteScene", L"paste scnene [%s](%d)", scene->name.c_str(), id);
}

void EditService::selectObjectScene(const std::shared_ptr<Object>& object)
{
    if (!object) {
        return;
    }
    // The first enabled effect that refers to an existing scene decides, and later ones are not
    // looked at.
    for (const auto& effect : object->effects.list) {
        if (effect->disable) {
            // A disabled filter is passed over, but any other disabled effect ends the search,
            // even if an effect after it refers to a scene.
            if (effect->kind != Effect::EffectKind::Filter) {
                return;
            }
            continue;
        }
        const std::int32_t id = effect->getReferenceSceneIndex();
        // An id of -1 means no reference. The lookup also rejects an id whose scene is no longer
        // in the project.
        if (id != -1 && project.findScene(id)) {
            updateScene(id);
            return;
        }
    }
}

// Unlike selectObjectScene, this follows the reference even when the effect is disabled.
void EditService::selectEffectScene(const Effect::EffectBase& effect)
{
    const std::int32_t id = effect.getReferenceSceneIndex();
    if (id != -1 && project.findScene(id)) {
        updateScene(id);
    }
}

namespace {

// Steps through the visit history (-1 towards newer visits, 1 towards older
// ones) to the next entry that names another scene of the project.
void moveInHistory(EditService& edit, std::int32_t step, const char* place, const char* format)
{
    Project& project = edit.project;
    const auto& history = project.sceneHistory;
    // The index is signed and 64 bits wide so that stepping back from 0 gives -1 and ends the loop
    // instead of wrapping around.
    for (std::int64_t i = std::int64_t(project.sceneHistoryPosition) + step;
         i >= 0 && i < std::int64_t(history.size()); i += step) {
        const std::int32_t id = history[std::size_t(i)];
        // Take a history of 7, 4, 7, 2 at position 0 with scene 7 shown and a step of 1. Scene 4
        // is chosen; if it was deleted, the second 7 is skipped as already shown and scene 2 is
        // chosen.
        if (id == project.displaySceneId || !project.findScene(id)) {
            continue;
        }
        // The position moves only once a target is found, so a walk that finds none changes
        // nothing.
        project.sceneHistoryPosition = std::int32_t(i);
        if (id == -1) {
            return;
        }
        UpdateSection section = edit.beginUpdateSection();
        reportScene(section, id);
        // The other scene switches here pass true. This one passes false, having set
        // sceneHistoryPosition itself just above.
        edit.setCurrentScene(id, false);
        System::Log::info(place, format, id);
        return;
    }
}

}  // namespace

void EditService::selectNextScene()
{
    moveInHistory(*this, -1, "Edit::EditService::selectNextScene", "move next scnene (%d)");
}

void EditService::selectPreviousScene()
{
    moveInHistory(*this, 1, "Edit::EditService::selectPreviousScene", "move previous scnene (%d)");
}

bool EditService::loadScene(const std::wstring& path, std::int32_t insertPosition)
{
    const std::int32_t id = project.getNewSceneId();
    const auto reference = project.findScene(insertPosition);
    UpdateSection section = beginUpdateSection();
    const auto scene = project.getOrCreateScene(id);
    try {
        project.loadSceneFile(path, *scene);
        project.insertSceneOrderBefore(*scene, reference.get());
    } catch (const std::exception&) {
        // The scene was added to the project before reading began, so a failed load must take it
        // out again. Reporting and switching come after the load, which leaves the current scene
        // in place on failure.
        project.deleteScene(id);
        postStatusMessage(L"シーンの読み込みに失敗しました");
        return false;
    }
    reportScene(section, id);
    setCurrentScene(id, true);
    logCurrentScene(*scene);
    System::Log::infoW("Edit::EditService::loadScene", L"load scene [%s](%d)", scene->name.c_str(), id);
    return true;
}

bool EditService::importVnjScene(const std::wstring& path)
{
    UpdateSection section = beginUpdateSection();
    const std::int32_t id = project.getNewSceneId();
    // There is no insert position here, so the scene stays where getOrCreateScene puts it in the
    // order.
    const auto scene = project.getOrCreateScene(id);
    try {
        ProjectConvert::loadSceneFromVnj(*scene, path);
    } catch (const std::exception&) {
        project.deleteScene(id);
        postStatusMessage(L"シーンの読み込みに失敗しました");
        return false;
    }
    reportScene(section, id);
    setCurrentScene(id, true);
    logCurrentScene(*scene);
    return true;
}

bool EditService::saveScene(std::int32_t id)
{
    const auto scene = project.findScene(id);
    if (!scene) {
        return false;
    }
    // The scene name only suggests a path; the dialog replaces it with the user's choice.
    std::wstring path = System::FileName::expandedPath(scene->name + L".scene");
    const auto& select = projectHooks().selectSaveFile;
    if (!select || !select(path, System::FilterDescription::kScene)) {
        return false;
    }
    try {
        project.saveSceneFile(path, *scene);
    } catch (const std::exception&) {
        // Only a failed write posts a message. An unknown id or a cancelled dialog returns false
        // silently.
        postStatusMessage(L"シーンの保存に失敗しました");
        return false;
    }
    System::Log::infoW("Edit::EditService::saveScene", L"save scene [%s](%d)", scene->name.c_str(), id);
    return true;
}

void EditService::appendSceneMenu(const Scene& scene, MenuSink& menu, std::int32_t insertPosition)
{
    // The commands keep ids, not the scene: it may be gone when the item runs.
    const std::int32_t id = scene.id;
    // The last argument tells whether the item is enabled. The commands capture this, so the
    // service has to outlive the menu.
    menu.insertItem(L"シーンを新規作成", [this, insertPosition] { createSceneLikeCurrent(insertPosition); }, true);
    menu.insertItem(L"シーンを削除", [this, id] { deleteScene(id); }, id != 0);
    menu.insertItem(L"シーンを複製", [this, id] { duplicateScene(id); }, true);
    menu.insertSeparator();
    // A negative insertPosition leaves copy and paste out of the menu.
    if (insertPosition >= 0) {
        menu.insertItem(L"コピー", [this, id] { copyScene(id); }, true);
        // The scene's own id serves as the position, so the paste lands before this scene. The
        // item is enabled by what is copied when the menu is built; pasteScene checks again when
        // it runs.
        menu.insertItem(L"貼り付け", [this, id] { pasteScene(id); }, project.getCopiedScene() != nullptr);
        menu.insertSeparator();
    }
    menu.insertItem(L"シーン名を変更", [this, id] { renameScene(id); }, true);
    menu.insertItem(L"シーンの設定", [this, id] { openSceneSetting(id); }, true);
    menu.insertSeparator();
    menu.insertItem(
        L"シーンをファイルから作成",
        [this, insertPosition] {
            std::wstring path;
            const auto& select = projectHooks().selectOpenFile;
            if (select && select(path, System::FilterDescription::kScene)) {
                loadScene(path, insertPosition);
            }
        },
        true);
    menu.insertItem(L"シーンをファイルに保存", [this, id] { saveScene(id); }, true);
}

void EditService::showInfoToolTip(const Scene& scene) const
{
    if (const auto& show = projectHooks().showToolTip) {
        show(makeInfoText(scene));
    }
}

std::wstring EditService::makeInfoText(const Scene& scene)
{
    // Frames count from 0, so there are lastFrame + 1 of them, each lasting videoScale / videoRate
    // seconds. With lastFrame 299, rate 30 and scale 1 this gives 300 * 1 / 30 = 10 seconds.
    // Working in double keeps the fraction and avoids integer overflow.
    const double seconds =
        double(scene.layers.lastFrame + 1) * double(scene.videoScale) / double(scene.videoRate);
    const std::wstring fps = System::formatDouble(getFrameRatePresetValue(scene.videoRate, scene.videoScale));
    // Converts Hz to kHz: 44100 becomes 44.1.
    const std::wstring audio = System::formatDouble(double(scene.audioRate) / 1000.0);
    return System::formatString(L"%s\nTotalTime: %s\n", scene.name.c_str(), System::formatTime(seconds).c_str())
           + System::formatString(L"Video: %d x %d / %sfps\n", scene.width, scene.height, fps.c_str())
           + System::formatString(L"Audio: %skhz\n", audio.c_str());
}

}  // namespace Edit
