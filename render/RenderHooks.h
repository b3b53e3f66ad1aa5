#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/SyncWaitHandle.h"

namespace Render {

// The window services the player reaches above its layer; the application
// fills them, tests put fakes in. An empty entry is skipped. Interface thread only.
struct RenderHooks {
    // The message loop runs the callback on the interface thread whenever the handle is signalled.
    std::function<void(Sync::WaitHandle handle, std::function<void()> callback)> addWaitHandle;
    std::function<void(Sync::WaitHandle handle)> removeWaitHandle;
    // The footer's status: the text is translated there; empty clears it.
    std::function<void(const std::wstring& text, const std::optional<std::wstring>& extra, double progress)>
        setFooterStatus;
    // True: the arrow with the hourglass while playback runs; false: the arrow again.
    std::function<void(bool playing)> setPlayCursor;
    // Moves the scene preview to a frame (clamped to its scene) and renders it.
    std::function<void(std::int32_t frame, std::int32_t flag)> setScenePreviewFrame;
};

RenderHooks& renderHooks();

}  // namespace Render
