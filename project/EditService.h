#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "project/EditLock.h"
#include "project/Project.h"
#include "project/ReadSection.h"
#include "project/UpdateSection.h"

namespace Edit {

class Scene;

// Raised by one whenever an edit begins; the automatic backup compares it with
// its value at the last backup.
extern std::atomic<std::uint64_t> editCounter;

// Raises editCounter and stops playback: what every edit does before it opens
// its transaction.
void beginEdit();

// Stand-in: owns the project, the current scene and the edit lock, and opens
// the edit transactions. It takes part in start-up, exit and recovery the way
// the real service does, with nothing to open or save.
class EditService {
public:
    EditService();
    ~EditService();
    EditService(const EditService&) = delete;
    EditService& operator=(const EditService&) = delete;

    // Begins an edit and opens a transaction on the current scene.
    UpdateSection beginUpdateSection();
    ReadSection getReadSection();
    const std::shared_ptr<Scene>& getCurrentScene() const { return currentScene_; }
    // Makes a scene of the project current and points the undo service at its history.
    void setCurrentScene(std::int32_t id);
    EditLock& getLock() { return lock_; }

    // Start-up list entry; there is no command line handling or project to open yet.
    void applicationBegin();
    // Exit list entry.
    void applicationExit();
    // Marks the exception; there is no project to back up yet.
    void applicationRecovery();
    void stopBackupTimer();

    int beginCount() const { return beginCount_; }
    int recoveryCount() const { return recoveryCount_; }

    Project project;

private:
    std::shared_ptr<Scene> currentScene_;
    EditLock lock_;
    int beginCount_ = 0;
    int recoveryCount_ = 0;
};

}  // namespace Edit
