#include "project/FileHistory.h"

namespace Edit {

void FileHistory::push(const std::wstring&) {}

void FileHistory::trim() {}

std::wstring FileHistory::getFile(std::int32_t) const { return {}; }

void ProjectHistory::load() {}

void ProjectHistory::save() {}

void BackupHistory::load() {}

void BackupHistory::removeFile(const std::wstring&) {}

void BackupHistory::startTimer() {}

void BackupHistory::stopTimer() {}

void BackupHistory::tick() {}

void BackupHistory::autoBackupProject() {}

std::vector<std::wstring> listFilesOfPattern(const std::wstring&) { return {}; }

}  // namespace Edit
