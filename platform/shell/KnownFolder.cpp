/*
 * Asks Qt for the user's writable generic data location and converts its answer to a filesystem
 * path, passing an empty answer on as an empty path.
 */
#include "platform/shell/KnownFolder.h"

#include <QStandardPaths>
#include <QString>

namespace Platform::Shell {

std::filesystem::path genericDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty()) {
        return {};
    }
    return std::filesystem::path(folder.toStdString());
}

}  // namespace Platform::Shell
