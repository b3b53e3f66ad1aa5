/*
 * Keeps one mutable settings object for the whole process.
 */
#include "project/NewSceneSettings.h"

namespace Edit {

NewSceneSettings& NewSceneSettings::current()
{
    static NewSceneSettings settings;
    return settings;
}

void NewSceneSettings::reset()
{
    // Assigns in place, so references already handed out see the defaults.
    current() = NewSceneSettings();
}

}  // namespace Edit
