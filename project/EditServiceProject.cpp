#include "project/EditService.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/ApplicationState.h"
#include "core/EventService.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItem.h"
#include "platform/os/PosixFile.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

constexpr const wchar_t* kProjectFilter = L"ProjectFile (*.vnp2)";
constexpr const wchar_t* kRecoverFile = L"%AppData%/recover.vnp2";
constexpr const wchar_t* kRestartFile = L"%AppData%/restart.vnp2";
constexpr const wchar_t* kResumeFile = L"%AppData%/resume.vnp2";

struct CommandLine {
    std::mutex mutex;
    std::vector<std::string> arguments;
};

CommandLine& commandLine()
{
    static CommandLine line;
    return line;
}

// The thread that ran the start-up handler. A recovery on any other thread (the
// program hangs) must not call the listeners and hooks, which belong to the interface.
std::atomic<std::thread::id>& interfaceThread()
{
    static std::atomic<std::thread::id> id;
    return id;
}

bool onInterfaceThread()
{
    return interfaceThread().load() == std::this_thread::get_id();
}

bool fileExists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::exists(Platform::Os::toFileSystemPath(System::FileName::expandedPath(path)), error);
}

void deleteFile(const std::wstring& path)
{
    std::error_code error;
    std::filesystem::remove(Platform::Os::toFileSystemPath(System::FileName::expandedPath(path)), error);
}

// The recovery file replaces the old one only once it is complete. A failure
// is logged: the exception backup itself is still listed.
void copyFile(const std::wstring& source, const std::wstring& target)
{
    try {
        System::File in;
        in.open(System::FileName::expandedPath(source), System::File::READ);
        System::File out;
        out.open(System::FileName::expandedPath(target), System::File::WRITE_ATOMIC);
        // Not on the stack: a recovery may run on a small one.
        std::vector<char> buffer(65536);
        while (const std::uint32_t count = in.read(buffer.data(), std::uint32_t(buffer.size()))) {
            out.write(buffer.data(), count);
        }
        out.finish();
    } catch (const std::exception& e) {
        System::Log::error("Edit::EditService::applicationRecovery", "%s", e.what());
    }
}

std::size_t lastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"/\\");
}

bool hasFileName(const std::wstring& path)
{
    const std::size_t separator = lastSeparator(path);
    return separator == std::wstring::npos ? !path.empty() : separator + 1 < path.size();
}

// Case-sensitive, unlike System::FileName::getExtension.
std::wstring exactExtension(const std::wstring& path)
{
    const std::size_t separator = lastSeparator(path);
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) {
        return std::wstring();
    }
    return path.substr(dot + 1);
}

// The folder with its trailing separator; empty when the path names none.
std::wstring folderOf(const std::wstring& path)
{
    const std::wstring expanded = System::FileName::expandedPath(path);
    if (lastSeparator(expanded) == std::wstring::npos) {
        return std::wstring();
    }
    return System::FileName::getFolder(expanded) + L"/";
}

// A failing handler ends the walk; the rest of the list is not called.
void callListeners(const Event::ListenerList<>& list)
{
    try {
        list.call();
    } catch (...) {
    }
}

Event::EventService* eventService()
{
    return System::Singleton<Event::EventService>::getInstance();
}

Undo::UndoService* undoService()
{
    return System::Singleton<Undo::UndoService>::getInstance();
}

void setFooter(const std::wstring& text)
{
    if (const auto& footer = projectHooks().setFooterStatus) {
        footer(text);
    }
}

bool confirm(const std::wstring& text)
{
    const auto& ask = projectHooks().showConfirm;
    return ask ? ask(text, true) : true;
}

void logCurrentScene(const Scene& scene)
{
    System::Log::infoW("Edit::EditService::updateScene", L"set current scnene [%s](%d)", scene.name.c_str(), scene.id);
}

// The shared part of every save. Away from the interface thread (the recovery
// of a hung program) neither the before-save handlers nor the footer may run.
bool writeProjectFile(const Project& project, const std::wstring& path, bool interface)
{
    if (interface) {
        if (auto* events = eventService()) {
            callListeners(events->projectSaveListeners);
        }
    }
    try {
        project.saveProjectFile(path);
        return true;
    } catch (const std::exception& e) {
        System::Log::error("Edit::EditService::saveProject", "%s", e.what());
    }
    if (interface) {
        postStatusMessage(L"プロジェクトの保存に失敗しました");
    }
    return false;
}

void logSave(const std::wstring& path)
{
    System::Log::infoW("Edit::EditService::saveProject", L"save project file : %s", path.c_str());
}

