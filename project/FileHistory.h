#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Timer.h"

namespace Edit {

class EditService;

// A most-recent-first list of file paths with an entry limit.
class FileHistory {
public:
    FileHistory() = default;
    virtual ~FileHistory() = default;
    FileHistory(const FileHistory&) = delete;
    FileHistory& operator=(const FileHistory&) = delete;

    virtual void load() {}
    virtual void save() {}
    // Called for every entry that trimming drops.
    virtual void removeFile(const std::wstring&) {}

    // Moves or puts the path at the front, then trims; a path without a file name changes nothing.
    void push(const std::wstring& path);
    void trim();
    const std::vector<std::wstring>& getFileList() const { return files; }
    // Empty outside the list.
    std::wstring getFile(std::int32_t index) const;

    std::int32_t limit = 100;
    std::vector<std::wstring> files;
};

// Recent projects, kept in "%AppData%/history.ini".
class ProjectHistory final : public FileHistory {
public:
    void load() override;
    void save() override;
};

// The project backups in "%Backup%"; trimming deletes the dropped files.
class BackupHistory final : public FileHistory {
public:
    explicit BackupHistory(EditService& service) : service_(service) {}

    void load() override;
    void removeFile(const std::wstring& path) override;

    // Starts, restarts or stops the minute timer according to the settings.
    void startTimer();
    void stopTimer();
    // One minute tick: counts it and backs up when due (tests call it directly).
    void tick();
    // Writes an automatic backup when one is due.
    void autoBackupProject();

    std::uint64_t lastEditCount = 0;
    std::int32_t minuteCount = 0;
    System::Timer timer;

private:
    EditService& service_;
};

// A path as the recent list keeps it: without "." parts and doubled separators, so
// that one file is one entry; ".." stays, as a link may give it another meaning.
std::wstring listedPath(const std::wstring& path);

// Every file (not folder) matching the pattern in its folder, with full paths.
std::vector<std::wstring> listFilesOfPattern(const std::wstring& pattern);

// The newest automatic backup in the backup folder; empty when there is none.
std::wstring newestAutoBackup();

}  // namespace Edit
