#pragma once

namespace Edit {

// Stand-in: owns no project yet. It takes part in start-up, exit and
// recovery the way the real service does, with nothing to open or save.
class EditService {
public:
    EditService();
    ~EditService();
    EditService(const EditService&) = delete;
    EditService& operator=(const EditService&) = delete;

    // Start-up list entry; there is no command line handling or project to open yet.
    void applicationBegin();
    // Exit list entry.
    void applicationExit();
    // Marks the exception; there is no project to back up yet.
    void applicationRecovery();
    void stopBackupTimer();

    int beginCount() const { return beginCount_; }
    int recoveryCount() const { return recoveryCount_; }

private:
    int beginCount_ = 0;
    int recoveryCount_ = 0;
};

}  // namespace Edit
