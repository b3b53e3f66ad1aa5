#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/SyncWaitHandle.h"

namespace Cache {
class ImageCache;
class AudioCache;
class ModelCache;
class WaveformCache;
class VramCache;
class IniFileCache;
}  // namespace Cache

namespace Event {
class CommandPayload;
enum class EventCommandType : int;
}  // namespace Event

namespace System {

// Everything the core calls above itself. The program fills every entry once,
// before start-up (app/); an empty entry answers as if its service did not exist.
struct CoreHooks {
    // The failure paths of the message loop and of start-up.
    std::function<void()> stopBackupTimer;
    std::function<void(const std::exception&)> showException;
    std::function<void()> recover;
    std::function<void(const std::string& text)> showStartupError;

    // How timers reach the interface thread's loop; false while there is no loop.
    std::function<bool(Sync::WaitHandle handle, std::function<void()> callback)> addLoopHandle;
    std::function<void(Sync::WaitHandle handle)> removeLoopHandle;

    // After a language switch: menus, layout and every panel's texts.
    std::function<void()> renewInterface;
    // An information box titled "Quelmo Vantor2".
    std::function<void(const std::wstring& text)> showLanguageNotice;

    // The media caches, built by the render pipeline in the cache holder's place.
    std::function<std::shared_ptr<Cache::ImageCache>()> makeImageCache;
    std::function<std::shared_ptr<Cache::AudioCache>()> makeAudioCache;
    std::function<std::shared_ptr<Cache::ModelCache>()> makeModelCache;
    std::function<std::shared_ptr<Cache::WaveformCache>()> makeWaveformCache;
    std::function<std::shared_ptr<Cache::VramCache>(Cache::ImageCache& image)> makeVramCache;
    std::function<std::shared_ptr<Cache::IniFileCache>()> makeIniFileCache;

    // The main window's command queue, from any thread. Post is false when the
    // command was not taken (no main window, or its loop has ended); send returns
    // once the command has run on the interface thread, false when it did not run.
    std::function<bool(Event::EventCommandType type, std::intptr_t value,
                       std::unique_ptr<Event::CommandPayload> payload)>
        postCommand;
    std::function<bool(Event::EventCommandType type, std::intptr_t value, Event::CommandPayload* payload)>
        sendCommand;
    // The command messages whose work lies above the core, on the interface
    // thread; the payload, if any, stays the caller's.
    std::function<void(Event::EventCommandType type, std::intptr_t value, Event::CommandPayload* payload)> runCommand;
};

CoreHooks& coreHooks();

}  // namespace System
