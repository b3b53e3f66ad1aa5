/*
 * Plays one WAV file at a time by queueing all its samples on an SDL device and returning. One
 * shared record, guarded by its mutex, holds the open device, and 0 means none. An open device
 * goes with one start of the audio subsystem, so each path that gives up the device also quits the
 * subsystem once.
 */
#include "platform/audio/SoundFile.h"

#include "platform/audio/VoiceEngine.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

namespace Platform::Audio {

namespace {

// The one completion-sound device; the audio subsystem stays started while it is open.
struct SoundDevice {
    std::mutex mutex;
    SDL_AudioDeviceID device = 0;

    ~SoundDevice() { closeLocked(); }

    void closeLocked()
    {
        if (device != 0) {
            SDL_CloseAudioDevice(device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            device = 0;
        }
    }
};

SoundDevice& soundDevice()
{
    static SoundDevice sound;
    return sound;
}

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string("audio::playSoundFile: ") + what + ": " + SDL_GetError());
}

}  // namespace

void playSoundFile(const std::filesystem::path& path)
{
    auto& sound = soundDevice();
    std::lock_guard lock(sound.mutex);
    // The previous sound's device and subsystem start are released first, so a failure below
    // leaves nothing playing and the record at 0.
    sound.closeLocked();
    if (startAudioSubsystem() != 0) {
        fail("SDL_InitSubSystem");
    }
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &spec, &samples, &length) == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fail("SDL_LoadWAV");
    }
    // Queued rather than called back: the device plays the copy SDL keeps.
    spec.callback = nullptr;
    spec.userdata = nullptr;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (device == 0) {
        SDL_FreeWAV(samples);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fail("SDL_OpenAudioDevice");
    }
    const int queued = SDL_QueueAudio(device, samples, length);
    SDL_FreeWAV(samples);
    if (queued != 0) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fail("SDL_QueueAudio");
    }
    // SDL opens devices paused; playback begins here, with the samples already queued.
    SDL_PauseAudioDevice(device, 0);
    sound.device = device;
}

void stopSoundFile()
{
    auto& sound = soundDevice();
    std::lock_guard lock(sound.mutex);
    sound.closeLocked();
}

bool isSoundFilePlaying()
{
    auto& sound = soundDevice();
    std::lock_guard lock(sound.mutex);
    // A finished sound leaves its device open with an empty queue, so the device alone does not
    // answer the question.
    return sound.device != 0 && SDL_GetQueuedAudioSize(sound.device) != 0;
}

}  // namespace Platform::Audio
