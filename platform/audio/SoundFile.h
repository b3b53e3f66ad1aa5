#pragma once

#include <filesystem>

namespace Platform::Audio {

// Plays a WAV file on a device of its own and returns at once; a sound still
// playing is replaced. Raises "audio::playSoundFile" with SDL's reason when the
// file cannot be read or no device opens.
void playSoundFile(const std::filesystem::path& path);
// Stops the sound and closes its device; also at exit.
void stopSoundFile();
// Whether a sound is still queued on its device.
bool isSoundFilePlaying();

}  // namespace Platform::Audio