// A project is kept by its absolute path in its listed form: one named relative to
// the folder the program started in, or with "." in it, is the same file as the one
// opened from the file dialog, and one entry of the recent list.
std::wstring absoluteProjectPath(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(Platform::Os::toFileSystemPath(path), error);
    return listedPath(error ? path : Platform::Os::fromFileSystemPath(absolute));
}

// What saves of the project left beside it when the program was killed mid-save.
void removeAbandonedSaves(const std::wstring& path, const char* place)
{
    System::File::removeAbandonedTemporaries(System::FileName::expandedPath(path), place);
}

}  // namespace

void EditService::resetProject()
{
    UpdateSection section = beginUpdateSection();
    clearProject(section);
}

void EditService::clearProject(UpdateSection& section)
{
    if (auto* undo = undoService()) {
        undo->setModified(false);
    }
    // The restored work goes with the project it was.
    dropRecovery();
    copyBuffer.clear();
    project.clear();
    if (auto* events = eventService()) {
        callListeners(events->projectLoadListeners);
    }
    section.sceneChanged = true;
    section.sceneId = 0;
    setCurrentScene(0, true);
    section.scene = currentScene_;
    logCurrentScene(*currentScene_);
}

bool EditService::createProject(std::int32_t width, std::int32_t height, std::int32_t videoRate,
                                std::int32_t videoScale, std::int32_t audioRate, const std::array<float, 4>& background)
{
    SceneDialogValues values = makeNewSceneValues(L"プロジェクトを新規作成", std::nullopt, width, height, videoRate,
                                                  videoScale, audioRate, background);
    if (!askSceneSettings(values)) {
        return false;
    }
    resetProject();
    System::Log::info("Edit::EditService::createProject", "create project file");
    UpdateSection section = beginUpdateSection();
    section.sceneChanged = true;
    section.sceneId = 0;
    setCurrentScene(0, true);
    section.scene = currentScene_;
    logCurrentScene(*currentScene_);
    applySceneValues(*currentScene_, values);
    backupHistory.startTimer();
    return true;
}

bool EditService::loadProject(const std::wstring& path, bool askToSave, bool setPath, bool folderOnly)
{
    if (!fileExists(path)) {
        if (const auto& error = projectHooks().showError) {
            // The file on a line of its own: a start on a mistyped name says which.
            error(Translate::TranslateService::translateMessage(L"指定のファイルが存在しません") + L"\n" + path);
        }
        return false;
    }
    if (askToSave && !confirmSave()) {
        return false;
    }
    // The project is emptied and read in one transaction: closed in between, it asked for a
    // frame of the empty project, and the interface thread then waited for that render.
    UpdateSection section = beginUpdateSection();
    clearProject(section);
    System::Log::infoW("Edit::EditService::loadProject", L"load project file : %s", path.c_str());
    setFooter(L"Loading...");

    const std::wstring opened = absoluteProjectPath(System::FileName::expandedPath(path));
    removeAbandonedSaves(opened, "Edit::EditService::loadProject");
    bool read = true;
    try {
        project.loadProjectFile(opened);
    } catch (const std::exception& e) {
        System::Log::error("Edit::EditService::loadProject", "%s", e.what());
        read = false;
        project.clear();
        postStatusMessage(L"プロジェクトの読み込みに失敗しました");
    }
    // An empty project that kept the failed file's path would be saved over that file.
    if (read) {
        if (folderOnly) {
            project.path = folderOf(opened);
        } else if (setPath) {
            const std::wstring fromFile = project.path;
            // Paths differing only in letter case are different files here.
            if (!fromFile.empty() && hasFileName(fromFile) && fromFile != opened) {
                project.updateEffectItemFilePath(opened, fromFile);
            }
            project.path = opened;
        }
    }
    if (auto* events = eventService()) {
        callListeners(events->projectLoadListeners);
    }
    section.sceneChanged = true;
    section.sceneId = project.displaySceneId;
    setCurrentScene(project.displaySceneId, true);
    section.scene = currentScene_;
    logCurrentScene(*currentScene_);
    setFooter(L"");
    if (read && !folderOnly) {
        projectHistory.push(project.path);
    }
    return read;
}

bool EditService::saveProject(const std::wstring& path, bool silent)
{
    logSave(path);
    if (!silent) {
        setFooter(L"Saving...");
    }
    const bool written = writeProjectFile(project, path, true);
    if (silent) {
        return written;
    }
    if (written) {
        if (auto* undo = undoService()) {
            undo->setModified(false);
        }
        dropRecovery();
    }
    removeAbandonedSaves(path, "Edit::EditService::saveProject");
    setFooter(L"");
    if (written) {
        projectHistory.push(project.path);
    }
    return written;
}

