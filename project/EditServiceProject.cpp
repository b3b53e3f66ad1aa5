#include "project/EditService.h"

#include "core/ApplicationState.h"

// Not yet built: the project life cycle.
namespace Edit {

bool EditService::createProject(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                const std::array<float, 4>&)
{
    return false;
}

bool EditService::loadProject(const std::wstring&, bool, bool, bool) { return false; }

bool EditService::saveProject(const std::wstring&, bool) { return false; }

bool EditService::saveProjectAs() { return false; }

bool EditService::saveCurrentProject() { return false; }

void EditService::resetProject() {}

bool EditService::confirmSave() { return true; }

void EditService::applicationBegin() {}

void EditService::applicationExit() { stopBackupTimer(); }

void EditService::applicationRestart() {}

void EditService::applicationRecovery()
{
    System::applicationExceptionOccurred = true;
    ++recoveryCount_;
}

void EditService::stopBackupTimer() {}

CommandLineOptions EditService::parseCommandLine() const { return {}; }

void EditService::setCommandLine(std::vector<std::string>) {}

void Project::updateEffectItemFilePath(const std::wstring&, const std::wstring&) {}

}  // namespace Edit