bool EditService::saveProjectAs()
{
    std::wstring chosen = project.path;
    const auto& select = projectHooks().selectSaveFile;
    if (!select || !select(chosen, kProjectFilter)) {
        return false;
    }
    if (chosen != project.path) {
        UpdateSection section = beginUpdateSection();
        section.sceneChanged = true;
        section.sceneId = currentScene_ ? currentScene_->id : 0;
        project.path = System::FileName::expandedPath(chosen);
    }
    return saveProject(project.path, false);
}

bool EditService::saveCurrentProject()
{
    if (hasFileName(project.path)) {
        return saveProject(project.path, false);
    }
    return saveProjectAs();
}

bool EditService::confirmSave()
{
    const auto* undo = undoService();
    if (System::applicationRestartRequested || undo == nullptr || !undo->isModified()) {
        return true;
    }
    const auto& ask = projectHooks().askSave;
    const SaveAnswer answer =
        ask ? ask(L"現在の編集データは更新されています\nプロジェクトを保存しますか？") : SaveAnswer::Cancel;
    switch (answer) {
    case SaveAnswer::Yes:
        return saveCurrentProject();
    case SaveAnswer::No:
        dropRecovery();
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

void EditService::setCommandLine(std::vector<std::string> arguments)
{
    auto& line = commandLine();
    std::lock_guard lock(line.mutex);
    line.arguments = std::move(arguments);
}

CommandLineOptions EditService::parseCommandLine() const
{
    static const char* place = "Edit::EditService::parseCommandLine";
    std::vector<std::string> arguments;
    {
        auto& line = commandLine();
        std::lock_guard lock(line.mutex);
        arguments = line.arguments;
    }
    CommandLineOptions options;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::wstring argument = System::utf8ToWide(arguments[i]);
        if (argument.starts_with(L'-')) {
            if (argument == L"-restart") {
                options[CommandLineOption::Restart] = std::wstring();
                System::Log::info(place, "option : restart");
            }
            continue;
        }
        if (exactExtension(System::FileName::expandedPath(argument)) == L"vnp2") {
            options[CommandLineOption::Project] = argument;
            System::Log::infoW(place, L"project : %s", argument.c_str());
        }
    }
    return options;
}

void EditService::applicationBegin()
{
    interfaceThread() = std::this_thread::get_id();
    CommandLineOptions options = parseCommandLine();

    if (fileExists(kRecoverFile)) {
        if (confirm(L"前回アプリケーションが正常に終了しませんでした\n\nプロジェクトを復元しますか？") &&
            loadProject(kRecoverFile, false, false, false)) {
            options[CommandLineOption::Recovered] = std::wstring();
            keepRecovery();
        } else {
            deleteFile(kRecoverFile);
        }
    }

    if (options.count(CommandLineOption::Recovered) != 0) {
        // Restored: neither the restart, the argument nor the resume file is opened.
    } else if (options.count(CommandLineOption::Restart) != 0) {
        if (fileExists(kRestartFile)) {
            if (!loadProject(kRestartFile, false, false, false)) {
                resetProject();
            }
            deleteFile(kRestartFile);
        }
    } else if (const auto found = options.find(CommandLineOption::Project); found != options.end()) {
        if (!loadProject(found->second, false, true, false)) {
            resetProject();
        }
    } else if (settings.editResume != 0) {
        if (fileExists(kResumeFile) && !loadProject(kResumeFile, false, false, false)) {
            resetProject();
        }
    } else {
        resetProject();
    }

    projectHistory.limit = std::clamp(settings.historyFileMax, 0, 100);
    backupHistory.limit = std::clamp(settings.autoBackupFileMax, 0, 100);
    projectHistory.trim();
    backupHistory.trim();
    backupHistory.startTimer();
}

void EditService::applicationExit()
{
    stopBackupTimer();
    if (settings.editResume != 0 && !System::applicationExceptionOccurred) {
        saveProject(kResumeFile, true);
    }
    // An exit that asked nothing (the session ending) leaves the restored work unsaved: the next
    // start offers it as it is now, not as it was restored.
    if (recoveryKept_ && !System::applicationExceptionOccurred) {
        saveProject(kRecoverFile, true);
    }
}

void EditService::applicationRestart()
{
    static const char* place = "Edit::EditService::applicationRestart";
    if (System::applicationRestartRequested) {
        return;
    }
    const auto& hooks = projectHooks();
    if (hooks.isOutputRunning && hooks.isOutputRunning()) {
        System::Log::warn(place, "can not restart because output file");
        return;
    }
    System::Log::info(place, "restart application");
    // Restarting without the restart file would lose the open project.
    if (!saveProject(kRestartFile, true)) {
        System::Log::warn(place, "can not restart because restart file not saved");
        return;
    }
    // The restart file carries the restored work on; a recovery file left beside it would be
    // offered in its place.
    dropRecovery();
    System::applicationRestartRequested = true;
    if (hooks.postQuit) {
        hooks.postQuit();
    }
}

void EditService::applicationRecovery(EditLock::Hold faulting, int readWaitMs)
{
    static const char* place = "Edit::EditService::applicationRecovery";
    System::applicationExceptionOccurred = true;
    const bool interface = onInterfaceThread();
    // Elsewhere the timer belongs to a loop this thread must not touch; the flag
    // above already keeps it from writing backups.
    if (interface) {
        stopBackupTimer();
    }
    // A fault inside an edit leaves the project half changed, and an edit on
    // another thread may change it under the writer: either way it is not written.
    bool readHeld = false;
    if (!interface && faulting == EditLock::Hold::None) {
        readHeld = lock_.lockSharedWithin(readWaitMs);
    }
    if (interface || faulting == EditLock::Hold::Shared || readHeld) {
        const std::wstring backup = System::FileName::makeTimestampedName(L"%Backup%/", L"ExceptionBackup", L"vnp2");
        System::Log::infoW(place, L"exception backup : %s", backup.c_str());
        bool written = false;
        if (interface) {
            written = saveProject(backup, true);
        } else {
            logSave(backup);
            written = writeProjectFile(project, backup, false);
        }
        if (written) {
            backupHistory.push(backup);
            copyFile(backup, kRecoverFile);
        }
    } else {
        System::Log::warn(place, "project not saved: it is being edited");
        const std::wstring backup = newestAutoBackup();
        if (backup.empty()) {
            System::Log::info(place, "no automatic backup for the recovery file");
        } else {
            System::Log::infoW(place, L"recovery file from automatic backup : %s", backup.c_str());
            copyFile(backup, kRecoverFile);
        }
    }
    if (readHeld) {
        lock_.unlockShared();
    }
    deleteFile(kResumeFile);
}

void EditService::keepRecovery()
{
    recoveryKept_ = true;
    if (auto* undo = undoService()) {
        undo->setModified(true);
    }
}

void EditService::dropRecovery()
{
    if (recoveryKept_) {
        recoveryKept_ = false;
        deleteFile(kRecoverFile);
    }
}

void EditService::stopBackupTimer()
{
    backupHistory.stopTimer();
}

void Project::updateEffectItemFilePath(const std::wstring& newPath, const std::wstring& oldPath)
{
    static const char* place = "Edit::Project::updateEffectItemFilePath";
    const std::wstring oldFolder = folderOf(oldPath);
    const std::wstring newFolder = folderOf(newPath);
    // Without two distinct folders a replacement would be empty or rewrite every absolute path.
    if (oldFolder.empty() || newFolder.empty() || oldFolder == newFolder) {
        return;
    }
    bool asked = false;
    for (const auto& scene : getSceneList()) {
        const auto& layers = scene->layers;
        for (std::int32_t i = 0; i <= layers.lastLayer; ++i) {
            for (const auto& object : layers.getEntry(i).objects) {
                for (const auto& effect : object->effects.list) {
                    for (Effect::EffectItem* item : effect->items) {
                        const std::wstring* current = item->getFilePath();
                        if (current == nullptr || !current->starts_with(oldFolder) || fileExists(*current)) {
                            continue;
                        }
                        if (!asked) {
                            asked = true;
                            if (!confirm(L"プロジェクトファイルのパスが変更されています。\n\n"
                                         L"以前のプロジェクトパスの配下の指定ファイルが存在しない場合は\n"
                                         L"現在のプロジェクトパスの配下に変更しますか？")) {
                                return;
                            }
                        }
                        const std::wstring before = *current;
                        const std::wstring after = newFolder + before.substr(oldFolder.size());
                        System::Log::infoW(place, L"update file path [%s] -> [%s]", before.c_str(), after.c_str());
                        item->setFilePath(after);
                    }
                }
            }
        }
    }
}

}  // namespace Edit
